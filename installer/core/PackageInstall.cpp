/*
 * Loads one package's byte range from the installer file into memory, validates it and only then
 * hands it to the engine, whose own failure text is passed through as the reason.
 */
#include "PackageInstall.h"

#include "GKData.h"
#include "GKInstallEngine.h"
#include "GKLinuxPlatform.h"
#include "GKPackageReader.h"

std::string installPackageFromFile(GKInstallEngine& engine, const GKLinuxPlatform& platform,
                                   const std::string& installerPath, const PackageInfo& package)
{
    GKData bytes;
    std::string reason;
    // Negative values are caught before the casts to uint64_t, which would turn -1 into a huge
    // size or offset.
    if (package.size < 0 || package.offset < 0 ||
        !bytes.loadRange(installerPath, uint64_t(package.size), uint64_t(package.offset)) ||
        !gk::validatePackage(bytes.getData(), bytes.getSize()))
        reason = "the installer file is damaged: package at byte " + std::to_string(package.offset) +
                 " no longer matches its checksum";
    else if (!engine.installPackage(bytes, package.destinationFolder))
        reason = engine.getFailure();
    // The hint is added only to a failure where neither a chosen folder nor a home folder exists.
    if (!reason.empty() && package.destinationFolder.empty() && platform.getHomeFolder().empty())
        reason += " (HOME is not set to an absolute folder)";
    return reason;
}
