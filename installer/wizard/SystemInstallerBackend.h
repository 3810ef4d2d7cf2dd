#pragma once

#include "InstallerBackend.h"

// The backend of the real program: the payload of its own file, the Linux folders, detached threads.
class SystemInstallerBackend : public InstallerBackend
{
public:
    BundleResult readBundle(PackageList& list) override;
    std::string installPackage(const PackageInfo& package, std::string& notice) override;
    std::string getDefaultVst2Folder(int32_t platform) override;
    bool startWorker(std::function<void()> work) override;
};
