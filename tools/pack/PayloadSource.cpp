/*
 * Turns files, folders and scripts on disk into nodes appended to a package, with contents held in
 * memory. addPath checks the archive name, adds its parent folders, then adds either one file or a
 * whole tree; addScript adds a single script under its bare file name. Names are checked with
 * forward slashes and stored with backslashes. Failures return false with a message in error, and
 * nodes appended before the failure stay in the package.
 */
#include "PayloadSource.h"

#include "GKFileHelpers.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
bool readWhole(const fs::path& path, std::vector<uint8_t>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Combines the node type bits with the nine permission bits, dropping set-user, set-group and
// sticky bits. A path that stat cannot read gets 0644.
uint32_t modeOf(const fs::path& path, uint32_t type)
{
    struct stat st;
    const uint32_t permissions = stat(path.c_str(), &st) == 0 ? uint32_t(st.st_mode & 0777) : 0644u;
    return type | permissions;
}

// The mapping stays unambiguous because isStorableName refuses names that already hold a
// backslash; otherwise "a\b" and "a/b" would be stored alike.
std::string toStoredName(const std::string& name)
{
    std::string stored = name;
    std::replace(stored.begin(), stored.end(), '/', '\\');
    return stored;
}

// Expects the stored form of the name, with backslashes, since that is what the nodes hold.
bool hasDirectory(const PackPackage& package, const std::string& name)
{
    return std::any_of(package.nodes.begin(), package.nodes.end(),
                       [&](const PackNode& node)
                       { return node.type == NodeType::Directory && node.name == name; });
}

bool addFile(PackPackage& package, const fs::path& path, const std::string& name, std::string& error)
{
    PackNode node;
    node.type = NodeType::File;
    node.name = toStoredName(name);
    node.attributes = modeOf(path, S_IFREG);
    if (!readWhole(path, node.data))
    {
        error = "cannot read " + path.string();
        return false;
    }
    // The block format stores no empty data, so the installer could never write such a file.
    if (node.data.empty())
    {
        error = "cannot store the empty file " + path.string();
        return false;
    }
    package.nodes.push_back(std::move(node));
    return true;
}

// The first node for a name wins. A parent level added with an empty path gets 0755 and keeps it,
// even if a real folder is added under the same name later.
void addDirectory(PackPackage& package, const fs::path& path, const std::string& name)
{
    const std::string stored = toStoredName(name);
    if (hasDirectory(package, stored))
        return;
    PackNode node;
    node.type = NodeType::Directory;
    node.name = stored;
    node.attributes = path.empty() ? (S_IFDIR | 0755u) : modeOf(path, S_IFDIR);
    package.nodes.push_back(std::move(node));
}
} // namespace

// The conversion to wide text serves only as a test that the name can be converted; its result is
// discarded. Colons are refused as well as backslashes, and a leading slash would make the name
// absolute.
bool PayloadSource::isStorableName(const std::string& name)
{
    std::wstring wide;
    return !name.empty() && name.front() != '/' && name.find_first_of("\\:") == std::string::npos &&
           gk::utf8ToWide(name, wide) == 0;
}

bool PayloadSource::addPath(PackPackage& package, const std::string& path, const std::string& archiveName,
                            std::string& error)
{
    std::string name = archiveName;
    // "data/" becomes "data", while "/" becomes empty and is refused by the check that follows.
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    if (!isStorableName(name))
    {
        error = "cannot store the name \"" + archiveName + "\"";
        return false;
    }
    // isStorableName looks at characters, not levels, so "a/../b" gets past it and has to be
    // stopped here.
    for (const fs::path& level : fs::path(name))
    {
        if (level == "." || level == ".." || level.empty())
        {
            error = "cannot store the name \"" + archiveName + "\"";
            return false;
        }
    }
    // Parent levels of the name become folders of their own, ahead of what they hold.
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        addDirectory(package, {}, name.substr(0, slash));

    std::error_code code;
    // With the error code overload a missing path does not throw; its status is neither file nor
    // folder and ends in the error below.
    const fs::file_status status = fs::status(path, code);
    if (fs::is_regular_file(status))
        return addFile(package, path, name, error);
    if (!fs::is_directory(status))
    {
        error = "not a file or folder: " + path;
        return false;
    }

    addDirectory(package, path, name);
    // Sorted for reproducible payloads; a folder always comes before its contents.
    std::set<fs::path> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, code))
        entries.insert(entry.path());
    if (code)
    {
        error = "cannot list " + path;
        return false;
    }
    // Paths compare level by level, so "a/x" sorts ahead of "a.txt" and right behind its folder
    // "a".
    for (const fs::path& entry : entries)
    {
        const std::string relative = fs::relative(entry, path).generic_string();
        if (!isStorableName(relative))
        {
            error = "cannot store the name \"" + entry.string() + "\"";
            return false;
        }
        const std::string entryName = name + "/" + relative;
        if (fs::is_directory(entry))
            addDirectory(package, entry, entryName);
        else if (fs::is_regular_file(entry))
        {
            if (!addFile(package, entry, entryName, error))
                return false;
        }
        else
        {
            error = "not a file or folder: " + entry.string();
            return false;
        }
    }
    return true;
}

// The directory part of the path is dropped, so "scripts/run.sh" is stored as "run.sh". An
// unstorable name, a failed read and an empty script share one error message, and none of them
// adds a node.
bool PayloadSource::addScript(PackPackage& package, NodeType type, const std::string& path,
                              std::string& error)
{
    PackNode node;
    node.type = type;
    node.name = fs::path(path).filename().string();
    node.attributes = modeOf(path, S_IFREG);
    if (!isStorableName(node.name) || !readWhole(path, node.data) || node.data.empty())
    {
        error = "cannot store the script " + path;
        return false;
    }
    package.nodes.push_back(std::move(node));
    return true;
}
