#include "processor/presets/QMFolderWalk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace
{
juce::String realPathOf(const juce::File& file)
{
    char resolved[PATH_MAX];
    if (::realpath(file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8(resolved);
}

// A name from a listing as it stands: getChildFile would read a leading "~" as the home folder.
juce::File childOf(const juce::File& folder, const juce::String& name)
{
    const auto parent = folder.getFullPathName();
    return juce::File(parent.endsWithChar('/') ? parent + name : parent + "/" + name);
}

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

QMFolderWalk::QMFolderWalk(const juce::Array<juce::File>& rootFolders, const juce::String& fileExtension,
                           Limits walkLimits)
    : extension(fileExtension), limits(walkLimits)
{
    deadline = now() + limits.maxMilliseconds;
    for (const auto& root : rootFolders)
        if (const auto path = root != juce::File() ? realPathOf(root) : juce::String(); path.isNotEmpty())
            rootPaths.add(path);

    for (const auto& root : rootFolders)
    {
        auto& folder = folders.emplace_back();
        folder.file = root;
        roots.push_back(&folder);
        if (root != juce::File() && markSeen(root))
            queue.push_back({&folder, 0});
    }
    while (!queue.empty() && !cut)
    {
        const auto next = queue.front();
        queue.pop_front();
        readFolder(*next.folder, next.depth);
    }
    cut = cut || !queue.empty();
}

bool QMFolderWalk::markSeen(const juce::File& folder)
{
    struct stat info
    {
    };
    if (::stat(folder.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return seen
        .insert({static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)})
        .second;
}

bool QMFolderWalk::leadsIntoARoot(const juce::File& link) const
{
    const auto path = realPathOf(link);
    for (const auto& root : rootPaths)
        if (path == root || path.startsWith(root.endsWithChar('/') ? root : root + "/"))
            return true;
    return false;
}

void QMFolderWalk::readFolder(Folder& folder, int depth)
{
    if (now() > deadline)
    {
        cut = true;
        return;
    }
    DIR* dir = ::opendir(folder.file.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return;

    struct Listed
    {
        juce::String name;
        bool isFolder, isLink;
    };
    std::vector<Listed> listed;
    while (const dirent* entry = ::readdir(dir))
    {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (entriesRead >= limits.maxEntries || now() > deadline)
        {
            cut = true;
            break;
        }
        ++entriesRead;
        bool isFolder = entry->d_type == DT_DIR;
        const bool isLink = entry->d_type == DT_LNK;
        if (isLink || entry->d_type == DT_UNKNOWN)
        {
            struct stat info
            {
            };
            const auto path = childOf(folder.file, juce::String::fromUTF8(name));
            isFolder = ::stat(path.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        listed.push_back({juce::String::fromUTF8(name), isFolder, isLink});
    }
    ::closedir(dir);

    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.name.compare(b.name) < 0; });
    for (const auto& item : listed)
    {
        const auto file = childOf(folder.file, item.name);
        if (!item.isFolder)
        {
            if (file.hasFileExtension(extension))
                folder.entries.push_back({file, nullptr});
            continue;
        }
        // A link into a tree being read would list its folder twice (or without end, when it leads up).
        if ((item.isLink && leadsIntoARoot(file)) || !markSeen(file))
            continue;
        auto& sub = folders.emplace_back();
        sub.file = file;
        folder.entries.push_back({file, &sub});
        if (depth + 1 <= limits.maxDepth)
            queue.push_back({&sub, depth + 1});
    }
}

void QMFolderWalk::collectFiles(const Folder& folder, juce::Array<juce::File>& files)
{
    for (const auto& entry : folder.entries)
    {
        if (entry.folder != nullptr)
            collectFiles(*entry.folder, files);
        else
            files.add(entry.file);
    }
}
