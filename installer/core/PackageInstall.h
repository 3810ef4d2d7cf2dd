#pragma once

#include "PackageInfo.h"

#include <string>

class GKInstallEngine;
class GKLinuxPlatform;

// Installs one package of the installer file with the engine: reads it, checks it against its digest
// again (the file may have changed since it was read at the start) and installs it into its folder.
// Returns why it failed, naming the file and the cause, or empty when it was installed.
std::string installPackageFromFile(GKInstallEngine& engine, const GKLinuxPlatform& platform,
                                   const std::string& installerPath, const PackageInfo& package);
