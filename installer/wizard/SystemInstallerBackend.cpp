/*
 * Connects the wizard to the install engine, the Linux platform and the running installer's own
 * file. No state is kept between calls: each installation and each folder query makes its own
 * platform object.
 */
#include "SystemInstallerBackend.h"

#include "GKInstallEngine.h"
#include "GKLinuxPlatform.h"
#include "GKPackageReader.h"
#include "GKThread.h"
#include "PackageInstall.h"

BundleResult SystemInstallerBackend::readBundle(PackageList& list)
{
    return list.readBundle(gk::getInstallerPath());
}

std::string SystemInstallerBackend::installPackage(const PackageInfo& package, std::string& notice)
{
    GKLinuxPlatform platform;
    GKInstallEngine engine(platform);
    const std::string reason = installPackageFromFile(engine, platform, gk::getInstallerPath(), package);
    // Must follow the installation on the same engine, which is where the leftovers are known.
    // notice is overwritten whether or not the package failed.
    notice = engine.describeLeftBehind();
    return reason;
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
