#pragma once

#include "GKData.h"
#include "GKLinuxPlatform.h"
#include "PayloadWriter.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace installer_test
{
// A fresh folder per test under ZEZI_TEST_TMP (or the system's temporary folder), removed afterwards.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return root; }
    std::string operator/(const std::string& name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};

GKData toData(const std::vector<uint8_t>& bytes);
GKData toData(const std::string& text);
std::vector<uint8_t> bytesOf(const std::string& text);
std::string readText(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Every entry below a folder, hidden ones included: relative path -> kind, mode and contents (or link
// target). Two equal snapshots mean the tree is byte for byte as it was, with nothing added.
std::map<std::string, std::string> snapshotTree(const std::string& root);

PackNode fileNode(const std::string& name, const std::string& contents, uint32_t attributes = 0x80);
PackNode dirNode(const std::string& name, uint32_t attributes = 0x10);
PackNode scriptNode(NodeType type, const std::string& name, const std::string& contents);
PackPackage makePackage(PackageFormat format, PackagePlatform platform, std::vector<PackNode> nodes);

// The bytes of one package as the packer writes it.
std::vector<uint8_t> packageBytes(const PackPackage& package);

// Rewrites a changed package's size field and digest, as anyone who alters a payload can.
void reseal(std::vector<uint8_t>& package);

// Writes an installer file: a small stand-in program image followed by the payload.
std::string writeInstaller(const TempFolder& folder, const std::vector<PackPackage>& packages,
                           const std::string& name = "installer");

// The Linux platform with a controlled environment that records the scripts it runs.
class RecordingPlatform : public GKLinuxPlatform
{
public:
    struct ScriptRun
    {
        std::string path;
        std::string workingFolder;
        std::string contents;
    };

    std::map<std::string, std::string> environment;
    std::vector<ScriptRun> scripts;
    bool shellAvailable = true;
    // Destination folders by format and platform kind; others come from the Linux table.
    std::map<std::pair<int, int>, std::string> destinations;

    std::string getEnvironment(const std::string& name) const override;
    std::string getDestinationFolder(int format, int kind, const std::string& productName) const override;
    bool runScript(const std::string& scriptPath, const std::string& workingFolder) override;

    mutable std::vector<std::pair<int, int>> destinationRequests; // format, kind
};
} // namespace installer_test
