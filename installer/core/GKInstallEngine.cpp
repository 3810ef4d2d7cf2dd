#include "GKInstallEngine.h"

#include "GKBytes.h"
#include "GKData.h"
#include "GKFileHelpers.h"
#include "GKLZCodec.h"
#include "GKNodePath.h"
#include "GKNodeWalker.h"
#include "GKPackageReader.h"
#include "GKPlatform.h"

namespace
{
constexpr const char* kFolderIconName = "Icon\r";
constexpr const char* kForeignPresetPath = "Ruzodudov\\Presets\\Bank A\\Init.qmp";

bool isUtf8(const std::string& text)
{
    std::wstring wide;
    return gk::utf8ToWide(text, wide) == 0;
}

std::string leafName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

bool decodeBlock(const GKNode& node, GKData& data)
{
    GKData block;
    if (node.blockSize == 0 || !block.resize(node.blockSize, false))
        return false;
    std::copy(node.block, node.block + node.blockSize, block.getData());
    return GKLZCodec().decode(&block, &data);
}
} // namespace

GKInstallEngine::GKInstallEngine(GKPlatform& platform) : platform(platform)
{
}

bool GKInstallEngine::isExemptPath(const std::string& nodeName)
{
    return nodeName.find(kFolderIconName) != std::string::npos ||
           nodeName.find(kForeignPresetPath) != std::string::npos;
}

std::string GKInstallEngine::getDestinationFolder(PackageFormat format, int kind,
                                                  const std::string& productName) const
{
    return platform.getDestinationFolder(int(format), kind, productName);
}

std::string GKInstallEngine::getTempFolder() const
{
    return platform.getTempFolder();
}

bool GKInstallEngine::installPackage(const GKData& package, std::string destinationFolder)
{
    const uint8_t* bytes = package.getData();
    GKNodeWalker walker(bytes, package.getSize());
    if (!walker.hasArchive())
        return false;
    const auto format = PackageFormat(gk::readInt32BE(bytes + 24));
    const int platformKind = gk::readInt32BE(bytes + 28);

    // The install name comes from the first file; folders and scripts do not name the product here.
    std::string installName;
    GKNode node;
    while (walker.next(node))
    {
        if (NodeType(node.type) == NodeType::File)
        {
            installName = gk::productNameFromNode(node.name, true);
            break;
        }
    }

    if (destinationFolder.empty())
    {
        const bool aaxForBoth = format == PackageFormat::AAX && platformKind == int(PackagePlatform::Win);
        destinationFolder = getDestinationFolder(
            format, aaxForBoth ? int(PackagePlatform::Win32) : platformKind, installName);
    }
    if (!installInto(package, destinationFolder))
        return false;
    if (format != PackageFormat::AAX)
        return true;
    // AAX modules go into the 64-bit folder as well, whatever their platform.
    return installInto(package, getDestinationFolder(format, int(PackagePlatform::Win64), installName));
}

bool GKInstallEngine::installInto(const GKData& package, const std::string& destinationFolder)
{
    // An empty folder would put everything at the root of the file system.
    if (destinationFolder.empty() || !createDirectoryPath(destinationFolder))
        return false;
    for (const NodeType type :
         {NodeType::PreInstallScript, NodeType::Directory, NodeType::File, NodeType::PostInstallScript})
    {
        if (!unpackNodes(package, type, destinationFolder))
            return false;
    }
    return true;
}

bool GKInstallEngine::createDirectoryPath(const std::string& path)
{
    if (path.empty() || !isUtf8(path))
        return false;
    if (platform.isDirectory(path))
        return true;
    // Make every missing level from the top; failures show in the final test.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string level = path.substr(0, slash);
        if (!platform.entryExists(level))
            platform.makeDirectory(level);
    }
    platform.makeDirectory(path);
    return platform.isDirectory(path);
}

bool GKInstallEngine::unpackNodes(const GKData& package, NodeType type, const std::string& destinationFolder)
{
    GKNodeWalker walker(package.getData(), package.getSize());
    if (!walker.hasArchive())
        return false;
    GKNode node;
    while (walker.next(node))
    {
        if (NodeType(node.type) != type)
            continue;
        const bool exempt = isExemptPath(node.name);
        // A name that could reach outside the destination fails the package, exempt or not.
        const std::string path = gk::resolveNodePath(destinationFolder, node.name);
        if (path.empty() || !isUtf8(path))
            return false;
        bool handled = false;
        switch (type)
        {
        case NodeType::Directory:
            handled = unpackDirectory(node, path, exempt);
            break;
        case NodeType::File:
            handled = unpackFile(node, path, exempt);
            break;
        case NodeType::PreInstallScript:
        case NodeType::PostInstallScript:
            handled = unpackScript(node, path, destinationFolder, exempt);
            break;
        }
        if (!handled)
            return false;
    }
    return !walker.hasFailed();
}

bool GKInstallEngine::unpackDirectory(const GKNode& node, const std::string& path, bool exempt)
{
    if (!platform.entryExists(path) && !platform.makeDirectory(path))
        return false;
    return platform.setAttributes(path, node.attributes) || exempt;
}

bool GKInstallEngine::unpackFile(const GKNode& node, const std::string& path, bool exempt)
{
    GKData data;
    const bool decoded = decodeBlock(node, data);
    if (!decoded && !exempt)
        return false;
    // An old entry that cannot be replaced, or a file that cannot be written whole, fails the package.
    if (platform.entryExists(path) && !platform.deleteEntry(path) && !exempt)
        return false;
    if (decoded && !platform.writeNewFile(path, data) && !exempt)
        return false;
    return platform.setAttributes(path, node.attributes) || exempt;
}

bool GKInstallEngine::unpackScript(const GKNode& node, const std::string& path,
                                   const std::string& workingFolder, bool exempt)
{
    GKData data;
    const bool decoded = decodeBlock(node, data);
    if (!decoded && !exempt)
        return false;

    // Scripts are written only into a fresh folder of their own that no other user can enter.
    const std::string folder = platform.makePrivateFolder();
    if (folder.empty())
        return false;
    const std::string script = folder + "/" + leafName(path);
    bool ok = !decoded || platform.writeNewFile(script, data) || exempt;
    ok = ok && (platform.setAttributes(script, node.attributes) || exempt);
    ok = ok && runScriptFile(script, workingFolder);
    // Whatever happened, nothing is left behind in the private folder.
    ok = deleteScriptFile(script) && ok;
    platform.deleteEntry(folder);
    return ok;
}

bool GKInstallEngine::runScriptFile(const std::string& path, const std::string& workingFolder)
{
    return platform.runScript(path, workingFolder);
}

bool GKInstallEngine::deleteScriptFile(const std::string& path)
{
    return !platform.entryExists(path) || platform.deleteEntry(path);
}
