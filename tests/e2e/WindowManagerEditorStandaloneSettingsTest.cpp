// The standalone program's settings (the last patch, the audio set-up, the window's place), which it saves
// when the user closes its window, on a disk with less room than the file: the earlier file stays byte for
// byte and the program says why the settings were not saved.
#include "DesktopWindows.h"
#include "HostProcess.h"
#include "PluginFixture.h"
#include "PointerClick.h"
#include "support/FreshFolder.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zezi::e2e
{
namespace
{
using zezi::files::FullDisk;

constexpr const char* windowTitle = "Rerazozed ZEZI";

std::string contentsOf(const juce::File& file)
{
    std::ifstream in(file.getFullPathName().toStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The standalone program started as a user starts it, with `home` as the home folder and what it says
// going to files there; `launcher` (a program and its arguments, /usr/bin/env and its settings) runs it.
// The program is ended if it still runs when the object goes.
class StandaloneProgram
{
public:
    StandaloneProgram(const juce::File& home, std::vector<std::string> launcher)
        : errPath(home.getChildFile("standalone.err").getFullPathName().toStdString())
    {
        const auto homePath = home.getFullPathName().toStdString();
        auto argv = std::move(launcher);
        argv.insert(argv.end(), {"HOME=" + homePath, "XDG_CONFIG_HOME=" + homePath + "/.config",
                                 "XDG_DATA_HOME=" + homePath + "/.local/share", ZEZI_STANDALONE_PATH});
        const auto outPath = home.getChildFile("standalone.out").getFullPathName().toStdString();
        pid = HostProcess::start(std::move(argv), outPath, errPath);
    }

    ~StandaloneProgram()
    {
        if (pid > 0 && !exited)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    StandaloneProgram(const StandaloneProgram&) = delete;
    StandaloneProgram& operator=(const StandaloneProgram&) = delete;

    bool started() const { return pid > 0; }

    // True once the program has ended, waiting at most `milliseconds` for it.
    bool endedWithin(int milliseconds)
    {
        for (int waited = 0; !exited && waited <= milliseconds; waited += 50)
        {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                exited = true;
            else
                pause(50);
        }
        return exited;
    }

    bool endedNormally() const { return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

    // What the program wrote on its error output so far.
    std::string errorOutput() const { return contentsOf(juce::File(errPath)); }

private:
    std::string errPath;
    pid_t pid = -1;
    int status = 0;
    bool exited = false;
};

class WindowManagerEditorStandaloneSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = zezi::files::freshFolder(PluginFixture::processFolder().getChildFile("standalone"), "home");
        ASSERT_TRUE(home.isDirectory());
        config = home.getChildFile(".config");
        ASSERT_TRUE(config.createDirectory());
        settings = config.getChildFile(juce::String(windowTitle) + ".settings");
    }

    void TearDown() override { home.deleteRecursively(); }

    // Starts the program, moves its window by the title bar as a user does (the window's place is among the
    // settings, so they change) and closes it with the title bar's close button. What the program wrote on
    // its error output; nothing when it could not be driven so.
    std::optional<std::string> runAndClose(const std::vector<std::string>& launcher)
    {
        StandaloneProgram program(home, launcher);
        if (!program.started())
        {
            ADD_FAILURE() << "the program did not start";
            return std::nullopt;
        }
        std::optional<DesktopWindow> window;
        for (int waited = 0; waited < 60000 && !window && !program.endedWithin(0); waited += 100)
        {
            pause(100);
            window = findShownDesktopWindow(windowTitle);
        }
        if (!window)
        {
            ADD_FAILURE() << "the program showed no window: " << program.errorOutput();
            return std::nullopt;
        }

        // Dragged by the middle of its title bar (26 pixels high), once it holds its place, to a place of
        // its own. The close button is clicked only once the window stands there: a window manager under
        // load may still be moving it, and a click where the button was would miss it.
        const auto settled = [&]
        {
            auto last = screenBoundsOf(window->handle);
            for (int waited = 0; waited < 60000; waited += 300)
            {
                pause(300);
                const auto now = screenBoundsOf(window->handle);
                if (now == last)
                    return now;
                last = now;
            }
            return decltype(last){};
        };
        const auto before = settled();
        if (!before)
        {
            ADD_FAILURE() << "the window did not hold its place";
            return std::nullopt;
        }
        const int middle = before->getWidth() / 2;
        dragInWindow(window->handle, middle, 12, middle + 100, 72, [] { pause(10); });
        const auto target = before->getPosition().translated(100, 60);
        const auto standsThere = [&](const std::optional<juce::Rectangle<int>>& bounds)
        {
            return bounds.has_value() && bounds->getPosition() == target;
        };
        auto bounds = screenBoundsOf(window->handle);
        for (int waited = 0; waited < 60000 && !standsThere(bounds); waited += 100)
        {
            pause(100);
            bounds = screenBoundsOf(window->handle);
        }
        if (!standsThere(bounds))
        {
            ADD_FAILURE() << "the window did not follow its title bar: it stands at "
                          << (bounds ? bounds->getPosition().toString() : juce::String("no place"))
                          << ", not at " << target.toString();
            return std::nullopt;
        }

        // The close button sits at the title bar's right end: 23 pixels wide, 5 from the edge.
        clickInWindow(window->handle, bounds->getWidth() - 17, 13);
        if (!program.endedWithin(60000))
        {
            ADD_FAILURE() << "the program did not quit when its close button was clicked";
            return std::nullopt;
        }
        EXPECT_TRUE(program.endedNormally()) << program.errorOutput();
        return program.errorOutput();
    }

    // The names of the files in the settings' folder, hidden ones included.
    std::string namesInConfig() const
    {
        juce::StringArray names;
        for (const auto& f : config.findChildFiles(juce::File::findFiles, false, "*"))
            names.add(f.getFileName());
        names.sort(false);
        return names.joinIntoString(", ").toStdString();
    }

    juce::File home, config, settings;
};
} // namespace

TEST_F(WindowManagerEditorStandaloneSettings, SettingsSavedOnAFullDiskStayAsTheyWereAndTheProgramSaysWhy)
{
    // Closed once with room to spare: the settings hold the patch and the window's place.
    ASSERT_TRUE(runAndClose({"/usr/bin/env"}).has_value());
    const auto saved = juce::parseXML(settings);
    ASSERT_NE(saved, nullptr) << "the settings do not parse";
    ASSERT_NE(saved->getChildByAttribute("name", "filterState"), nullptr) << "the patch was not saved";
    const auto kept = contentsOf(settings);
    ASSERT_GT(kept.size(), 8192u) << "the settings fit in the room left below";

    for (const long long freeBytes : {4096LL, 8192LL, 0LL})
    {
        SCOPED_TRACE(std::to_string(freeBytes) + " bytes free");
        // Each case starts from the same settings, whatever an earlier one left.
        std::ofstream(settings.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc) << kept;
        const auto said = runAndClose(FullDisk::launcher(config, freeBytes));
        ASSERT_TRUE(said.has_value());
        EXPECT_TRUE(contentsOf(settings) == kept)
            << "the settings file holds " << settings.getSize() << " bytes where it held " << kept.size();
        EXPECT_EQ(namesInConfig(), settings.getFileName().toStdString()) << "something was left beside it";
        EXPECT_NE(said->find(settings.getFullPathName().toStdString()), std::string::npos)
            << "the program did not say the settings were not saved: \"" << *said << "\"";
        EXPECT_NE(said->find("No space left on device"), std::string::npos)
            << "the program did not say why: \"" << *said << "\"";
    }
}
} // namespace zezi::e2e
