#pragma once

#include "PackageInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One entry of a package as it goes into the payload.
struct PackNode
{
    NodeType type = NodeType::File;
    uint32_t attributes = 0;
    std::string name; // folders separated by backslashes
    std::vector<uint8_t> data;
};

struct PackPackage
{
    PackageFormat format = PackageFormat::CustomData;
    PackagePlatform platform = PackagePlatform::None;
    std::array<int32_t, 4> version{1, 0, 0, 0};
    int32_t headerVersion = 1; // 2 and above write the 68-byte header with its length at 64
    std::vector<PackNode> nodes;
};

// Builds the payload container: packages with their compressed nodes and digests, the bundle and
// the footer behind an executable.
class PayloadWriter
{
public:
    static constexpr uint64_t kMinimumInstallerSize = 1048576;

    void addPackage(PackPackage package) { packages.push_back(std::move(package)); }
    const std::vector<PackPackage>& getPackages() const { return packages; }

    // One package: header, digest, archive and nodes.
    static bool buildPackage(const PackPackage& package, std::vector<uint8_t>& out, std::string& error);

    // The executable, zero padding up to the size the footer search needs, the bundle and the footer.
    bool buildInstaller(const std::vector<uint8_t>& executable, std::vector<uint8_t>& out,
                        std::string& error) const;

    bool writeInstaller(const std::string& executablePath, const std::string& outputPath,
                        std::string& error) const;

private:
    std::vector<PackPackage> packages;
};
