// The windowed installer end to end: the real program with a payload the packer appended to it, in a
// private home, driven with the pointer and the keyboard on an X display.
#include "InstallerTestSupport.h"
#include "PackageList.h"
#include "XTestDriver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace installer_test;

namespace
{
// Page geometry: the content area starts at (146, 6); push buttons are 90 x 32, counted from the right.
constexpr int kContentX = 146, kContentY = 6;
constexpr uint32_t kButtonBlue = 0x0CBFF2, kHoverBlue = 0x56CFFF, kContentGrey = 0x363A41, kWhite = 0xFFFFFF;

struct Box
{
    int x, y, w, h;
    int centreX() const { return x + w / 2; }
    int centreY() const { return y + h / 2; }
};

Box button(int n)
{
    return {kContentX + 352 - 110 * n, kContentY + 336, 90, 32};
}

// Regions that tell the pages apart.
const Box kFirstRow{kContentX + 41, kContentY + 81, 13, 13};          // the first checkbox of the selection
const Box kFolderField{kContentX + 8, kContentY + 164, 340, 22};      // the VST 2 folder field
const Box kLicenceScrollbar{kContentX + 424, kContentY + 80, 14, 40}; // the licence's scrollbar thumb

bool near(const WindowImage& image, const Box& box, uint32_t colour, double share = 0.6)
{
    return image.shareNear(box.x, box.y, box.w, box.h, colour) >= share;
}

bool showsButtons(const WindowImage& image, int count)
{
    for (int n = 0; n < 3; ++n)
    {
        // A button's caption covers part of it: most of the box is the button colour, or the hover colour
        // while the pointer rests on it after a click.
        const bool shown =
            near(image, button(n), kButtonBlue, 0.5) || near(image, button(n), kHoverBlue, 0.5);
        if (shown != (n < count))
            return false;
    }
    return true;
}

bool isWelcome(const WindowImage& i)
{
    return showsButtons(i, 2) && !near(i, kLicenceScrollbar, kButtonBlue, 0.3) &&
           !near(i, kFolderField, kWhite);
}
bool isLicence(const WindowImage& i)
{
    return showsButtons(i, 2) && near(i, kLicenceScrollbar, kButtonBlue, 0.3);
}
bool isSelection(const WindowImage& i)
{
    return showsButtons(i, 2) && near(i, kFirstRow, kButtonBlue, 0.3);
}
bool isFolderPage(const WindowImage& i)
{
    return showsButtons(i, 3) && near(i, kFolderField, kWhite, 0.5);
}
bool isFinish(const WindowImage& i)
{
    return showsButtons(i, 1);
}
// The Initialize and Install pages: no buttons, a white status line in the middle of the content.
bool isStatusPage(const WindowImage& i)
{
    return showsButtons(i, 0) && i.shareNear(kContentX + 100, kContentY + 167, 248, 20, kWhite, 60) > 0.02;
}

// Pictures of a page that shows only for a moment, when one is caught within the time.
bool catchPage(XTestDriver& driver, bool (*test)(const WindowImage&), int timeoutMs, WindowImage& image)
{
    for (int waited = 0; waited <= timeoutMs; waited += 10)
    {
        image = driver.capture();
        if (test(image))
            return true;
        pauseMs(10);
    }
    return false;
}

class Program
{
public:
    Program(const std::string& path, const TempFolder& folder, std::vector<std::string> args = {},
            bool withDisplay = true)
    {
        std::vector<std::string> env = {"HOME=" + (folder / "home"),
                                        "XDG_DATA_HOME=" + (folder / "home/data"),
                                        "TMPDIR=" + folder.path().string(), "PATH=/usr/bin:/bin"};
        if (const char* display = std::getenv("DISPLAY"); display != nullptr && withDisplay)
            env.push_back(std::string("DISPLAY=") + display);
        if (const char* authority = std::getenv("XAUTHORITY"))
            env.push_back(std::string("XAUTHORITY=") + authority);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = folder / "program.log";
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Program()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The exit status, or -1 when it has not ended within the timeout or ended by a signal.
    int waitForExit(int timeoutMs)
    {
        for (int waited = 0; pid > 0 && waited <= timeoutMs; waited += 50)
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            pauseMs(50);
        }
        return -1;
    }

    bool started() const { return pid > 0; }

private:
    pid_t pid = -1;
};

class InstallerWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!driver.isOpen())
            GTEST_SKIP() << "no X display: run under xvfb-run";
    }

    std::vector<PackPackage> packages() const
    {
        return {
            makePackage(PackageFormat::VST3, PackagePlatform::Linux64,
                        {dirNode("Rerazozed ZEZI.vst3", 0x41ED),
                         dirNode("Rerazozed ZEZI.vst3\\Contents", 0x41ED),
                         fileNode("Rerazozed ZEZI.vst3\\Contents\\Rerazozed ZEZI.so", vst3Bytes, 0x81ED)}),
            makePackage(PackageFormat::VST2, PackagePlatform::Linux64,
                        {fileNode("Rerazozed ZEZI.so", vst2Bytes, 0x81ED)}),
            makePackage(PackageFormat::Documentation, PackagePlatform::None,
                        {fileNode("Rerazozed ZEZI Manual.md", "# manual", 0x81A4)}),
            makePackage(PackageFormat::CustomData, PackagePlatform::None,
                        {dirNode("Rerazozed"), dirNode("Rerazozed\\Tunings"),
                         fileNode("Rerazozed\\Tunings\\Just.tun", "[Tuning]")}),
        };
    }

    std::string pack(bool damaged = false)
    {
        PayloadWriter writer;
        for (const PackPackage& package : packages())
            writer.addPackage(package);
        const std::string path = folder / "Rerazozed ZEZI Installer";
        std::string error;
        EXPECT_TRUE(writer.writeInstaller(ZEZI_INSTALLER_PROGRAM_PATH, path, error)) << error;
        if (damaged)
        {
            // One byte in the middle of the VST2 package: it no longer matches its digest.
            PackageList list;
            EXPECT_EQ(list.readBundle(path), BundleResult::Ok);
            std::vector<uint8_t> bytes = readBytes(path);
            if (list.packages.size() > 1)
                bytes[size_t(list.packages[1].offset + list.packages[1].size / 2)] ^= 0x5A;
            writeBytes(path, bytes);
        }
        fs::permissions(path, fs::perms::owner_all);
        fs::create_directories(folder / "home");
        return path;
    }

    void keep(const WindowImage& image, const std::string& name)
    {
        const fs::path gallery(ZEZI_GALLERY_DIR);
        fs::create_directories(gallery);
        EXPECT_TRUE(image.writePng((gallery / ("installer-" + name + ".png")).string()));
    }

    // Clicks a push button once the program is ready for it: the pointer comes onto the button from off
    // it, and the button shows the hover colour only when the window is mapped, the page drawn and the
    // pointer tracked onto the button, so the press that follows lands on it. No time is guessed.
    void clickButton(const Box& box)
    {
        driver.moveTo(2, 2); // the logo band, where no button is
        driver.moveTo(box.centreX(), box.centreY());
        WindowImage image;
        EXPECT_TRUE(
            driver.waitFor([&](const WindowImage& i) { return near(i, box, kHoverBlue, 0.5); }, 15000, image))
            << "the button never showed the pointer over it";
        driver.click(box.centreX(), box.centreY());
    }

    // Clicks the button and waits for the page that should follow.
    template <typename Test> WindowImage press(const Box& box, Test next, const char* what)
    {
        clickButton(box);
        WindowImage image;
        EXPECT_TRUE(driver.waitFor(next, 15000, image)) << "no " << what << " page after the click";
        return image;
    }

    // Starts the installer and waits for its window to show the page.
    bool launch(const std::string& installer, bool (*page)(const WindowImage&), WindowImage& image)
    {
        program = std::make_unique<Program>(installer, folder);
        if (!program->started() || !driver.findWindow("Ruzodudov Installer", 15000))
        {
            ADD_FAILURE() << "no window: " << readText(folder / "program.log");
            return false;
        }
        return driver.waitFor(page, 15000, image);
    }

    void expectNothingInstalled() const
    {
        const fs::path home = folder / "home";
        for (const char* place : {".vst", ".vst3", "data"})
            EXPECT_FALSE(fs::exists(home / place)) << place;
    }

    TempFolder folder;
    XTestDriver driver;
    std::unique_ptr<Program> program;
    // Uncompressible enough to reach the codec's every path, and marked so a test can find them.
    std::string vst3Bytes = "VST3-MODULE-MARK" + std::string(70000, 'v') + "tail";
    const std::string vst2Bytes = "VST2-MODULE-MARK-0123456789abcdef" + std::string(3000, '2');
};
} // namespace

TEST_F(InstallerWizard, InstallsThroughEveryPageIntoTheTypedFolder)
{
    // The Initialize page shows while the payload is read, when the window is quick enough to catch it.
    WindowImage image;
    ASSERT_TRUE(launch(
        pack(), [](const WindowImage& i) { return isStatusPage(i) || isWelcome(i); }, image));
    if (isStatusPage(image))
        keep(image, "initialize");
    ASSERT_TRUE(driver.waitFor(isWelcome, 15000, image)) << "no Welcome page";
    EXPECT_EQ(image.width, 600);
    EXPECT_EQ(image.height, 386);
    keep(image, "welcome");
    // The logo band and the content area.
    EXPECT_TRUE(near(image, {kContentX + 20, kContentY + 200, 300, 100}, kContentGrey, 0.95));
    EXPECT_TRUE(near(image, {2, 2, 130, 290}, 0x191B1F, 0.99));

    // A push button under the pointer lightens and darkens again when the pointer leaves.
    const Box next = button(0);
    driver.moveTo(next.x + 4, next.y + 4);
    ASSERT_TRUE(
        driver.waitFor([&](const WindowImage& i) { return near(i, next, kHoverBlue, 0.5); }, 3000, image));
    keep(image, "welcome-hover");
    driver.moveTo(10, 10);
    ASSERT_TRUE(
        driver.waitFor([&](const WindowImage& i) { return near(i, next, kButtonBlue, 0.5); }, 3000, image));

    keep(press(button(0), isLicence, "licence"), "licence");
    image = press(button(0), isSelection, "selection");
    keep(image, "selection");
    // Three rows, all checked; Custom Data has none.
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(near(image, {kFirstRow.x, kFirstRow.y + 18 * row, 13, 13}, kButtonBlue, 0.3)) << row;
    EXPECT_FALSE(near(image, {kFirstRow.x, kFirstRow.y + 18 * 3, 13, 13}, kButtonBlue, 0.05));

    image = press(button(0), isFolderPage, "VST 2 folder");
    keep(image, "vst2-folder");

    // Browse offers a folder chooser in a window of its own; cancelling it leaves the field as it was.
    const Box browse{kContentX + 353, kContentY + 159, 90, 32};
    clickButton(browse);
    {
        XTestDriver chooser;
        ASSERT_TRUE(chooser.findWindow("Select VST Destination Directory", 15000));
        WindowImage dialog;
        chooser.waitFor([](const WindowImage& i) { return i.width > 0; }, 3000, dialog);
        keep(dialog, "vst2-folder-chooser");
        // Its Cancel button, at the bottom right.
        chooser.click(dialog.width - 148, dialog.height - 24);
    }
    const WindowImage proposed = image;
    ASSERT_TRUE(driver.waitFor(isFolderPage, 5000, image));
    EXPECT_EQ(image.average(kFolderField.x, kFolderField.y, kFolderField.w, kFolderField.h),
              proposed.average(kFolderField.x, kFolderField.y, kFolderField.w, kFolderField.h));

    const std::string typed = folder / "my plugins/vst";
    driver.click(kFolderField.x + 100, kFolderField.centreY());
    driver.controlKey("a");
    driver.type(typed);
    WindowImage typedImage = driver.capture();
    keep(typedImage, "vst2-folder-typed");

    clickButton(button(0));
    // The Install page shows until the poll after the worker's end, at least a poll interval.
    if (catchPage(driver, isStatusPage, 2000, image))
        keep(image, "install");
    ASSERT_TRUE(driver.waitFor(isFinish, 30000, image)) << "no Finish page";
    keep(image, "finish");
    clickButton(button(0));
    EXPECT_EQ(program->waitForExit(15000), 0);

    const fs::path home = folder / "home";
    EXPECT_EQ(readText(typed + "/Rerazozed ZEZI.so"), vst2Bytes);
    EXPECT_EQ(readText((home / ".vst3/Rerazozed ZEZI.vst3/Contents/Rerazozed ZEZI.so").string()), vst3Bytes);
    EXPECT_EQ(readText((home / "data/Ruzodudov/Rerazozed ZEZI/Rerazozed ZEZI Manual.md").string()),
              "# manual");
    EXPECT_EQ(readText((home / "data/Rerazozed/Tunings/Just.tun").string()), "[Tuning]");
    EXPECT_FALSE(fs::exists(home / ".vst"));
}

TEST_F(InstallerWizard, CancelOnWelcomeInstallsNothing)
{
    WindowImage image;
    ASSERT_TRUE(launch(pack(), isWelcome, image));
    clickButton(button(1));
    EXPECT_EQ(program->waitForExit(15000), 0);
    expectNothingInstalled();
}

TEST_F(InstallerWizard, ClosingTheWindowEndsTheProgramWithStatus0)
{
    WindowImage image;
    ASSERT_TRUE(launch(pack(), isWelcome, image));
    press(button(0), isLicence, "licence");
    driver.closeWindow();
    EXPECT_EQ(program->waitForExit(15000), 0);
    expectNothingInstalled();
}

// The installing worker is never joined: closing the window while it runs still ends with status 0.
TEST_F(InstallerWizard, ClosingTheWindowWhileInstallingEndsWithStatus0)
{
    std::mt19937 random(3);
    std::string noise(8 << 20, '\0');
    for (char& c : noise)
        c = char(random());
    vst3Bytes = noise;
    WindowImage image;
    ASSERT_TRUE(launch(pack(), isWelcome, image));
    press(button(0), isLicence, "licence");
    press(button(0), isSelection, "selection");
    press(button(0), isFolderPage, "VST 2 folder");
    clickButton(button(0));
    driver.closeWindow();
    EXPECT_EQ(program->waitForExit(15000), 0);
}

// A VST 2 folder that cannot be made: the Finish page names the package and, below, the cause, which
// also goes to the standard error. The VST3 package installed before it stays.
TEST_F(InstallerWizard, AFailedPackageShowsItsCauseOnTheFinishPageAndTheStandardError)
{
    WindowImage image;
    ASSERT_TRUE(launch(pack(), isWelcome, image));
    press(button(0), isLicence, "licence");
    press(button(0), isSelection, "selection");
    press(button(0), isFolderPage, "VST 2 folder");
    driver.click(kFolderField.x + 100, kFolderField.centreY());
    driver.controlKey("a");
    driver.type("/proc/zezi-vst");
    image = press(button(0), isFinish, "Finish");
    keep(image, "finish-failed");
    // White text where the cause's lines stand, from 140 down in the content area.
    EXPECT_GT(image.shareNear(kContentX + 6, kContentY + 146, 300, 12, kWhite, 60), 0.03);
    clickButton(button(0));
    EXPECT_EQ(program->waitForExit(15000), 0);
    const std::string log = readText(folder / "program.log");
    EXPECT_NE(
        log.find("installer: Rerazozed ZEZI VST2.4 (Linux): cannot make the folder \"/proc/zezi-vst\": "),
        std::string::npos)
        << log;
    EXPECT_EQ(readText(folder / "home/.vst3/Rerazozed ZEZI.vst3/Contents/Rerazozed ZEZI.so"), vst3Bytes);
}

TEST_F(InstallerWizard, ADamagedOrMissingPayloadShowsTheFinishPageAtOnce)
{
    // A package that no longer matches its digest, then the program with no payload at all.
    for (const bool damaged : {true, false})
    {
        std::string installer = folder / "bare installer";
        if (damaged)
            installer = pack(true);
        else
            fs::copy_file(ZEZI_INSTALLER_PROGRAM_PATH, installer);
        WindowImage image;
        ASSERT_TRUE(launch(installer, isFinish, image)) << "no Finish page" << damaged;
        keep(image, damaged ? "finish-damaged" : "finish-no-payload");
        clickButton(button(0));
        EXPECT_EQ(program->waitForExit(15000), 0);
        expectNothingInstalled();
    }
}

// Without a display the program says how to install in the scripted mode and ends with 0; the scripted
// mode itself needs no display.
TEST(InstallerProgram, RunsWithoutADisplay)
{
    TempFolder folder;
    PayloadWriter writer;
    writer.addPackage(makePackage(PackageFormat::VST2, PackagePlatform::Linux64,
                                  {fileNode("Rerazozed ZEZI.so", "module", 0x81ED)}));
    const std::string installer = folder / "installer";
    std::string error;
    ASSERT_TRUE(writer.writeInstaller(ZEZI_INSTALLER_PROGRAM_PATH, installer, error)) << error;
    fs::permissions(installer, fs::perms::owner_all);

    Program wizard(installer, folder, {}, false);
    EXPECT_EQ(wizard.waitForExit(15000), 0);
    const std::string message = readText(folder / "program.log");
    EXPECT_NE(message.find("no display"), std::string::npos) << message;
    EXPECT_NE(message.find("--install"), std::string::npos) << message;

    Program list(installer, folder, {"--list"}, false);
    EXPECT_EQ(list.waitForExit(15000), 0);
    EXPECT_EQ(readText(folder / "program.log"), "Rerazozed ZEZI V1.3.0\n0: Rerazozed ZEZI VST2.4 (Linux)\n");

    Program install(installer, folder, {"--install", "0"}, false);
    EXPECT_EQ(install.waitForExit(15000), 0) << readText(folder / "program.log");
    EXPECT_EQ(readText(folder / "home/.vst/Rerazozed ZEZI.so"), "module");
}
