/*
 * Installs small packages into temporary folders and inspects the disk afterwards. A package is
 * built from nodes, turned into bytes and given to installPackage, which asks the platform object
 * for default folders, file operations, script runs and error texts; RecordingPlatform supplies a
 * private environment and records requests. Subclasses override single operations to inject
 * failures, and snapshotTree shows whether the old state came back. Packages installed between
 * beginGroup and finishGroup stand or fall together. The LinuxPlatform tests address the
 * platform's own folder table, path handling and hidden names.
 */
#include "GKInstallEngine.h"
#include "GKLinuxPlatform.h"
#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace installer_test;

namespace
{
// Gives each test its own folder tree, platform and engine. The install helpers go through the
// packed byte form, so decoding is part of each run.
class InstallEngine : public ::testing::Test
{
protected:
    // The members, engine included, are already built when this body sets the variables; that
    // works because the environment is looked up during an installation. HOME is only named, not
    // created, so an installation has to make it.
    InstallEngine()
    {
        platform.environment["HOME"] = folder / "home";
        platform.environment["TMPDIR"] = folder / "tmp";
        fs::create_directories(folder / "tmp");
    }

    bool install(const PackPackage& package, const std::string& destination)
    {
        const GKData bytes = toData(packageBytes(package));
        return engine.installPackage(bytes, destination);
    }

    bool installFiles(std::vector<PackNode> nodes, const std::string& destination)
    {
        return install(makePackage(PackageFormat::VST3, PackagePlatform::Win64, std::move(nodes)),
                       destination);
    }

    static fs::perms permissionsOf(const std::string& path) { return fs::symlink_status(path).permissions(); }

    // The declaration order matters: the engine is made from the platform, so platform must
    // precede it, and folder comes first so that it is destroyed last.
    TempFolder folder;
    RecordingPlatform platform;
    GKInstallEngine engine{platform};
};
} // namespace

TEST_F(InstallEngine, FourPassesWithScriptsInPrivateFolders)
{
    const std::string destination = folder / "dest/inner";
    // Files come before the folder that holds them and scripts sit between: the passes sort it out.
    const std::vector<PackNode> nodes = {
        fileNode("Sub\\b.txt", "bee"),
        scriptNode(NodeType::PostInstallScript, "after.sh", "cat Sub/b.txt > post.txt\n"),
        dirNode("Sub"),
        scriptNode(NodeType::PreInstallScript, "before; touch pwned.sh",
                   "if [ -e Sub ]; then echo yes > pre.txt; else echo no > pre.txt; fi\n"),
        fileNode("a.txt", "ay"),
    };
    // The marker files prove the order. The pre-install script writes "no" because Sub does not
    // exist yet, then folders are made, then files, and the post-install script can read Sub/b.txt
    // although the package lists it before the folder.
    ASSERT_TRUE(installFiles(nodes, destination));

    EXPECT_EQ(readText(destination + "/a.txt"), "ay");
    EXPECT_EQ(readText(destination + "/Sub/b.txt"), "bee");
    EXPECT_EQ(readText(destination + "/pre.txt"), "no\n");
    EXPECT_EQ(readText(destination + "/post.txt"), "bee");

    ASSERT_EQ(platform.scripts.size(), 2u);
    const auto& pre = platform.scripts[0];
    const auto& post = platform.scripts[1];
    EXPECT_EQ(fs::path(pre.path).filename(), "before; touch pwned.sh");
    EXPECT_EQ(fs::path(post.path).filename(), "after.sh");
    // Scripts run with the destination as working folder, which is why their relative names land
    // there. It must exist before the first script starts, or pre.txt could not be written.
    EXPECT_EQ(pre.workingFolder, destination);
    EXPECT_EQ(post.contents, "cat Sub/b.txt > post.txt\n");
    for (const auto& run : platform.scripts)
    {
        // Written into a fresh folder under the temporary folder, and gone with it afterwards.
        EXPECT_EQ(fs::path(run.path).parent_path().parent_path(), folder.path() / "tmp");
        EXPECT_FALSE(fs::exists(fs::path(run.path).parent_path()));
    }
    EXPECT_NE(fs::path(pre.path).parent_path(), fs::path(post.path).parent_path());
    // The script's name reached the shell as one argument: nothing of it ran as a command.
    EXPECT_FALSE(fs::exists(destination + "/pwned.sh"));
    EXPECT_FALSE(fs::exists(folder / "tmp/pwned.sh"));
    EXPECT_TRUE(fs::is_empty(folder / "tmp"));
    EXPECT_FALSE(fs::exists(destination + "/after.sh"));
}

// The folder is deleted before installPackage returns, so its mode has to be read while the script
// runs. The nested platform does that and then hands over to the recording version.
TEST_F(InstallEngine, ScriptFolderIsPrivate)
{
    struct PeekingPlatform : RecordingPlatform
    {
        fs::perms folderPermissions{};
        bool runScript(const std::string& path, const std::string& workingFolder) override
        {
            folderPermissions = fs::status(fs::path(path).parent_path()).permissions();
            return RecordingPlatform::runScript(path, workingFolder);
        }
    } peeking;
    peeking.environment["TMPDIR"] = folder / "tmp";
    GKInstallEngine peekingEngine(peeking);
    const GKData bytes =
        toData(packageBytes(makePackage(PackageFormat::VST3, PackagePlatform::Win64,
                                        {scriptNode(NodeType::PostInstallScript, "s.sh", "true\n")})));
    ASSERT_TRUE(peekingEngine.installPackage(bytes, folder / "dest"));
    EXPECT_EQ(peeking.folderPermissions, fs::perms::owner_all);
}

// A post-install script runs last, so its failure has to undo files already in place; a.txt and
// the destination folder itself are both gone.
TEST_F(InstallEngine, ScriptThatCannotRunFailsAndLeavesNothingBehind)
{
    platform.shellAvailable = false;
    const std::string destination = folder / "dest";
    EXPECT_FALSE(installFiles(
        {fileNode("a.txt", "a"), scriptNode(NodeType::PostInstallScript, "s.sh", "true\n")}, destination));
    EXPECT_EQ(platform.scripts.size(), 1u);
    EXPECT_FALSE(fs::exists(destination)) << "the failed package's files and folders are removed";
    EXPECT_TRUE(fs::is_empty(folder / "tmp"));

    // A pre-install script that cannot run stops the package before anything is written.
    const std::string second = folder / "second";
    EXPECT_FALSE(installFiles(
        {fileNode("a.txt", "a"), scriptNode(NodeType::PreInstallScript, "s.sh", "true\n")}, second));
    EXPECT_FALSE(fs::exists(second + "/a.txt"));
}

// Names are judged by their components, with both slashes as separators. A component of .. is
// refused even when the path would end inside, as in ..\inner\x or sub\.., while tri...dots is an
// ordinary name. A colon is refused as well, as in C:\evil.txt and file.txt:stream. Names without
// a real component, such as the empty one or .\., fail too.
TEST_F(InstallEngine, NodeNamesCannotLeaveTheDestination)
{
    const std::string destination = folder / "dest/inner";
    fs::create_directories(destination);
    fs::create_directories(folder / "outside");
    // The spelling link\evil.txt stays inside the destination, but the link leads to outside, so
    // the text alone is not enough to judge a path.
    fs::create_directory_symlink(folder / "outside", destination + "/link");

    const char* refused[] = {
        "..\\evil.txt",
        "a\\..\\..\\evil.txt",
        "\\evil.txt",
        "/evil.txt",
        "C:\\evil.txt",
        "file.txt:stream",
        "a/../../evil.txt",
        "..",
        "",
        "\\",
        ".\\.",
        "link\\evil.txt",
        "link/evil.txt",
        "..\\inner\\x",
        "sub\\..",
    };
    for (const char* name : refused)
    {
        // Each name is tried as a file, a folder and a script, since a check made for only one
        // kind of node would let the others through.
        EXPECT_FALSE(installFiles({fileNode(name, "evil")}, destination)) << "file " << name;
        EXPECT_FALSE(installFiles({dirNode(name)}, destination)) << "directory " << name;
        EXPECT_FALSE(installFiles({scriptNode(NodeType::PreInstallScript, name, "touch ran\n")}, destination))
            << "script " << name;
    }
    EXPECT_FALSE(fs::exists(folder / "dest/evil.txt"));
    EXPECT_FALSE(fs::exists(folder / "evil.txt"));
    EXPECT_TRUE(fs::is_empty(folder / "outside"));
    // Had a refused pre-install script run, its touch would have made this file in the working
    // folder.
    EXPECT_FALSE(fs::exists(destination + "/ran"));

    // Harmless spellings of paths inside the destination still work.
    EXPECT_TRUE(installFiles({dirNode("sub\\"), fileNode("sub\\\\c.txt", "c"), fileNode(".\\d.txt", "d"),
                              fileNode("sub/e.txt", "e"), fileNode("tri...dots", "t")},
                             destination));
    // The node name had two backslashes here; empty and . components are dropped, so it joins the
    // folder sub made by the node with the trailing backslash.
    EXPECT_EQ(readText(destination + "/sub/c.txt"), "c");
    EXPECT_EQ(readText(destination + "/d.txt"), "d");
    EXPECT_EQ(readText(destination + "/sub/e.txt"), "e");
    EXPECT_TRUE(fs::exists(destination + "/tri...dots"));
}

// Opening a.txt for writing would go through the link and overwrite target.txt. The engine has to
// put a new entry in the link's place, which leaves the old target with its text.
TEST_F(InstallEngine, LinksAtAFilesPlaceAreReplacedNotFollowed)
{
    const std::string destination = folder / "dest";
    fs::create_directories(destination);
    writeBytes(folder / "target.txt", bytesOf("keep"));
    fs::create_symlink(folder / "target.txt", destination + "/a.txt");
    ASSERT_TRUE(installFiles({fileNode("a.txt", "new")}, destination));
    EXPECT_EQ(readText(folder / "target.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(destination + "/a.txt"));
    EXPECT_EQ(readText(destination + "/a.txt"), "new");

    // A link where a folder node stands is refused rather than given the folder's mode.
    fs::create_directory_symlink(folder / "tmp", destination + "/d");
    EXPECT_FALSE(installFiles({dirNode("d", 0x41ED)}, destination));
}

TEST_F(InstallEngine, FilesThatCannotBeWrittenFailThePackage)
{
    const std::string destination = folder / "dest";
    fs::create_directories(destination + "/busy/inside");

    struct Case
    {
        const char* what;
        std::vector<PackNode> nodes;
        bool ok;
    };
    // The folder busy is not empty, so a file cannot take its place, yet a folder node for it
    // succeeds and keeps its contents. Missing parents such as nowhere are not made for a file;
    // they need a folder node of their own.
    const std::vector<Case> cases = {
        {"old entry cannot be replaced", {fileNode("busy", "x")}, false},
        {"folder of the file missing", {fileNode("nowhere\\x.txt", "x")}, false},
        {"stored size 0", {fileNode("empty.txt", "")}, false},
        {"folder where a folder is", {dirNode("busy")}, true},
        {"existing file is replaced", {fileNode("again.txt", "one")}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installFiles(c.nodes, destination), c.ok) << c.what;
    EXPECT_TRUE(fs::exists(destination + "/busy/inside"));
    EXPECT_FALSE(fs::exists(destination + "/empty.txt"));
    ASSERT_TRUE(installFiles({fileNode("again.txt", "two")}, destination));
    EXPECT_EQ(readText(destination + "/again.txt"), "two");

    // Nothing of a failed package stays: neither the files before the failure nor the old file replaced.
    const auto before = snapshotTree(destination);
    // The package fails at broken.txt, whose stored size is 0, after two good files in the list.
    // Matching the snapshot takes both steps: first.txt must be gone and again.txt must hold "two"
    // again.
    EXPECT_FALSE(installFiles({fileNode("first.txt", "1"), fileNode("again.txt", "three"),
                               fileNode("broken.txt", ""), fileNode("third.txt", "3")},
                              destination));
    EXPECT_EQ(snapshotTree(destination), before);
}

// For exempt paths a failure that would normally sink the package is ignored. A stored size of 0
// fails elsewhere, and the folder Other does not exist, yet the installation succeeds.
TEST_F(InstallEngine, ExemptPathsIgnoreTheirFailures)
{
    const std::string destination = folder / "dest";
    fs::create_directories(destination + "/Rerazozed ZEZI");
    writeBytes(destination + "/Rerazozed ZEZI/Icon\r", bytesOf("old icon"));
    const std::string preset = "Ruzodudov\\Presets\\Bank A\\Init.qmp";
    ASSERT_EQ(preset.size(), 33u);
    // Both blocks store a size of 0, so neither decodes.
    EXPECT_TRUE(installFiles({fileNode("Rerazozed ZEZI\\Icon\r", ""), fileNode("Other\\" + preset, "")},
                             destination));
    EXPECT_FALSE(fs::exists(destination + "/Rerazozed ZEZI/Icon\r"))
        << "the old file is deleted, none is made";
    // The exempt preset path is found inside a longer node path, so text before and after it does
    // not matter. The icon name needs its trailing carriage return: plain Icon is not exempt.
    EXPECT_TRUE(GKInstallEngine::isExemptPath("x\\" + preset + ".bak"));
    EXPECT_FALSE(GKInstallEngine::isExemptPath("Icon"));
}

// Words like 0x81ED carry a mode in their low nine bits: 0x1ED is octal 0755. The set-user-ID bit
// in 0x89ED is dropped, so that file also ends at 0755. 0x21 and 0x80 are not taken as modes: the
// first removes all write bits, the second leaves the owner's.
TEST_F(InstallEngine, AttributeWordsBecomeModesWherePossible)
{
    const std::string destination = folder / "dest";
    ASSERT_TRUE(installFiles({dirNode("private", 0x41C0), fileNode("tool", "#!/bin/sh\n", 0x81ED),
                              fileNode("setuid", "x", 0x89ED), fileNode("manual.pdf", "x", 0x81A4),
                              fileNode("readonly.txt", "x", 0x21), fileNode("plain.txt", "x", 0x80),
                              dirNode("folder", 0x10)},
                             destination));
    EXPECT_EQ(permissionsOf(destination + "/private"), fs::perms(0700));
    EXPECT_EQ(permissionsOf(destination + "/tool"), fs::perms(0755));
    EXPECT_EQ(permissionsOf(destination + "/setuid"), fs::perms(0755));
    EXPECT_EQ(permissionsOf(destination + "/manual.pdf"), fs::perms(0644));
    EXPECT_EQ(permissionsOf(destination + "/readonly.txt") & fs::perms(0222), fs::perms::none);
    EXPECT_NE(permissionsOf(destination + "/plain.txt") & fs::perms::owner_write, fs::perms::none);
    EXPECT_TRUE(fs::is_directory(destination + "/folder"));
}

// With an empty destination the package format picks the folder: VST3 goes under HOME,
// documentation into a folder named after the product, custom data into the data root. Variables
// are changed between installations on one engine, so nothing may be cached from an earlier one.
TEST_F(InstallEngine, DefaultFoldersFromTheEnvironment)
{
    const std::string home = folder / "home";
    ASSERT_TRUE(
        install(makePackage(PackageFormat::VST3, PackagePlatform::Win64,
                            {dirNode("Rerazozed ZEZI.vst3"), fileNode("Rerazozed ZEZI.vst3\\m.so", "so")}),
                ""));
    EXPECT_EQ(readText(home + "/.vst3/Rerazozed ZEZI.vst3/m.so"), "so");

    ASSERT_TRUE(install(makePackage(PackageFormat::Documentation, PackagePlatform::None,
                                    {fileNode("Rerazozed ZEZI Manual.pdf", "pdf", 0x81A4)}),
                        ""));
    EXPECT_EQ(readText(home + "/.local/share/Ruzodudov/Rerazozed ZEZI/Rerazozed ZEZI Manual.pdf"), "pdf");

    platform.environment["XDG_DATA_HOME"] = folder / "data";
    ASSERT_TRUE(install(
        makePackage(PackageFormat::CustomData, PackagePlatform::None,
                    {dirNode("Rerazozed"), dirNode("Rerazozed\\ZEZI"), dirNode("Rerazozed\\ZEZI\\Tunings"),
                     fileNode("Rerazozed\\ZEZI\\Tunings\\a.tun", "t")}),
        ""));
    EXPECT_EQ(readText(folder / "data/Rerazozed/ZEZI/Tunings/a.tun"), "t");

    platform.environment["VST_PATH"] = (folder / "vst2") + ":/elsewhere";
    ASSERT_TRUE(install(
        makePackage(PackageFormat::VST2, PackagePlatform::Win64, {fileNode("Rerazozed ZEZI.so", "v")}), ""));
    EXPECT_EQ(readText(folder / "vst2/Rerazozed ZEZI.so"), "v");
    // A chosen folder wins over the table.
    ASSERT_TRUE(install(
        makePackage(PackageFormat::VST2, PackagePlatform::Win64, {fileNode("Rerazozed ZEZI.so", "v")}),
        folder / "chosen/vst"));
    EXPECT_TRUE(fs::exists(folder / "chosen/vst/Rerazozed ZEZI.so"));
}

// A package without a usable folder must fail instead of falling back to some path. Formats
// unknown to the table, formats without a folder here and a missing HOME all end the same way.
TEST_F(InstallEngine, NoFolderMeansNoInstallation)
{
    platform.environment.erase("HOME");
    struct Case
    {
        PackageFormat format;
        PackagePlatform platform;
    };
    const Case cases[] = {
        {PackageFormat::VST3, PackagePlatform::Win64},         // no home folder
        {PackageFormat::Documentation, PackagePlatform::None}, // no home folder
        {PackageFormat::AU, PackagePlatform::MacOS},
        {PackageFormat(12), PackagePlatform::None},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(install(makePackage(c.format, c.platform, {fileNode("zezi-stray.txt", "x")}), ""));

    platform.environment["HOME"] = folder / "home";
    EXPECT_FALSE(install(
        makePackage(PackageFormat::VST3, PackagePlatform::MacOS, {fileNode("zezi-stray.txt", "x")}), ""));
    EXPECT_FALSE(install(
        makePackage(PackageFormat::VST3, PackagePlatform::VenueAAX, {fileNode("zezi-stray.txt", "x")}), ""));
    // Joining an empty folder with the file name would give this path at the root, and an empty
    // HOME joined with .vst3 would give the next one.
    EXPECT_FALSE(fs::exists("/zezi-stray.txt"));
    EXPECT_FALSE(fs::exists("/.vst3/zezi-stray.txt"));
}

// AAX asks for two folders. A Win package asks for kind 3 and then kind 2, the 32-bit and 64-bit
// folders here; a Win64 package asks for kind 2 both times.
TEST_F(InstallEngine, AaxGoesIntoBothFolders)
{
    const std::string folder32 = folder / "aax32";
    const std::string folder64 = folder / "aax64";
    platform.destinations[{2, 3}] = folder32;
    platform.destinations[{2, 2}] = folder64;
    const PackPackage win = makePackage(PackageFormat::AAX, PackagePlatform::Win,
                                        {dirNode("Z.aaxplugin"), fileNode("Z.aaxplugin\\Z.bin", "z")});
    ASSERT_TRUE(install(win, ""));
    EXPECT_TRUE(fs::exists(folder32 + "/Z.aaxplugin/Z.bin"));
    EXPECT_TRUE(fs::exists(folder64 + "/Z.aaxplugin/Z.bin"));
    const std::vector<std::pair<int, int>> requests = {{2, 3}, {2, 2}};
    EXPECT_EQ(platform.destinationRequests, requests);

    PackPackage win64 = win;
    win64.platform = PackagePlatform::Win64;
    platform.destinationRequests.clear();
    ASSERT_TRUE(install(win64, ""));
    EXPECT_EQ(platform.destinationRequests, (std::vector<std::pair<int, int>>{{2, 2}, {2, 2}}));

    // The second folder cannot be made: the package fails and its first copy goes with it.
    fs::remove_all(folder32);
    // A regular file in the path makes it impossible to create aax64 below it. folder32 was
    // removed just before, so its absence at the end shows that the first copy and its folder were
    // undone.
    writeBytes(folder / "blocker", bytesOf("x"));
    platform.destinations[{2, 2}] = folder / "blocker/aax64";
    EXPECT_FALSE(install(win, ""));
    EXPECT_FALSE(fs::exists(folder32));
    EXPECT_NE(engine.getFailure().find(folder / "blocker/aax64"), std::string::npos) << engine.getFailure();
}

namespace
{
// Fails the nth new file or the nth rename as a full disk would, and says so when asked why.
struct FullDiskPlatform : RecordingPlatform
{
    // Counted from 1, because the counters are raised before they are compared; 0 means that kind
    // of failure never happens.
    int failWriteAt = 0;
    int failRenameAt = 0;
    int writes = 0;
    int renames = 0;
    // Remembers whether the latest write or rename was the one made to fail. The next call
    // overwrites it, so the engine gets the disk full text only if it asks for the cause before it
    // writes or renames again.
    bool injected = false;

    std::string writeFileBeside(const std::string& path, const GKData& data) override
    {
        injected = ++writes == failWriteAt;
        // An empty path is how this operation reports failure, and nothing is written in that
        // case.
        return injected ? std::string() : RecordingPlatform::writeFileBeside(path, data);
    }
    bool renameEntry(const std::string& from, const std::string& to) override
    {
        injected = ++renames == failRenameAt;
        return !injected && RecordingPlatform::renameEntry(from, to);
    }
    std::string describeLastError() const override
    {
        return injected ? "the disk is full" : RecordingPlatform::describeLastError();
    }
};

bool hasLeftovers(const std::map<std::string, std::string>& tree)
{
    return std::any_of(tree.begin(), tree.end(),
                       [](const auto& entry) { return entry.first.find(".zezi-") != std::string::npos; });
}
} // namespace

TEST_F(InstallEngine, AFailureAnywhereLeavesTheOldInstallationAsItWas)
{
    const std::string destination = folder / "dest";
    ASSERT_TRUE(installFiles({dirNode("Z.vst3", 0x41ED), dirNode("Z.vst3\\Contents", 0x41ED),
                              fileNode("Z.vst3\\Contents\\Z.so", "old module", 0x81ED),
                              fileNode("Z.txt", "old text")},
                             destination));
    fs::create_symlink("Z.txt", destination + "/Z.link");
    const auto before = snapshotTree(destination);

    // Four files: replacing one, adding two in a new folder, putting one where a link stands; and a
    // folder that changes its mode.
    const PackPackage update = makePackage(
        PackageFormat::VST3, PackagePlatform::Win64,
        {dirNode("Z.vst3", 0x41C0), dirNode("Z.vst3\\Contents", 0x41ED),
         dirNode("Z.vst3\\Contents\\x86_64-linux", 0x41ED), fileNode("Z.vst3\\Contents\\Z.so", "new module"),
         fileNode("Z.vst3\\Contents\\x86_64-linux\\Z.so", "new"), fileNode("Z.link", "file"),
         fileNode("Z.vst3\\Contents\\x86_64-linux\\moduleinfo.json", "{}")});
    // The update has four files, so write positions 1 to 4 reach each file once; the rename
    // positions cover the later step of putting files in place. A round that restores the tree
    // also sets up the starting point of the next.
    for (const bool atWrite : {true, false})
    {
        for (int at = 1; at <= 4; ++at)
        {
            FullDiskPlatform full;
            full.environment = platform.environment;
            (atWrite ? full.failWriteAt : full.failRenameAt) = at;
            GKInstallEngine fullEngine(full);
            EXPECT_FALSE(fullEngine.installPackage(toData(packageBytes(update)), destination));
            EXPECT_EQ(snapshotTree(destination), before) << (atWrite ? "write " : "rename ") << at;
            EXPECT_NE(fullEngine.getFailure().find("the disk is full"), std::string::npos)
                << fullEngine.getFailure();
            EXPECT_NE(fullEngine.getFailure().find(destination + "/Z."), std::string::npos)
                << fullEngine.getFailure();
        }
    }

    // A first installation that fails leaves none of the folders it made.
    FullDiskPlatform full;
    full.environment = platform.environment;
    full.failWriteAt = 3;
    GKInstallEngine fullEngine(full);
    EXPECT_FALSE(fullEngine.installPackage(toData(packageBytes(update)), folder / "fresh/plugins"));
    // Nothing existed under fresh, so undoing has to remove plugins and fresh itself, not only the
    // folders named by nodes.
    EXPECT_FALSE(fs::exists(folder / "fresh"));

    // In a group, a failed package also takes back the packages installed before it.
    full.writes = 0;
    // The update uses writes 1 to 4, Z.txt is write 5 and Z.more write 6. The first package
    // therefore succeeds and the second fails after one of its files was written.
    full.failWriteAt = 6;
    fullEngine.beginGroup();
    EXPECT_TRUE(fullEngine.installPackage(toData(packageBytes(update)), destination));
    EXPECT_EQ(readText(destination + "/Z.txt"), "old text");
    EXPECT_EQ(readText(destination + "/Z.link"), "file");
    EXPECT_FALSE(fullEngine.installPackage(
        toData(packageBytes(makePackage(PackageFormat::VST3, PackagePlatform::Win64,
                                        {fileNode("Z.txt", "new text"), fileNode("Z.more", "more")}))),
        destination));
    fullEngine.finishGroup(false);
    EXPECT_EQ(snapshotTree(destination), before);

    // Without a failure the new files take the old ones' places, and nothing else is left.
    ASSERT_TRUE(install(update, destination));
    const auto after = snapshotTree(destination);
    EXPECT_FALSE(hasLeftovers(after));
    EXPECT_EQ(readText(destination + "/Z.vst3/Contents/Z.so"), "new module");
    EXPECT_FALSE(fs::is_symlink(destination + "/Z.link"));
    EXPECT_EQ(readText(destination + "/Z.txt"), "old text");
    // The three additions are the folder x86_64-linux, its Z.so and moduleinfo.json. Z.link and
    // the old module are replaced, so they do not add to the count.
    EXPECT_EQ(after.size(), before.size() + 3);
    EXPECT_EQ(permissionsOf(destination + "/Z.vst3"), fs::perms(0700));
}

TEST(LinuxPlatform, DestinationTable)
{
    struct Case
    {
        std::map<std::string, std::string> env;
        int format, kind;
        const char* product;
        const char* folder;
    };
    const std::map<std::string, std::string> home = {{"HOME", "/home/u"}};
    // An empty folder means that there is no destination. Only absolute paths count: in
    // rel/vst::/opt/vst:/x the relative and empty entries are skipped and /opt/vst is taken, a
    // relative XDG_DATA_HOME falls back to the home folder, and a relative HOME is as good as
    // none. A documentation product name may hold several levels, but a .. component, a leading
    // slash or a drive letter yields nothing.
    const std::vector<Case> cases = {
        {home, 0, -1, "", "/home/u/.local/share/Ruzodudov/Plugins"},
        {home, 1, 0, "", ""},
        {home, 2, 1, "", ""},
        {home, 3, 2, "", "/home/u/.vst"},
        {home, 3, 0, "", "/home/u/.vst"},
        {home, 3, 5, "", "/home/u/.vst"},
        {{{"HOME", "/home/u"}, {"VST_PATH", "/opt/vst"}}, 3, 5, "", "/opt/vst"},
        {home, 4, 5, "", "/home/u/.vst3"},
        {{{"HOME", "/home/u"}, {"VST_PATH", "rel/vst::/opt/vst:/x"}}, 3, 3, "", "/opt/vst"},
        {{{"VST_PATH", "/opt/vst"}}, 3, 2, "", "/opt/vst"},
        {home, 4, 2, "", "/home/u/.vst3"},
        {home, 4, 3, "", "/home/u/.vst3"},
        {home, 4, 0, "", ""},
        {home, 4, 4, "", ""},
        {home, 5, 0, "", "/home/u/.local/share/WPAPI"},
        {home, 6, -1, "Rerazozed ZEZI", "/home/u/.local/share/Ruzodudov/Rerazozed ZEZI"},
        {home, 6, -1, "", "/home/u/.local/share/Ruzodudov"},
        {home, 6, -1, "..", ""},
        {home, 6, -1, "Docs\\Rerazozed ZEZI", "/home/u/.local/share/Ruzodudov/Docs/Rerazozed ZEZI"},
        {home, 6, -1, "..\\x", ""},
        {home, 6, -1, "a/../../x", ""},
        {home, 6, -1, "/etc", ""},
        {home, 6, -1, "C:\\x", ""},
        {home, 7, 1, "", "/home/u/.local/share"},
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}, 7, -1, "", "/data"},
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}}, 7, -1, "", "/home/u/.local/share"},
        {{{"HOME", "relative"}}, 4, 2, "", ""},
        {{}, 4, 2, "", ""},
        {{}, 3, 2, "", ""},
        {{}, 7, -1, "", ""},
        {home, 8, -1, "", ""},
    };
    for (const Case& c : cases)
    {
        RecordingPlatform platform;
        platform.environment = c.env;
        EXPECT_EQ(platform.getDestinationFolder(c.format, c.kind, c.product), c.folder)
            << c.format << "/" << c.kind << " " << c.product;
    }

    RecordingPlatform platform;
    EXPECT_EQ(platform.getTempFolder(), "/tmp");
    platform.environment["TMPDIR"] = "relative";
    EXPECT_EQ(platform.getTempFolder(), "/tmp");
    platform.environment["TMPDIR"] = "/var/tmp";
    EXPECT_EQ(platform.getTempFolder(), "/var/tmp");
}

TEST(LinuxPlatform, CreateDirectoryPathAndScripts)
{
    TempFolder folder;
    GKLinuxPlatform platform;
    GKInstallEngine engine(platform);
    // Missing parents are created on the way, and a folder that already exists counts as success.
    // A regular file makes the call fail, whether it stands at the end of the path or in the
    // middle.
    EXPECT_TRUE(engine.createDirectoryPath(folder / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
    EXPECT_TRUE(engine.createDirectoryPath(folder / "a/b/c"));
    EXPECT_FALSE(engine.createDirectoryPath(""));
    writeBytes(folder / "file", bytesOf("x"));
    EXPECT_FALSE(engine.createDirectoryPath(folder / "file"));
    EXPECT_FALSE(engine.createDirectoryPath(folder / "file/sub"));

    // The script path is one argument however it is spelled; relative paths are refused.
    const std::string script = folder / "it's \"$(touch x)\" ; a.sh";
    writeBytes(script, bytesOf("echo ran > marker\n"));
    // If a shell evaluated the name, it would execute touch x and end the command at the
    // semicolon. The marker proves that the script ran, and the absence of x that its name was
    // taken literally.
    EXPECT_TRUE(engine.runScriptFile(script, folder.path().string()));
    EXPECT_EQ(readText(folder / "marker"), "ran\n");
    EXPECT_FALSE(fs::exists(folder / "x"));
    EXPECT_FALSE(engine.runScriptFile("a.sh", folder.path().string()));
    EXPECT_FALSE(engine.runScriptFile(script, folder / "missing-folder"));
    EXPECT_TRUE(engine.deleteScriptFile(script));
    EXPECT_FALSE(fs::exists(script));
    // The script is already gone; deleting it again counts as success, so callers can clean up
    // without checking first.
    EXPECT_TRUE(engine.deleteScriptFile(script));
}

namespace
{
// The hidden files an update killed midway leaves beside its places: a new file not yet put in place, and
// old entries kept aside (a second link, or the only copy when it was moved).
struct KilledUpdate
{
    std::vector<std::string> leftovers;

    // Stops after the new file is written and before any rename, the state a kill at that moment
    // leaves. The ASSERT only leaves this helper, so a failure here is recorded but does not stop
    // the calling test.
    void writtenBeside(GKLinuxPlatform& platform, const std::string& path, const std::string& contents)
    {
        leftovers.push_back(platform.writeFileBeside(path, toData(contents)));
        ASSERT_FALSE(leftovers.back().empty()) << path;
    }
    void setAside(GKLinuxPlatform& platform, const std::string& path)
    {
        // The returned path is the hidden name of the old entry. The test removes the original
        // itself when it wants the hidden copy to be the only one.
        leftovers.push_back(platform.setAside(path));
        ASSERT_FALSE(leftovers.back().empty()) << path;
    }
};
} // namespace

// The next installation of a package removes what a killed one left in the folders it installs to, puts
// back an old entry that was moved aside and never replaced, and leaves everything else alone: the user's
// files however they are named, folders, and other folders.
TEST_F(InstallEngine, LeftoversOfAKilledUpdateAreRemovedByTheNextInstallation)
{
    const std::string destination = folder / "dest";
    const auto package = [](const std::string& version)
    {
        return std::vector<PackNode>{dirNode("Z.vst3"), fileNode("Z.vst3\\Z.so", version + " module"),
                                     fileNode("Z.txt", version + " text")};
    };
    ASSERT_TRUE(installFiles(package("old"), destination));
    writeBytes(destination + "/Extra.txt", bytesOf("the last copy"));
    fs::create_directories(folder / "other");
    writeBytes(folder / "other/Z.txt", bytesOf("elsewhere"));

    // Two updates killed at different points.
    KilledUpdate killed;
    // Two rounds leave more than one hidden file for the same place, so clearing must not stop at
    // the first match.
    for (int run = 0; run < 2; ++run)
    {
        killed.writtenBeside(platform, destination + "/Z.vst3/Z.so", "new module");
        killed.writtenBeside(platform, destination + "/Z.txt", "new text");
        killed.setAside(platform, destination + "/Z.vst3/Z.so");
    }
    killed.setAside(platform, destination + "/Extra.txt");
    fs::remove(destination + "/Extra.txt"); // moved aside: its place is empty
    killed.writtenBeside(platform, folder / "other/Z.txt", "new");
    for (const auto& path : killed.leftovers)
        ASSERT_EQ(fs::path(path).filename().string().substr(0, 1), ".") << path;

    // Names that only look like ours, and a folder that does.
    const std::vector<std::string> users = {
        ".Z.txt.zezi-new-ABCDEFGH", ".Z.txt.zezi-new-abcdefg",  "Z.txt.zezi-new-abcdefgh",
        ".zezi-new-abcdefgh",       ".Z.txt.zezi-bak-abcdefgh", ".Z.txt.zezi-new-abcdefgh.txt",
        ".Z.txt.zezi-newabcdefghi", ".Z.txt-zezi-old-abcdefgh", ".Z.txt.zezi-old-abcd_fgh"};
    // Each name misses one part of the hidden form: capitals, seven letters or an underscore in
    // the ending, no leading dot, no place name, a word other than new or old, text after the
    // ending, or a wrong separator. The folder created below has the full form and is kept because
    // it is not a file.
    for (const auto& name : users)
        writeBytes(destination + "/" + name, bytesOf("mine"));
    fs::create_directory(destination + "/.Dir.zezi-old-abcdefgh");

    ASSERT_TRUE(installFiles(package("new"), destination)) << engine.getFailure();
    EXPECT_EQ(readText(destination + "/Z.vst3/Z.so"), "new module");
    EXPECT_EQ(readText(destination + "/Z.txt"), "new text");
    // The package does not contain Extra.txt and its only copy was the hidden one; deleting that
    // as a leftover would have lost the file.
    EXPECT_EQ(readText(destination + "/Extra.txt"), "the last copy");
    for (const auto& path : killed.leftovers)
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), path.find("/other/") != std::string::npos) << path;
    for (const auto& name : users)
        EXPECT_EQ(readText(destination + "/" + name), "mine") << name;
    EXPECT_TRUE(fs::is_directory(destination + "/.Dir.zezi-old-abcdefgh"));
    EXPECT_EQ(readText(folder / "other/Z.txt"), "elsewhere");

    // Nothing else was added or left.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(destination))
        names.insert(fs::relative(entry.path(), destination).string());
    std::set<std::string> expected = {"Z.vst3", "Z.vst3/Z.so", "Z.txt", "Extra.txt",
                                      ".Dir.zezi-old-abcdefgh"};
    expected.insert(users.begin(), users.end());
    EXPECT_EQ(names, expected);
}

// In a group, the old files the packages before set aside are theirs until the group is done: a later
// package that installs into the same folder leaves them, and undoing the group still restores them.
TEST_F(InstallEngine, ClearingLeftoversSparesTheRunningGroupsOwnFiles)
{
    const std::string destination = folder / "dest";
    ASSERT_TRUE(installFiles({fileNode("A.txt", "old a"), fileNode("B.txt", "old b")}, destination));
    const auto before = snapshotTree(destination);

    FullDiskPlatform full;
    full.environment = platform.environment;
    // The first package needs one write and the second fails at its own, which is write 2. The
    // second installs into the folder that holds the hidden old A.txt; if it cleared that as a
    // leftover, finishGroup(false) could not bring back "old a".
    full.failWriteAt = 2;
    GKInstallEngine group(full);
    group.beginGroup();
    ASSERT_TRUE(
        group.installPackage(toData(packageBytes(makePackage(PackageFormat::VST3, PackagePlatform::Win64,
                                                             {fileNode("A.txt", "new a")}))),
                             destination));
    EXPECT_EQ(readText(destination + "/A.txt"), "new a");
    EXPECT_FALSE(
        group.installPackage(toData(packageBytes(makePackage(PackageFormat::VST3, PackagePlatform::Win64,
                                                             {fileNode("B.txt", "new b")}))),
                             destination));
    group.finishGroup(false);
    EXPECT_EQ(snapshotTree(destination), before);
}

// An old file kept aside that cannot be removed at the end (in a group or alone) is named, with the cause,
// while the installation stands; the next installation into its folder removes it.
TEST_F(InstallEngine, AnOldFileThatCannotBeRemovedAtTheEndIsNamedAndGoesNextTime)
{
    struct KeepingPlatform : RecordingPlatform
    {
        bool keepOld = true;
        bool deleteEntry(const std::string& path) override
        {
            // Refuses only the names of old files kept aside, so other entries can still be
            // deleted and the installation itself succeeds.
            return !(keepOld && path.find(".zezi-old-") != std::string::npos) &&
                   RecordingPlatform::deleteEntry(path);
        }
        std::string describeLastError() const override
        {
            return keepOld ? "device or resource busy" : RecordingPlatform::describeLastError();
        }
    };
    const std::string destination = folder / "dest";
    ASSERT_TRUE(installFiles({fileNode("A.txt", "old a"), fileNode("B.txt", "old b")}, destination));
    EXPECT_TRUE(engine.getLeftBehind().empty());
    EXPECT_EQ(engine.describeLeftBehind(), "");

    KeepingPlatform keeping;
    keeping.environment = platform.environment;
    const auto update = [&](GKInstallEngine& e, const char* version, bool grouped)
    {
        const auto bytes =
            toData(packageBytes(makePackage(PackageFormat::VST3, PackagePlatform::Win64,
                                            {fileNode("A.txt", std::string(version) + " a"),
                                             fileNode("B.txt", std::string(version) + " b")})));
        if (grouped)
            e.beginGroup();
        const bool ok = e.installPackage(bytes, destination);
        // The old files are kept until the group is finished, so with a group the list of files
        // left behind is complete only after this call.
        if (grouped)
            e.finishGroup(true);
        return ok;
    };
    for (const bool grouped : {false, true})
    {
        SCOPED_TRACE(grouped ? "in a group" : "alone");
        keeping.keepOld = true;
        GKInstallEngine kept(keeping);
        ASSERT_TRUE(update(kept, grouped ? "second" : "first", grouped));
        EXPECT_EQ(readText(destination + "/A.txt"), grouped ? "second a" : "first a");
        ASSERT_EQ(kept.getLeftBehind().size(), 2u);
        for (const auto& path : kept.getLeftBehind())
            EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
        // The message names the first path and counts the rest: two paths give "1 other". The test
        // does not fix which of the two comes first.
        EXPECT_EQ(kept.describeLeftBehind(), "the old file \"" + kept.getLeftBehind().front() +
                                                 "\" and 1 other could not be removed (device or resource "
                                                 "busy); the next installation removes them");

        // The next installation clears them and leaves nothing behind.
        keeping.keepOld = false;
        GKInstallEngine next(keeping);
        ASSERT_TRUE(update(next, "third", false));
        EXPECT_TRUE(next.getLeftBehind().empty());
        for (const auto& entry : fs::directory_iterator(destination))
            EXPECT_EQ(entry.path().filename().string().find(".zezi-"), std::string::npos) << entry.path();
    }
}

TEST(LinuxPlatform, HiddenNamesAreReadBackExactly)
{
    TempFolder folder;
    GKLinuxPlatform platform;
    // A file name on common Linux file systems is limited to 255 bytes. With 250 characters, a
    // dot, the ten of .zezi-new- and eight letters would make 269; cut to 200 they make 219. The
    // place read back is therefore the shortened one.
    const std::string longName(250, 'n');
    for (const std::string& leaf : {std::string("Rerazozed ZEZI.so"), std::string(".hidden"), longName})
    {
        const std::string path = folder / leaf;
        writeBytes(path, bytesOf("x"));
        for (const bool old : {false, true})
        {
            const std::string made =
                old ? platform.setAside(path) : platform.writeFileBeside(path, toData("y"));
            ASSERT_FALSE(made.empty()) << leaf;
            std::string place;
            // Starts as the opposite of the expected answer, so the check below passes only if the
            // parser sets it.
            bool setAside = !old;
            EXPECT_TRUE(
                GKLinuxPlatform::parseHiddenName(fs::path(made).filename().string(), place, setAside));
            EXPECT_EQ(place, leaf.substr(0, 200));
            EXPECT_EQ(setAside, old);
        }
    }
    std::string place;
    bool setAside = false;
    // The last name has nothing between the leading dot and .zezi-new-, so it names no place; the
    // one before it has a newline after an otherwise complete form.
    for (const char* name : {"", ".", ".a.zezi-new-", ".a.zezi-new-abcdefgh\n", "..zezi-new-abcdefgh"})
        EXPECT_FALSE(GKLinuxPlatform::parseHiddenName(name, place, setAside)) << name;
}
