#pragma once

#include "PackageList.h"

#include <cstdint>
#include <functional>
#include <string>

// What the wizard's pages ask of the system: reading the bundle, installing one package, the default
// VST 2 folder and starting a worker. readBundle and installPackage run on a worker thread.
class InstallerBackend
{
public:
    virtual ~InstallerBackend() = default;

    virtual BundleResult readBundle(PackageList& list) = 0;

    // Reads the package from the installer file, checks it and installs it into its destination folder;
    // why it failed (the file and the cause), or empty when it was installed. What an installation that
    // succeeded left undone (an old file it could not remove) goes to notice.
    virtual std::string installPackage(const PackageInfo& package, std::string& notice) = 0;

    // The install engine's VST 2 folder for a platform code.
    virtual std::string getDefaultVst2Folder(int32_t platform) = 0;

    // Runs the work on a new thread that is never joined; false when none could be started.
    virtual bool startWorker(std::function<void()> work) = 0;
};
