#pragma once

#include "PackageInfo.h"

#include <cstdint>
#include <string>

// Reading of the payload container appended to the installer's program file.
namespace gk
{
// Full path of the running installer; empty when it cannot be read.
std::string getInstallerPath();

// Searches the last MiB of the file, from its end, for the footer; true with the bundle offset.
bool findBundleOffset(const std::string& path, uint64_t& bundleOffset);

// Structure and digest of one package held whole in memory.
bool validatePackage(const uint8_t* bytes, uint64_t size);

// Format, platform, version and product name of a package (offset and size are the caller's).
PackageInfo parsePackageHeader(const uint8_t* bytes, uint64_t size);

// The name a node gives its product: the part before the last full stop and, for files, before
// " Manual", " Handbuch" or " Anleitung".
std::string productNameFromNode(const std::string& nodeName, bool isFile);
} // namespace gk
