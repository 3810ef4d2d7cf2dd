// End to end: the stand-in installer program reads the payload the packer appended to it.
#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace installer_test;

namespace
{
struct ProgramRun
{
    int exitCode = -1;
    std::string output;
};

ProgramRun runProgram(const TempFolder& folder, const std::string& program,
                      const std::vector<std::string>& args)
{
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings = {"HOME=" + (folder / "home"), "XDG_DATA_HOME=" + (folder / "data"),
                                           "TMPDIR=" + folder.path().string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outputPath = folder / "stdout.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ProgramRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = readText(outputPath);
    return run;
}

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
                    {dirNode("Rerazozed"), dirNode("Rerazozed\\ZEZI"), dirNode("Rerazozed\\ZEZI\\Tunings"),
                     fileNode("Rerazozed\\ZEZI\\Tunings\\Just.tun", "[Tuning]")}),
        makePackage(PackageFormat::AU, PackagePlatform::MacOS, {fileNode("Rerazozed ZEZI.component", "au")}),
    };
}
} // namespace

TEST(SelftestProgram, ListsAndInstallsChosenPackages)
{
    TempFolder folder;
    const std::string installer = packSelftest(folder, productPackages());

    const ProgramRun list = runProgram(folder, installer, {});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.output, "Rerazozed ZEZI V1.3.0\n"
                           "0: Rerazozed ZEZI VST3\n"
                           "1: Rerazozed ZEZI VST2.4\n"
                           "2: Rerazozed ZEZI Documentation\n"
                           "3: Rerazozed Custom Data\n"
                           "4: Rerazozed ZEZI AU (MacOS)\n");

    const ProgramRun install = runProgram(
        folder, installer,
        {"--install", "0", "--install-to", "1", folder / "chosen", "--install", "2", "--install", "3"});
    EXPECT_EQ(install.exitCode, 0);
    EXPECT_EQ(install.output, "Installing...  (25 %)\nInstalling...  (50 %)\nInstalling...  (75 %)\n"
                              "Installing...  (100 %)\nCompleting the Rerazozed ZEZI\nSetup Wizard\n"
                              "Setup has finished installing Rerazozed ZEZI\non your computer.\n");
    const std::string module = folder / "home/.vst3/Rerazozed ZEZI.vst3/Contents/Rerazozed ZEZI.so";
    EXPECT_EQ(readText(module), std::string(5000, 'v'));
    EXPECT_EQ(fs::status(module).permissions(), fs::perms(0755));
    EXPECT_EQ(readText(folder / "chosen/Rerazozed ZEZI.so"), "vst2");
    EXPECT_EQ(readText(folder / "data/Ruzodudov/Rerazozed ZEZI/Rerazozed ZEZI Manual.md"), "# manual");
    EXPECT_EQ(readText(folder / "data/Rerazozed/ZEZI/Tunings/Just.tun"), "[Tuning]");
}

TEST(SelftestProgram, StopsAtTheFirstFailedPackage)
{
    TempFolder folder;
    const auto all = productPackages();
    // Documentation, then the AU package (no folder on this system), then VST3.
    const std::string installer = packSelftest(folder, {all[2], all[4], all[0]});
    const ProgramRun run =
        runProgram(folder, installer, {"--install", "2", "--install", "1", "--install", "0"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Installing...  (33 %)\nCompleting the Rerazozed ZEZI\nSetup Wizard\n"
                          "Setup failed during installation of Rerazozed ZEZI AU (MacOS)\n");
    EXPECT_TRUE(fs::exists(folder / "data/Ruzodudov/Rerazozed ZEZI/Rerazozed ZEZI Manual.md"));
    EXPECT_FALSE(fs::exists(folder / "home/.vst3")) << "packages after the failed one are not attempted";
}

TEST(SelftestProgram, BrokenPayloadsEndWithTheirCode)
{
    TempFolder folder;
    const ProgramRun bare = runProgram(folder, ZEZI_SELFTEST_PATH, {});
    EXPECT_EQ(bare.exitCode, 0);
    EXPECT_EQ(bare.output, "Initialisation Error\nError: This is not a valid Ruzodudov Installer.\n"
                           "There are no product packages contained (Error code: 1).\n");

    const std::string installer = packSelftest(folder, productPackages());
    std::vector<uint8_t> bytes = readBytes(installer);
    bytes[bytes.size() - 40] ^= 0xFF; // inside the last package
    writeBytes(installer, bytes);
    const ProgramRun tampered = runProgram(folder, installer, {"--install", "0"});
    EXPECT_EQ(tampered.exitCode, 0);
    EXPECT_EQ(tampered.output,
              "Initialisation Error\nError: This is not a valid Ruzodudov Installer.\nError code: 6\n");
    EXPECT_FALSE(fs::exists(folder / "home"));
}
