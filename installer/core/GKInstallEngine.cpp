/*
 * Installs a package by walking its nodes once for each node type and noting in one journal what
 * it changes. installPackage() picks the folder and calls installInto(), which runs the passes
 * through unpackNodes(). The file pass first writes new files beside their targets, and
 * placeStagedFiles() swaps them in at its end. The journal is then used up by keepInstallation(),
 * which deletes the old entries, or by undoInstallation(), which puts them back. Between
 * beginGroup() and finishGroup() the journal carries on from one package to the next, so those
 * calls must come in pairs around the packages.
 */
#include "GKInstallEngine.h"

#include "GKBytes.h"
#include "GKData.h"
#include "GKFileHelpers.h"
#include "GKLZCodec.h"
#include "GKNodePath.h"
#include "GKNodeWalker.h"
#include "GKPackageReader.h"
#include "GKPlatform.h"

#include <algorithm>
#include <set>

namespace
{
// The carriage return belongs to the file name on macOS; without it the name would match any path
// that contains "Icon".
constexpr const char* kFolderIconName = "Icon\r";
constexpr const char* kForeignPresetPath = "Ruzodudov\\Presets\\Bank A\\Init.qmp";

// The conversion is strict, so its result code alone tells whether the text is well formed; the
// wide text is thrown away.
bool isUtf8(const std::string& text)
{
    std::wstring wide;
    return gk::utf8ToWide(text, wide) == 0;
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole text comes back:
// "a/b.sh" and "b.sh" both give "b.sh".
std::string leafName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// Copies the node's bytes into a GKData because the codec takes its input in that form. A node
// with an empty block counts as not decodable, so an empty file fails its package unless its name
// is exempt.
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

// Looks for the names anywhere in the raw node name, before resolveNodePath() has worked on it,
// which is why the preset path is written with backslashes.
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

// The old journal is dropped here without being undone, so a group that is still open must be
// finished first.
void GKInstallEngine::beginGroup()
{
    journal = Journal();
    leftBehind.clear();
    grouped = true;
}

// A package that failed inside the group has already undone and emptied the journal, so this acts
// only on what was installed after that failure.
void GKInstallEngine::finishGroup(bool keep)
{
    if (keep)
        keepInstallation();
    else
        undoInstallation();
    grouped = false;
}

bool GKInstallEngine::installPackage(const GKData& package, std::string destinationFolder)
{
    // In a group the journal must survive from one package to the next, since it is what a later
    // failure undoes; only the failure text starts afresh each time.
    if (!grouped)
    {
        journal = Journal();
        leftBehind.clear();
    }
    failure.clear();
    const uint8_t* bytes = package.getData();
    GKNodeWalker walker(bytes, package.getSize());
    if (!walker.hasArchive())
    {
        fail("the package is damaged", "", false);
        undoInstallation();
        return false;
    }
    // These offsets are not compared with the size here, so the reads must stay behind the
    // hasArchive() test.
    const auto format = PackageFormat(gk::readInt32BE(bytes + 24));
    const int platformKind = gk::readInt32BE(bytes + 28);

    // The install name comes from the first file; folders and scripts do not name the product here.
    std::string installName;
    GKNode node;
    // Stops at the first file node. A package without files leaves the name empty, and the
    // platform is then asked for a folder with no product name.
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
        // An AAX package marked Win serves both widths: the first round goes to the Win32 folder
        // here and the second, below, to the Win64 one. A folder chosen by the caller replaces
        // only the first.
        const bool aaxForBoth = format == PackageFormat::AAX && platformKind == int(PackagePlatform::Win);
        destinationFolder = getDestinationFolder(
            format, aaxForBoth ? int(PackagePlatform::Win32) : platformKind, installName);
    }
    // AAX modules go into the 64-bit folder as well, whatever their platform.
    const bool ok =
        installInto(package, destinationFolder) &&
        (format != PackageFormat::AAX ||
         installInto(package, getDestinationFolder(format, int(PackagePlatform::Win64), installName)));
    // Both rounds of an AAX package write to the same journal, so a failure in the second also
    // takes back the first. In a group it takes back the earlier packages as well.
    if (!ok)
        undoInstallation();
    else if (!grouped)
        keepInstallation();
    return ok;
}

bool GKInstallEngine::installInto(const GKData& package, const std::string& destinationFolder)
{
    // An empty folder would put everything at the root of the file system.
    if (destinationFolder.empty())
        return fail("this system has no folder for this package", "", false);
    if (!createDirectoryPath(destinationFolder))
        return failure.empty() ? fail("cannot make the folder", destinationFolder) : false;
    // Must come before the file pass: on Linux it can put back an old entry that a stopped run had
    // moved aside, and only then can that entry be set aside properly again.
    clearLeftovers(package, destinationFolder);
    // The order matters: folders must stand before files are written into them, and the file pass
    // ends with the files in place, so post-install scripts already see the new ones.
    for (const NodeType type :
         {NodeType::PreInstallScript, NodeType::Directory, NodeType::File, NodeType::PostInstallScript})
    {
        if (!unpackNodes(package, type, destinationFolder))
            return false;
    }
    return true;
}

void GKInstallEngine::clearLeftovers(const GKData& package, const std::string& destinationFolder)
{
    // Only the folders this package puts files into; names that fail their checks fail the file pass.
    std::set<std::string> folders;
    GKNodeWalker walker(package.getData(), package.getSize());
    GKNode node;
    while (walker.next(node))
    {
        if (NodeType(node.type) != NodeType::File)
            continue;
        const std::string path = gk::resolveNodePath(destinationFolder, node.name);
        const size_t slash = path.rfind('/');
        // A rejected name resolves to an empty path, which has no slash and is skipped. The test
        // for slash > 0 leaves out files directly under the root: "/opt/x/a.so" adds "/opt/x",
        // while "/a.so" adds nothing.
        if (slash != std::string::npos && slash > 0)
            folders.insert(path.substr(0, slash));
    }
    // What this run set aside for its group stays until the group is done.
    std::set<std::string> inUse;
    for (const Journal::Placed& placed : journal.placed)
    {
        if (!placed.oldEntry.empty())
            inUse.insert(placed.oldEntry);
    }
    for (const Journal::Staged& staged : journal.staged)
    {
        if (!staged.written.empty())
            inUse.insert(staged.written);
    }
    for (const std::string& folder : folders)
    {
        // Runs before the directory pass, so a folder the package has yet to make may be missing
        // here.
        if (platform.isDirectory(folder))
            platform.clearLeftovers(folder, inUse);
    }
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
        // For "/a/b/c" the levels are "/a" and "/a/b", and the full path is made after the loop.
        // The search starts at index 1 so that the root slash does not give an empty level.
        const std::string level = path.substr(0, slash);
        if (!platform.entryExists(level))
            makeFolder(level);
    }
    makeFolder(path);
    return platform.isDirectory(path);
}

// Only folders really made here enter the journal, so undoing never removes one that was there
// before. Parents are noted ahead of their children, which lets undoInstallation() go backwards.
bool GKInstallEngine::makeFolder(const std::string& path)
{
    if (!platform.makeDirectory(path))
        return false;
    journal.madeFolders.push_back(path);
    return true;
}

bool GKInstallEngine::unpackNodes(const GKData& package, NodeType type, const std::string& destinationFolder)
{
    GKNodeWalker walker(package.getData(), package.getSize());
    if (!walker.hasArchive())
        return fail("the package is damaged", "", false);
    GKNode node;
    while (walker.next(node))
    {
        if (NodeType(node.type) != type)
            continue;
        const bool exempt = isExemptPath(node.name);
        // A name that could reach outside the destination fails the package, exempt or not.
        const std::string path = gk::resolveNodePath(destinationFolder, node.name);
        if (path.empty() || !isUtf8(path))
            return fail("the package names a path outside its folder:", node.name, false);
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
    // next() also ends the loop when the walk breaks off, so damage shows only here. In the file
    // pass this comes before anything is placed, so the files at the targets are still untouched.
    if (walker.hasFailed())
        return fail("the package is damaged", "", false);
    // Only once every file of the pass is written do they take their places.
    return type != NodeType::File || placeStagedFiles();
}

// An existing entry has its old attribute word noted before the change; a folder made here needs
// none, since undoing removes it. The exemption forgives only a mode that cannot be set, not a
// folder that cannot be made. On Linux one level is made at a time, so a parent's node must come
// before its children's.
bool GKInstallEngine::unpackDirectory(const GKNode& node, const std::string& path, bool exempt)
{
    uint32_t oldAttributes = 0;
    if (platform.getAttributes(path, oldAttributes))
        journal.changedFolders.emplace_back(path, oldAttributes);
    else if (!makeFolder(path))
        return fail("cannot make the folder", path);
    return platform.setAttributes(path, node.attributes) || exempt || fail("cannot set the mode of", path);
}

bool GKInstallEngine::unpackFile(const GKNode& node, const std::string& path, bool exempt)
{
    GKData data;
    const bool decoded = decodeBlock(node, data);
    if (!decoded && !exempt)
        return fail("the package is damaged at", path, false);
    // A folder is never removed to make room for a file.
    if (platform.isDirectory(path))
        return exempt || fail("a folder stands where this file goes:", path, false);
    Journal::Staged staged{path, std::string(), exempt};
    if (decoded)
    {
        staged.written = platform.writeFileBeside(path, data);
        if (staged.written.empty())
            return exempt || fail("cannot write", path);
        // Noted before the mode is set, so that a failure there still lets undoInstallation()
        // delete the file just written.
        journal.staged.push_back(staged);
        // The mode goes onto the new file before it takes its place.
        if (!platform.setAttributes(staged.written, node.attributes) && !exempt)
            return fail("cannot set the mode of", path);
        return true;
    }
    // An exempt file that does not decode only removes the old one.
    journal.staged.push_back(staged);
    return true;
}

bool GKInstallEngine::placeStagedFiles()
{
    std::vector<Journal::Staged> staged;
    // Taking the list leaves the journal's own empty, as it must be after a success. On a failure
    // the entries from the current one on go back, so undoing can delete their files: a stop at
    // index 2 of 5 returns entries 2, 3 and 4.
    staged.swap(journal.staged);
    for (size_t i = 0; i < staged.size(); ++i)
    {
        const Journal::Staged& file = staged[i];
        // A target can come up twice, for instance when both AAX rounds or two packages of a group
        // share a folder. The second time only the newer file is moved in; setting that target
        // aside again would treat our own file as the old one.
        auto known = std::find_if(journal.placed.begin(), journal.placed.end(),
                                  [&file](const Journal::Placed& p) { return p.target == file.target; });
        // The first time a target is replaced its old entry is kept aside until the package is done.
        if (known == journal.placed.end())
        {
            Journal::Placed placed{file.target, std::string(), false};
            if (platform.entryExists(file.target))
            {
                placed.oldEntry = platform.setAside(file.target);
                if (placed.oldEntry.empty() && !file.exempt)
                {
                    journal.staged.assign(staged.begin() + std::ptrdiff_t(i), staged.end());
                    return fail("cannot replace", file.target);
                }
            }
            // Noted before the rename, so that an old entry already set aside can be restored if
            // the rename fails. push_back may move the elements, so the iterator is taken anew.
            journal.placed.push_back(placed);
            known = journal.placed.end() - 1;
        }
        bool ok = true;
        // setAside() may leave the old entry standing at the target as a second link. A rename
        // replaces it, but an entry that is only to be removed needs its own delete.
        if (!file.written.empty())
            ok = platform.renameEntry(file.written, file.target);
        else if (platform.entryExists(file.target))
            ok = platform.deleteEntry(file.target);
        if (!ok && !file.exempt)
        {
            journal.staged.assign(staged.begin() + std::ptrdiff_t(i), staged.end());
            return fail("cannot put in place", file.target);
        }
        if (!ok)
            platform.deleteEntry(file.written);
        // undoInstallation() uses this to tell a new file, which must go, from an old entry that
        // still stands at the target.
        known->isNew = ok && !file.written.empty();
    }
    return true;
}

void GKInstallEngine::keepInstallation()
{
    for (const Journal::Placed& placed : journal.placed)
    {
        // One that stays is hidden, and the next installation into its folder removes it; the user is told.
        if (placed.oldEntry.empty() || platform.deleteEntry(placed.oldEntry))
            continue;
        // Read at once, before another platform call can replace the last error.
        const std::string cause = platform.describeLastError();
        if (!platform.entryExists(placed.oldEntry))
            continue;
        if (leftBehind.empty())
            leftBehindCause = cause;
        leftBehind.push_back(placed.oldEntry);
    }
    // From here on the installation can no longer be undone.
    journal = Journal();
}

// Single failures do not stop the work, so as much as possible is restored. Files go first because
// the folders made for them can be deleted only when empty.
void GKInstallEngine::undoInstallation()
{
    for (const Journal::Staged& file : journal.staged)
    {
        if (!file.written.empty())
            platform.deleteEntry(file.written);
    }
    for (auto it = journal.placed.rbegin(); it != journal.placed.rend(); ++it)
    {
        if (it->oldEntry.empty())
        {
            if (it->isNew)
                platform.deleteEntry(it->target);
        }
        else if (!it->isNew && platform.entryExists(it->target))
        {
            // Kept as a second link and never replaced: the old entry still stands in its place.
            platform.deleteEntry(it->oldEntry);
        }
        else
        {
            // The old entry takes its place back over the new file in one step.
            platform.renameEntry(it->oldEntry, it->target);
        }
    }
    // Going backwards makes the oldest note win when a folder was noted twice: with 0700 noted
    // first and 0755 second, 0755 is set and then 0700, the mode it had at the start.
    for (auto it = journal.changedFolders.rbegin(); it != journal.changedFolders.rend(); ++it)
        platform.setAttributes(it->first, it->second);
    // Folders go last, deepest first; one that something else filled meanwhile stays.
    for (auto it = journal.madeFolders.rbegin(); it != journal.madeFolders.rend(); ++it)
        platform.deleteEntry(*it);
    journal = Journal();
}

// Names only the first entry and counts the rest: three entries give "and 2 others" and "them", a
// single one gives no count and "it".
std::string GKInstallEngine::describeLeftBehind() const
{
    if (leftBehind.empty())
        return {};
    const size_t more = leftBehind.size() - 1;
    return "the old file \"" + leftBehind.front() + "\"" +
           (more > 0 ? " and " + std::to_string(more) + (more == 1 ? " other" : " others") : std::string()) +
           " could not be removed" +
           (leftBehindCause.empty() ? std::string() : " (" + leftBehindCause + ")") +
           "; the next installation removes " + (more > 0 ? "them" : "it");
}

// Keeps the first message, since later failures tend to follow from it. The constant false result
// lets callers write "|| fail(...)". withCause is false where the platform's last error would not
// explain the failure.
bool GKInstallEngine::fail(const std::string& what, const std::string& path, bool withCause)
{
    if (!failure.empty())
        return false;
    failure = what;
    if (!path.empty())
        failure += " \"" + path + "\"";
    const std::string cause = withCause ? platform.describeLastError() : std::string();
    if (!cause.empty())
        failure += ": " + cause;
    return false;
}

bool GKInstallEngine::unpackScript(const GKNode& node, const std::string& path,
                                   const std::string& workingFolder, bool exempt)
{
    GKData data;
    const bool decoded = decodeBlock(node, data);
    if (!decoded && !exempt)
        return fail("the package is damaged at", path, false);

    // Scripts are written only into a fresh folder of their own that no other user can enter.
    const std::string folder = platform.makePrivateFolder();
    if (folder.empty())
        return fail("cannot make a private folder for the script", leafName(path));
    const std::string script = folder + "/" + leafName(path);
    // Each step runs only while ok holds, but the removal further down is the left operand of its
    // &&, so it runs after a failure too.
    bool ok =
        !decoded || platform.writeNewFile(script, data) || exempt || fail("cannot write the script", script);
    ok = ok && (platform.setAttributes(script, node.attributes) || exempt ||
                fail("cannot set the mode of the script", script));
    ok = ok && (runScriptFile(script, workingFolder) || fail("cannot run the script", leafName(path), false));
    // Whatever happened, nothing is left behind in the private folder.
    ok = (deleteScriptFile(script) || fail("cannot remove the script", script)) && ok;
    // Comes after the script's removal because a folder must be empty to be deleted; its own
    // failure does not fail the package.
    platform.deleteEntry(folder);
    return ok;
}

// On Linux the script's exit status is dropped, so a script that ends with an error does not fail
// the package.
bool GKInstallEngine::runScriptFile(const std::string& path, const std::string& workingFolder)
{
    return platform.runScript(path, workingFolder);
}

bool GKInstallEngine::deleteScriptFile(const std::string& path)
{
    return !platform.entryExists(path) || platform.deleteEntry(path);
}
