/*
 * Finds the bundle offset near the end of a program file, and checks and describes single packages
 * in memory. Validation and header parsing are separate: parsing checks neither tag nor digest, so
 * a caller that needs those guarantees must validate first. Both walk the nodes through
 * GKNodeWalker, one to prove the list well formed, the other to find a product name.
 */
#include "GKPackageReader.h"

#include "GKBytes.h"
#include "GKData.h"
#include "GKLinuxPlatform.h"
#include "GKMD5.h"
#include "GKNodeWalker.h"

#include <cstring>

namespace gk
{
namespace
{
constexpr uint64_t kWindowSize = 4096;
// Seven bytes less than the window, so neighbouring windows overlap by seven and an 8-byte footer
// across a boundary lies whole in one of them.
constexpr uint64_t kWindowStep = 4089;
constexpr uint64_t kSearchSpan = 1048576;
constexpr uint64_t kMinimumPackageSize = 97;
} // namespace

std::string getInstallerPath()
{
    return GKLinuxPlatform().getExecutablePath();
}

bool findBundleOffset(const std::string& path, uint64_t& bundleOffset)
{
    if (path.empty())
        return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    const bool sought = fseeko(f, 0, SEEK_END) == 0;
    const off_t end = sought ? ftello(f) : -1;
    std::fclose(f);
    if (end < 0)
        return false;

    // Unsigned arithmetic on purpose: a file shorter than the search span is never searched.
    const uint64_t fileLength = uint64_t(end);
    const uint64_t limit = fileLength - kSearchSpan;
    for (uint64_t start = fileLength - kWindowSize; start > limit; start -= kWindowStep)
    {
        GKData window;
        if (!window.loadRange(path, kWindowSize, start))
            return false;
        const uint8_t* bytes = window.getData();
        for (uint64_t i = 0; i + 8 <= kWindowSize; ++i)
        {
            if (hasTag(bytes + i, "gkft"))
            {
                // The cast to unsigned keeps an offset of 2 GiB or more from being sign-extended:
                // 0x80000000 gives 2147483648.
                bundleOffset = uint64_t(uint32_t(readInt32BE(bytes + i + 4)));
                return true;
            }
        }
    }
    return false;
}

bool validatePackage(const uint8_t* bytes, uint64_t size)
{
    if (bytes == nullptr || size < kMinimumPackageSize)
        return false;
    if (!hasTag(bytes, "gkpk"))
        return false;
    if (int64_t(readInt32BE(bytes + 32)) != int64_t(size))
        return false;

    GKMD5::Digest digest;
    // The digest covers the package from byte 20, past the tag and the stored digest itself in
    // bytes 4 to 19.
    if (!GKMD5::compute(bytes + 20, size_t(size - 20), digest) ||
        std::memcmp(digest.data(), bytes + 4, 16) != 0)
        return false;

    GKNodeWalker walker(bytes, size);
    if (!walker.hasArchive())
        return false;
    GKNode node;
    // Nodes are read only for their checks; hasFailed then tells a bad node from the end of the
    // list.
    while (walker.next(node))
    {
    }
    return !walker.hasFailed();
}

PackageInfo parsePackageHeader(const uint8_t* bytes, uint64_t size)
{
    PackageInfo info;
    if (bytes == nullptr || size < GKNodeWalker::kShortHeaderLength)
        return info;
    info.format = PackageFormat(readInt32BE(bytes + 24));
    info.platform = PackagePlatform(readInt32BE(bytes + 28));
    info.versionMajor = readInt32BE(bytes + 36);
    info.versionMinor = readInt32BE(bytes + 40);
    info.versionRevision = readInt32BE(bytes + 44);
    info.versionFourth = readInt32BE(bytes + 48);

    GKNodeWalker walker(bytes, size);
    GKNode node;
    while (walker.next(node))
    {
        const auto type = NodeType(node.type);
        if (type == NodeType::Directory || type == NodeType::File)
        {
            info.productName = productNameFromNode(node.name, type == NodeType::File);
            break;
        }
    }
    return info;
}

std::string productNameFromNode(const std::string& nodeName, bool isFile)
{
    // Without a full stop rfind gives npos and the whole name stays. A file named "Foo Manual.pdf"
    // becomes "Foo Manual" here and "Foo" below.
    std::string name = nodeName.substr(0, nodeName.rfind('.'));
    if (isFile)
    {
        for (const char* word : {" Manual", " Handbuch", " Anleitung"})
        {
            const auto at = name.find(word);
            if (at != std::string::npos)
                name.erase(at);
        }
    }
    return name;
}
} // namespace gk
