// End to end: the stand-in installer program reads the payload the packer appended to it.
#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace installer_test;

namespace
{
// Outcome of one run. An exit code of -1 means that the program was killed or never started; the
// signal and the spawn error then tell which. Both are 0 after a normal exit.
struct ProgramRun
{
    int exitCode = -1;
    int signal = 0;
    int spawnError = 0;
    std::string output;
    std::string errors;
};

// Runs the program with a private home; an environment entry with an empty value is left out.
ProgramRun runProgram(const TempFolder& folder, const std::string& program,
                      const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& environment = {})
{
    // The argument and environment strings must stay unchanged once their pointers are taken,
    // since a growing vector would move them. That is why each list is complete before its pointer
    // array is filled.
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::map<std::string, std::string> variables = {{"HOME", folder / "home"},
                                                    {"XDG_DATA_HOME", folder / "data"},
                                                    {"TMPDIR", folder.path().string()},
                                                    {"PATH", "/usr/bin:/bin"}};
    // Overrides the defaults by name, so a case can replace HOME, or drop it by giving an empty
    // value.
    for (const auto& [name, value] : environment)
        variables[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : variables)
    {
        if (!value.empty())
            envStrings.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    // Both pointer arrays must end with a null pointer, as posix_spawn gets no counts.
    envp.push_back(nullptr);

    const std::string outputPath = folder / "stdout.txt";
    const std::string errorPath = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to files rather than pipes, so the program can't block on a full pipe while
    // waitpid waits for it. Truncating clears the text of the run before, as the runs in a folder
    // share these names.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = -1;
    // The error comes back as the return value, not through errno. Only the variables collected
    // above are passed on, so the tester's own environment can't steer the installation.
    run.spawnError = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    if (run.spawnError == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // The exit status is meaningful only after a normal exit, and the signal only after a
        // kill, so each is asked for behind its own check.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = readText(outputPath);
    run.errors = readText(errorPath);
    return run;
}

// A small file system mounted over a folder for the length of a test.
class SmallDisk
{
public:
    // Mounting needs privileges that a test run may lack. A failure is recorded instead of thrown,
    // so that the test can skip itself and name the cause.
    SmallDisk(const std::string& path, const std::string& options) : path(path), options(options)
    {
        fs::create_directories(path);
        mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
        // Read straight after the mount call, before anything else can change errno.
        error = mounted ? 0 : errno;
    }
    ~SmallDisk()
    {
        // A lazy unmount works even when something still holds the file system open. The tests
        // declare the disk after their TempFolder, so it is unmounted before that folder's
        // destructor runs.
        if (mounted)
            umount2(path.c_str(), MNT_DETACH);
    }
    bool makeReadOnly()
    {
        // A remount ignores the source and the type, so both are null. The original options go in
        // again, because a remount should repeat what it doesn't mean to change.
        return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options.c_str()) == 0;
    }
    std::string whyNot() const
    {
        return "cannot mount a small file system here: " + std::string(std::strerror(error));
    }

    const std::string path;
    const std::string options;
    bool mounted = false;
    int error = 0;
};

// The fixed seed gives the same text on each call, and random bytes hardly compress.
std::string randomText(size_t size)
{
    std::mt19937 random(7);
    std::string text(size, '\0');
    for (char& c : text)
        c = char(random());
    return text;
}

// The order of the packages decides the index that the command line uses. The output name is
// fixed, so a second call in the same folder replaces the first installer; run the old one before
// packing its update.
std::string packSelftest(const TempFolder& folder, const std::vector<PackPackage>& packages)
{
    PayloadWriter writer;
    for (const PackPackage& package : packages)
        writer.addPackage(package);
    const std::string path = folder / "zezi-installer";
    std::string error;
    EXPECT_TRUE(writer.writeInstaller(ZEZI_SELFTEST_PATH, path, error)) << error;
    return path;
}

// The tests rely on this order: 0 is VST3, 1 VST2, 2 documentation, 3 custom data and 4 AU. The
// last is for MacOS, which makes it the package that can't find a folder here. The full-disk and
// read-only tests also replace the data of the last node, so that node must stay the module file.
std::vector<PackPackage> productPackages()
{
    return {
        makePackage(
            PackageFormat::VST3, PackagePlatform::None,
            {dirNode("Rerazozed ZEZI.vst3", 0x41ED), dirNode("Rerazozed ZEZI.vst3\\Contents", 0x41ED),
             fileNode("Rerazozed ZEZI.vst3\\Contents\\Rerazozed ZEZI.so", std::string(5000, 'v'), 0x81ED)}),
        makePackage(PackageFormat::VST2, PackagePlatform::None,
                    {fileNode("Rerazozed ZEZI.so", "vst2", 0x81ED)}),
        makePackage(PackageFormat::Documentation, PackagePlatform::None,
                    {fileNode("Rerazozed ZEZI Manual.md", "# manual", 0x81A4)}),
        makePackage(PackageFormat::CustomData, PackagePlatform::None,
                    {dirNode("Rerazozed"), dirNode("Rerazozed\\Tunings"),
                     fileNode("Rerazozed\\Tunings\\Just.tun", "[Tuning]")}),
        makePackage(PackageFormat::AU, PackagePlatform::MacOS, {fileNode("Rerazozed ZEZI.component", "au")}),
    };
}
} // namespace

TEST(SelftestProgram, ListsAndInstallsChosenPackages)
{
    TempFolder folder;
    const std::string installer = packSelftest(folder, productPackages());

    // With no arguments the program only lists its packages, the same as with --list below.
    const ProgramRun list = runProgram(folder, installer, {});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.output, "Rerazozed ZEZI V1.3.0\n"
                           "0: Rerazozed ZEZI VST3\n"
                           "1: Rerazozed ZEZI VST2.4\n"
                           "2: Rerazozed ZEZI Documentation\n"
                           "3: Rerazozed Custom Data\n"
                           "4: Rerazozed ZEZI AU (MacOS)\n");
    const ProgramRun listed = runProgram(folder, installer, {"--list"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.output, list.output);

    // Asked for help, it shows its options and does nothing else, wherever the option stands.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--install", "0", "--help"}})
    {
        const ProgramRun help = runProgram(folder, installer, args);
        EXPECT_EQ(help.exitCode, 0) << args.back();
        EXPECT_EQ(help.output.rfind("usage: ", 0), 0u) << help.output;
        EXPECT_NE(help.output.find("--install-to INDEX DIR"), std::string::npos) << help.output;
        EXPECT_EQ(help.errors, "");
    }
    // Checked after the third help call, which also asked for an installation: help has to win
    // over it.
    EXPECT_FALSE(fs::exists(folder / "home"));

    // Mixes default folders with a chosen one in a single run. Four packages make steps of 25
    // percent.
    const ProgramRun install = runProgram(
        folder, installer,
        {"--install", "0", "--install-to", "1", folder / "chosen", "--install", "2", "--install", "3"});
    EXPECT_EQ(install.exitCode, 0);
    EXPECT_EQ(install.errors, "");
    EXPECT_EQ(install.output, "Installing...  (25 %)\nInstalling...  (50 %)\nInstalling...  (75 %)\n"
                              "Installing...  (100 %)\nCompleting the Rerazozed ZEZI\nSetup Wizard\n"
                              "Setup has finished installing Rerazozed ZEZI\non your computer.\n");
    const std::string module = folder / "home/.vst3/Rerazozed ZEZI.vst3/Contents/Rerazozed ZEZI.so";
    EXPECT_EQ(readText(module), std::string(5000, 'v'));
    // The node's mode 0x81ED carries the permission bits 0x1ED, which is octal 0755.
    EXPECT_EQ(fs::status(module).permissions(), fs::perms(0755));
    EXPECT_EQ(readText(folder / "chosen/Rerazozed ZEZI.so"), "vst2");
    // The manual follows XDG_DATA_HOME, while the VST3 module above went under HOME, so both
    // variables are shown to take effect.
    EXPECT_EQ(readText(folder / "data/Ruzodudov/Rerazozed ZEZI/Rerazozed ZEZI Manual.md"), "# manual");
    EXPECT_EQ(readText(folder / "data/Rerazozed/Tunings/Just.tun"), "[Tuning]");
}

TEST(SelftestProgram, AFailedPackageUndoesTheWholeRun)
{
    TempFolder folder;
    const auto all = productPackages();
    // Documentation, then the AU package (no folder on this system), then VST3.
    const std::string installer = packSelftest(folder, {all[2], all[4], all[0]});
    const ProgramRun run =
        runProgram(folder, installer, {"--install", "0", "--install", "1", "--install", "2"});
    EXPECT_EQ(run.exitCode, 1);
    // One package of three done gives 33 percent. The second fails, so no further progress line
    // appears.
    EXPECT_EQ(run.output, "Installing...  (33 %)\nCompleting the Rerazozed ZEZI\nSetup Wizard\n"
                          "Setup failed during installation of Rerazozed ZEZI AU (MacOS)\n");
    EXPECT_EQ(run.errors, "installer: Rerazozed ZEZI AU (MacOS): this system has no folder for this package; "
                          "nothing was installed\n");
    EXPECT_FALSE(fs::exists(folder / "data")) << "the manual installed before is taken back, folders and all";
    EXPECT_FALSE(fs::exists(folder / "home/.vst3")) << "packages after the failed one are not attempted";
}

TEST(SelftestProgram, EveryFailureEndsWithANonZeroStatusAndItsCause)
{
    TempFolder folder;
    // The bare program has no payload appended, so it must report that instead of listing nothing.
    const ProgramRun bare = runProgram(folder, ZEZI_SELFTEST_PATH, {});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_EQ(bare.output, "Initialisation Error\nError: This is not a valid Ruzodudov Installer.\n"
                           "There are no product packages contained (Error code: 1).\n");
    EXPECT_NE(bare.errors.find("the end of its payload is missing"), std::string::npos) << bare.errors;

    const std::string installer = packSelftest(folder, productPackages());
    writeBytes(folder / "file", bytesOf("x"));
    struct Case
    {
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        int exitCode;
        const char* says;
    };
    // Mistakes on the command line end with status 2, while installations that were tried and
    // failed end with 1. The --vst2-folder case puts a valid request first, to show that a later
    // mistake still stops the run before anything is installed.
    const std::vector<Case> cases = {
        {{"--install", "9"}, {}, 2, "no package 9: this installer carries packages 0 to 4"},
        {{"--install", "-1"}, {}, 2, "not a package number: -1"},
        {{"--install"}, {}, 2, "--install needs a package number"},
        {{"--install-to", "1"}, {}, 2, "--install-to needs a package number and a folder"},
        {{"--frobnicate"}, {}, 2, "unknown option: --frobnicate"},
        {{"--install", "0", "--vst2-folder"}, {}, 2, "--vst2-folder needs a folder"},
        {{"--install", "0"},
         {{"HOME", ""}},
         1,
         "no folder for this package (HOME is not set to an absolute folder); nothing was installed"},
        {{"--install-to", "1", folder / "file/vst"}, {}, 1, "cannot make the folder"},
    };
    for (const Case& c : cases)
    {
        const ProgramRun run = runProgram(folder, installer, c.args, c.environment);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.says;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
    EXPECT_FALSE(fs::exists(folder / "home"));

    // A flipped byte in each package: the message says which package and where it starts.
    const std::vector<uint8_t> good = readBytes(installer);
    const auto packages = productPackages();
    std::vector<size_t> starts;
    // The packages lie back to back and end 8 bytes before the end of the file, so their starts
    // are found by walking backwards. With two packages of 100 and 200 bytes in a file of 1308,
    // the walk goes from 1300 to 1100 and then to 1000. Inserting at the front restores the
    // package order.
    size_t start = good.size() - 8;
    for (auto it = packages.rbegin(); it != packages.rend(); ++it)
    {
        start -= packageBytes(*it).size();
        starts.insert(starts.begin(), start);
    }
    for (size_t i = 0; i < starts.size(); ++i)
    {
        // Each round starts from the good bytes, so exactly one package is damaged at a time.
        // Flipping all eight bits guarantees that the byte changes.
        std::vector<uint8_t> bytes = good;
        bytes[starts[i] + 60] ^= 0xFF;
        writeBytes(installer, bytes);
        // Asks for package 0 even when another one is damaged: a fault in any package must stop
        // the whole installer.
        const ProgramRun tampered = runProgram(folder, installer, {"--install", "0"});
        EXPECT_EQ(tampered.exitCode, 1);
        EXPECT_EQ(tampered.output,
                  "Initialisation Error\nError: This is not a valid Ruzodudov Installer.\nError code: 6\n");
        EXPECT_EQ(tampered.errors, "installer: the installer file is damaged: package " + std::to_string(i) +
                                       " at byte " + std::to_string(starts[i]) +
                                       " does not match its checksum\n");
    }
    EXPECT_FALSE(fs::exists(folder / "home"));
}

TEST(SelftestProgram, ACutInstallerFailsWithAMessageAndNeverCrashes)
{
    TempFolder folder;
    const std::string installer = packSelftest(folder, productPackages());
    const std::string cut = folder / "cut-installer";
    // The loop shortens this one copy in place. That works only because the lengths go down, as
    // growing the file again would fill it with zeros.
    fs::copy_file(installer, cut);
    size_t refusedToStart = 0;
    // From the end to the start, each cut a little shorter than the one before.
    for (uintmax_t length = (fs::file_size(installer) - 1) / 4096 * 4096; length > 0; length -= 4096)
    {
        fs::resize_file(cut, length);
        const ProgramRun run = runProgram(folder, cut, {"--install", "0"});
        // Cut inside the program, it cannot start at all; cut later, it explains itself.
        if (run.spawnError != 0)
        {
            ++refusedToStart;
            continue;
        }
        EXPECT_EQ(run.signal, 0) << "cut at " << length;
        EXPECT_EQ(run.exitCode, 1) << "cut at " << length;
        EXPECT_NE(run.errors.find("the installer file is damaged"), std::string::npos)
            << "cut at " << length << ": " << run.errors;
    }
    // Proves that the cuts reached into the program itself and not just the payload behind it.
    EXPECT_GT(refusedToStart, 0u);
    EXPECT_FALSE(fs::exists(folder / "home"));
}

TEST(SelftestProgram, AFullDiskKeepsTheOldInstallationAndSaysWhy)
{
    TempFolder folder;
    // Mounted exactly where runProgram points HOME, so both default plug-in folders share the one
    // small disk.
    SmallDisk disk(folder / "home", "size=1m,mode=0755");
    if (!disk.mounted)
        GTEST_SKIP() << disk.whyNot();
    const auto all = productPackages();
    const std::string oldInstaller = packSelftest(folder, {all[0], all[1]});
    // This run must come before the next packSelftest call, which overwrites the installer file.
    ASSERT_EQ(runProgram(folder, oldInstaller, {"--install", "0", "--install", "1"}).exitCode, 0);
    const auto before = snapshotTree(folder / "home");

    // The new VST3 module fits and goes in first; the VST 2 module is larger than the whole disk.
    auto vst3 = all[0];
    vst3.nodes.back().data = bytesOf(std::string(6000, 'w'));
    auto vst2 = all[1];
    // 1536 * 1024 is 1572864 bytes, against the 1048576 that the disk can hold, so this file can't
    // fit whatever else is there.
    vst2.nodes.back().data = bytesOf(randomText(1536 * 1024));
    const std::string newInstaller = packSelftest(folder, {vst3, vst2});
    const ProgramRun update = runProgram(folder, newInstaller, {"--install", "0", "--install", "1"});
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_NE(update.output.find("Setup failed during installation of Rerazozed ZEZI VST2.4"),
              std::string::npos);
    EXPECT_NE(update.errors.find("cannot write \"" + (folder / "home/.vst/Rerazozed ZEZI.so") +
                                 "\": the disk is full; nothing was installed"),
              std::string::npos)
        << update.errors;
    // The first package had already gone in, so an equal tree shows that it was rolled back too,
    // not just the one that failed.
    EXPECT_EQ(snapshotTree(folder / "home"), before) << "byte for byte, and nothing half-written beside";

    // A first installation onto the full disk leaves no folder a host would scan.
    fs::remove_all(folder / "home/.vst3");
    fs::remove_all(folder / "home/.vst");
    EXPECT_EQ(runProgram(folder, newInstaller, {"--install", "0", "--install", "1"}).exitCode, 1);
    EXPECT_TRUE(fs::is_empty(folder / "home"));
}

TEST(SelftestProgram, AReadOnlyDestinationKeepsTheOldModuleAndSaysWhy)
{
    TempFolder folder;
    const std::string locked = folder / "locked";
    const auto all = productPackages();
    const std::string oldInstaller = packSelftest(folder, {all[1]});
    // Root passes permission bits by, so it needs a file system mounted read-only.
    std::unique_ptr<SmallDisk> disk;
    if (geteuid() == 0)
    {
        disk = std::make_unique<SmallDisk>(locked, "size=1m,mode=0755");
        if (!disk->mounted)
            GTEST_SKIP() << disk->whyNot();
    }
    // The old module has to go in while the folder is still writable, and without a mounted disk
    // it is this run that creates the folder.
    ASSERT_EQ(runProgram(folder, oldInstaller, {"--install-to", "0", locked}).exitCode, 0);
    if (disk != nullptr)
        ASSERT_TRUE(disk->makeReadOnly()) << std::strerror(errno);
    else
        fs::permissions(locked, fs::perms(0555));
    const auto before = snapshotTree(locked);

    auto vst2 = all[1];
    vst2.nodes.back().data = bytesOf("new module");
    const std::string newInstaller = packSelftest(folder, {vst2});
    const ProgramRun update = runProgram(folder, newInstaller, {"--install-to", "0", locked});
    EXPECT_EQ(update.exitCode, 1);
    // The two ways of locking fail with different system errors, so the expected wording depends
    // on which one was used.
    EXPECT_NE(update.errors.find(disk != nullptr ? "the file system is read-only" : "permission denied"),
              std::string::npos)
        << update.errors;
    EXPECT_EQ(snapshotTree(locked), before);
    EXPECT_EQ(readText(locked + "/Rerazozed ZEZI.so"), "vst2");
}

// An update killed midway (by the documentation package's own script, after its files and the VST3
// package's are in place) leaves the packages done so far new, and the old files they replaced under
// hidden names beside them. The next run installs again and removes those.
TEST(SelftestProgram, AnUpdateKilledMidwayIsFinishedAndClearedByTheNextRun)
{
    TempFolder folder;
    // The version ends up in the file contents, which tells old from new after each run. The old
    // installer gets no script, so its run can't be interrupted.
    const auto packages = [](const std::string& version, const std::string& script)
    {
        std::vector<PackNode> documentation = {
            fileNode("Rerazozed ZEZI Manual.md", version + " manual", 0x81A4)};
        if (!script.empty())
            documentation.push_back(scriptNode(NodeType::PostInstallScript, "after.sh", script));
        return std::vector<PackPackage>{
            makePackage(PackageFormat::VST3, PackagePlatform::None,
                        {dirNode("Rerazozed ZEZI.vst3", 0x41ED),
                         fileNode("Rerazozed ZEZI.vst3\\Rerazozed ZEZI.so", version + " module", 0x81ED)}),
            makePackage(PackageFormat::Documentation, PackagePlatform::None, std::move(documentation)),
        };
    };
    const std::string old = packSelftest(folder, packages("old", ""));
    ASSERT_EQ(runProgram(folder, old, {"--install", "0", "--install", "1"}).exitCode, 0);
    const std::string modules = folder / "home/.vst3/Rerazozed ZEZI.vst3";
    const std::string manuals = folder / "data/Ruzodudov/Rerazozed ZEZI";
    // A file that no package owns, in a folder that the update changes; the clean-up must leave it
    // alone.
    writeBytes(manuals + "/notes.txt", bytesOf("the user's"));

    // The script kills the installer that runs it while a marker file says so.
    const std::string marker = folder / "kill-now";
    // In the script, $PPID is the process that started the shell, here the installer. The marker
    // is removed before the kill, so the next run executes the same script and goes through to the
    // end.
    const std::string update = packSelftest(
        folder, packages("new", "if [ -e '" + marker + "' ]; then rm '" + marker + "'; kill -9 $PPID; fi\n"));
    // Looks directly inside the two folders, not deeper, for names containing ".zezi-". Both
    // folders must exist, since the iterator throws otherwise.
    const auto hidden = [&]
    {
        std::vector<std::string> names;
        for (const std::string& place : {modules, manuals})
            for (const auto& entry : fs::directory_iterator(place))
                if (entry.path().filename().string().find(".zezi-") != std::string::npos)
                    names.push_back(entry.path().string());
        return names;
    };
    writeBytes(marker, bytesOf("x"));
    const ProgramRun killed = runProgram(folder, update, {"--install", "0", "--install", "1"});
    // Everything below depends on the kill having happened, so the test stops here if it didn't.
    ASSERT_EQ(killed.signal, SIGKILL) << killed.output << killed.errors;
    EXPECT_EQ(readText(modules + "/Rerazozed ZEZI.so"), "new module");
    EXPECT_EQ(readText(manuals + "/Rerazozed ZEZI Manual.md"), "new manual");
    EXPECT_EQ(hidden().size(), 2u) << "the old module and the old manual";

    // The same installer again, now without the marker: it has to replace files that are already
    // new and also clear what the killed run left.
    const ProgramRun again = runProgram(folder, update, {"--install", "0", "--install", "1"});
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_EQ(readText(modules + "/Rerazozed ZEZI.so"), "new module");
    EXPECT_EQ(readText(manuals + "/Rerazozed ZEZI Manual.md"), "new manual");
    EXPECT_EQ(hidden(), std::vector<std::string>{});
    EXPECT_EQ(readText(manuals + "/notes.txt"), "the user's");
}
