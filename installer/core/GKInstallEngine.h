#pragma once

#include "PackageInfo.h"

#include <cstdint>
#include <string>

class GKData;
class GKPlatform;
struct GKNode;

// Puts one checked package onto the system: destination folder, then four passes over its nodes
// (pre-install scripts, directories, files, post-install scripts). Every failure is a false result.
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

    // Nodes whose failures are ignored: the folder-icon file of another system and one preset of
    // another product that some bundles carry.
    static bool isExemptPath(const std::string& nodeName);

private:
    bool installInto(const GKData& package, const std::string& destinationFolder);
    bool unpackFile(const GKNode& node, const std::string& path, bool exempt);
    bool unpackDirectory(const GKNode& node, const std::string& path, bool exempt);
    bool unpackScript(const GKNode& node, const std::string& path, const std::string& workingFolder,
                      bool exempt);

    GKPlatform& platform;
};
