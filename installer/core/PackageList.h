#pragma once

#include "PackageInfo.h"

#include <string>

enum class BundleResult : int32_t
{
    Ok = 0,
    NoFooter = 1,
    NoPackages = 2,
    HeaderUnreadable = 3,
    WrongTag = 4,
    TooManyPackages = 5,
    BadPackage = 6,
};

// The packages of the installer's bundle, in file order.
class PackageList
{
public:
    static constexpr uint32_t kMaxPackages = 2048;

    virtual ~PackageList() = default;

    // Reads and checks every package of the bundle in the running installer's own file.
    BundleResult readBundle();
    // The same for the installer file at the given path.
    BundleResult readBundle(const std::string& installerPath);

    PackageInfos packages;
    // When the result is not Ok: the byte offset of the part that failed (the bundle header, or the
    // package after the last one in the list) and whether the file ends before that part does.
    uint64_t failedOffset = 0;
    bool endsEarly = false;
};
