#pragma once

#include "PackageInfo.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GKData;
class GKPlatform;
struct GKNode;

// Puts one checked package onto the system: destination folder, then four passes over its nodes
// (pre-install scripts, directories, files, post-install scripts). Every failure is a false result.
//
// A package goes in whole or not at all: each file is first written completely beside its place, and
// only when every file of the package is written do they replace the old ones. A failure puts the old
// files back and removes what the package made, files and folders alike; only what scripts did stays.
// An installation stopped midway (killed) cannot do that: it leaves the hidden files it was working
// with, which the next installation of the package removes from the folders it puts files into.
class GKInstallEngine
{
public:
    explicit GKInstallEngine(GKPlatform& platform);
    virtual ~GKInstallEngine() = default;

    // The destination is the package's chosen folder, or empty for the system's folder for it.
    bool installPackage(const GKData& package, std::string destinationFolder);

    std::string getDestinationFolder(PackageFormat format, int kind, const std::string& productName) const;

    // One pass over all nodes; true when every node of the type was handled.
    bool unpackNodes(const GKData& package, NodeType type, const std::string& destinationFolder);

    bool createDirectoryPath(const std::string& path);

    // Runs a script file with the shell, working in the given folder; true when the shell ran.
    bool runScriptFile(const std::string& path, const std::string& workingFolder);
    // Removes a script file; true also when it is already gone.
    bool deleteScriptFile(const std::string& path);

    std::string getTempFolder() const;

    // Makes the packages installed until finishGroup one whole: a package that fails then also undoes
    // those installed before it in the group, and the old files they replaced are kept until the end.
    // finishGroup keeps the group's packages, or undoes them all.
    void beginGroup();
    void finishGroup(bool keep);

    // Why the last package failed, naming the path and the cause; empty after a success.
    const std::string& getFailure() const { return failure; }

    // The old entries that a kept installation (the last package, or the group) set aside and could not
    // remove at its end: hidden beside their places until the next installation into their folders.
    const std::vector<std::string>& getLeftBehind() const { return leftBehind; }
    // What the user is told of them; empty when there are none.
    std::string describeLeftBehind() const;

    // Nodes whose failures are ignored: the folder-icon file of another system and one preset of
    // another product that some bundles carry.
    static bool isExemptPath(const std::string& nodeName);

private:
    // What the package in progress changed, so that a failure can be undone.
    struct Journal
    {
        struct Staged
        {
            std::string target;
            std::string written; // the new file beside the target; empty: the target is only removed
            bool exempt = false;
        };
        struct Placed
        {
            std::string target;
            std::string oldEntry; // the old entry set aside, or empty when there was none
            bool isNew = false;   // a new file now stands at the target
        };
        std::vector<std::string> madeFolders;
        std::vector<std::pair<std::string, uint32_t>> changedFolders; // existing ones given a mode: old word
        std::vector<Staged> staged;
        std::vector<Placed> placed;
    };

    bool installInto(const GKData& package, const std::string& destinationFolder);
    // Removes what a stopped installation left in the folders the package puts files into.
    void clearLeftovers(const GKData& package, const std::string& destinationFolder);
    bool unpackFile(const GKNode& node, const std::string& path, bool exempt);
    bool unpackDirectory(const GKNode& node, const std::string& path, bool exempt);
    bool unpackScript(const GKNode& node, const std::string& path, const std::string& workingFolder,
                      bool exempt);
    bool makeFolder(const std::string& path);
    bool placeStagedFiles();
    void keepInstallation();
    void undoInstallation();
    // Records the first failure of a package; always false.
    bool fail(const std::string& what, const std::string& path, bool withCause = true);

    GKPlatform& platform;
    Journal journal;
    std::string failure;
    std::vector<std::string> leftBehind;
    std::string leftBehindCause; // why the first of them stayed
    bool grouped = false;
};
