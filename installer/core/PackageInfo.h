#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PackageFormat : int32_t
{
    GK = 0,
    AU = 1,
    AAX = 2,
    VST2 = 3,
    VST3 = 4,
    MR = 5,
    Documentation = 6,
    CustomData = 7,
};

enum class PackagePlatform : int32_t
{
    None = -1,
    MacOS = 0,
    Win = 1,
    Win64 = 2,
    Win32 = 3,
    VenueAAX = 4,
    // Our own code: modules built for Linux x86-64.
    Linux64 = 5,
};

enum class NodeType : int32_t
{
    Directory = 0,
    File = 1,
    PreInstallScript = 2,
    PostInstallScript = 3,
};

// One package of the bundle as the installer offers it. Codes read from a payload may lie outside
// the enumerators; they are kept as read.
struct PackageInfo
{
    std::string productName;
    std::string caption;
    int64_t size = 0;
    PackageFormat format = PackageFormat(-1);
    PackagePlatform platform = PackagePlatform::None;
    int64_t offset = 0;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t versionRevision = 0;
    int32_t versionFourth = 0;
    bool selected = false;
    std::string destinationFolder;
    bool failed = false;
    std::string failure; // why its installation failed, naming the file and the cause
    std::string notice;  // what an installation that succeeded left undone (an old file it kept aside)
};

using PackageInfos = std::vector<PackageInfo>;
