#include "GKNodePath.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace gk
{
namespace
{
bool isInside(const fs::path& folder, const fs::path& path)
{
    auto f = folder.begin();
    auto p = path.begin();
    for (; f != folder.end(); ++f, ++p)
    {
        // A trailing empty element stands for a trailing separator of the folder.
        if (f->empty() && std::next(f) == folder.end())
            return true;
        if (p == path.end() || *f != *p)
            return false;
    }
    return true;
}
} // namespace

std::string toRelativePath(const std::string& storedName)
{
    if (storedName.empty() || storedName.front() == '\\' || storedName.front() == '/')
        return {};
    // Drive letters and alternate streams both need a colon; no name of ours has one.
    if (storedName.find(':') != std::string::npos)
        return {};

    std::string relative;
    size_t start = 0;
    while (start <= storedName.size())
    {
        const size_t stop = std::min(storedName.find_first_of("\\/", start), storedName.size());
        const std::string level = storedName.substr(start, stop - start);
        start = stop + 1;
        if (level.empty() || level == ".")
            continue;
        if (level == "..")
            return {};
        if (!relative.empty())
            relative += '/';
        relative += level;
    }
    return relative;
}

std::string resolveNodePath(const std::string& destination, const std::string& nodeName)
{
    const std::string relative = toRelativePath(nodeName);
    if (destination.empty() || relative.empty())
        return {};

    std::string path = destination;
    if (path.back() != '/')
        path += '/';
    path += relative;

    // Folders already on disk may be links; whatever they lead to must stay under the destination.
    std::error_code error;
    const fs::path root = fs::canonical(destination, error);
    if (error)
        return {};
    const fs::path parent = fs::weakly_canonical(fs::path(path).parent_path(), error);
    if (error || !isInside(root, parent))
        return {};
    return path;
}
} // namespace gk
