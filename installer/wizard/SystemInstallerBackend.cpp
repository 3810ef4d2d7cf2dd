#include "SystemInstallerBackend.h"

#include "GKData.h"
#include "GKInstallEngine.h"
#include "GKLinuxPlatform.h"
#include "GKPackageReader.h"
#include "GKThread.h"

BundleResult SystemInstallerBackend::readBundle(PackageList& list)
{
    return list.readBundle(gk::getInstallerPath());
}

bool SystemInstallerBackend::installPackage(const PackageInfo& package)
{
    if (package.size < 0 || package.offset < 0)
        return false;
    GKData bytes;
    if (!bytes.loadRange(gk::getInstallerPath(), uint64_t(package.size), uint64_t(package.offset)) ||
        !gk::validatePackage(bytes.getData(), bytes.getSize()))
        return false;
    GKLinuxPlatform platform;
    GKInstallEngine engine(platform);
    return engine.installPackage(bytes, package.destinationFolder);
}

std::string SystemInstallerBackend::getDefaultVst2Folder(int32_t platform)
{
    GKLinuxPlatform system;
    return system.getDestinationFolder(int(PackageFormat::VST2), platform, {});
}

bool SystemInstallerBackend::startWorker(std::function<void()> work)
{
    return GKThread::start(std::move(work));
}
