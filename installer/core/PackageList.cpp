/*
 * Finds the bundle in the installer file, checks its header and then walks the packages, which lie
 * back to back, validating each before its parsed description joins the list. The walk ends at the
 * first bad package; those before it stay listed, and failedOffset holds the start of the part
 * being read.
 */
#include "PackageList.h"

#include "GKBytes.h"
#include "GKData.h"
#include "GKPackageReader.h"

BundleResult PackageList::readBundle()
{
    return readBundle(gk::getInstallerPath());
}

BundleResult PackageList::readBundle(const std::string& installerPath)
{
    packages.clear();
    failedOffset = 0;
    endsEarly = false;
    uint64_t bundleOffset = 0;
    if (!gk::findBundleOffset(installerPath, bundleOffset))
        return BundleResult::NoFooter;

    failedOffset = bundleOffset;
    GKData header;
    if (!header.loadRange(installerPath, 16, bundleOffset))
    {
        endsEarly = true;
        return BundleResult::HeaderUnreadable;
    }
    if (!gk::hasTag(header.getData(), "gkbd"))
        return BundleResult::WrongTag;
    // Read as unsigned, so a negative count becomes a huge one and fails the limit below.
    const auto count = uint32_t(gk::readInt32BE(header.getData() + 8));
    if (count > kMaxPackages)
        return BundleResult::TooManyPackages;
    if (count == 0)
        return BundleResult::NoPackages;

    uint64_t position = bundleOffset + 16;
    for (uint32_t i = 0; i < count; ++i)
    {
        failedOffset = position;
        GKData head;
        if (!head.loadRange(installerPath, 52, position))
        {
            endsEarly = true;
            return BundleResult::BadPackage;
        }
        // The size counts from the package's first byte. Zero would keep the walk in place, and a
        // negative value would become huge in the casts below.
        const int64_t size = gk::readInt32BE(head.getData() + 32);
        if (size <= 0)
            return BundleResult::BadPackage;
        GKData package;
        if (!package.loadRange(installerPath, uint64_t(size), position))
        {
            endsEarly = true;
            return BundleResult::BadPackage;
        }
        if (!gk::validatePackage(package.getData(), package.getSize()))
            return BundleResult::BadPackage;

        PackageInfo info = gk::parsePackageHeader(package.getData(), package.getSize());
        info.offset = int64_t(position);
        info.size = size;
        packages.push_back(std::move(info));
        // With the bundle at byte 1000 the first package starts at 1016; if it is 500 bytes long,
        // the next starts at 1516.
        position += uint64_t(size);
    }
    failedOffset = 0;
    return BundleResult::Ok;
}
