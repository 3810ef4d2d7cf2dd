/*
 * Builds the whole listing in the constructor: the roots are queued, and each folder taken from
 * the front is read, sorted and has its sub-folders queued behind the rest. Device and inode pairs
 * keep a folder from being listed twice, and real paths detect links back into a root. The limits
 * on entries and time share the cut flag, which ends the loop, but only running out of time also
 * marks the stamps incomplete.
 */
#include "processor/presets/QMFolderWalk.h"

#include "processor/presets/QMFileNames.h"
#include "processor/presets/QMPresetName.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace
{
// Empty when the path cannot be resolved, for example because it does not exist.
std::string realPathOf(const juce::File& file)
{
    char resolved[PATH_MAX];
    if (::realpath(file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return resolved;
}

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// stat follows links, so a link to a folder counts as a folder and a dangling link does not.
bool isFolderAt(const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder's entry while the folder is read.
struct Listed
{
    std::string name;
    // The name as the preset lists compare it, for that order only.
    juce::String shown;
    bool isFolder, isLink;
};
} // namespace

QMFolderWalk::QMFolderWalk(const juce::Array<juce::File>& rootFolders, const juce::String& fileExtension,
                           Limits walkLimits, Order walkOrder)
    : extension(fileExtension.toStdString()), limits(walkLimits), order(walkOrder)
{
    deadline = now() + limits.maxMilliseconds;
    stamps.begin();
    // A root that is missing or no folder is never queued, so this is its only stamp; it lets a
    // later check notice the folder being created.
    for (const auto& root : rootFolders)
        if (root != juce::File())
            stamps.note(root);
    // All real paths must be known before the first folder is read, because a link in one root may
    // lead into another.
    for (const auto& root : rootFolders)
        if (auto path = root != juce::File() ? realPathOf(root) : std::string(); !path.empty())
            rootPaths.push_back(std::move(path));

    for (const auto& root : rootFolders)
    {
        // Every root gets a Folder, even an unset or repeated one, so that getRoot's indices match
        // the array passed in.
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
    if (path.empty())
        return false;
    // The character after the prefix must be a separator: root "/a/b" covers "/a/b/c" but not
    // "/a/bc". A root of "/" ends in its own separator.
    for (const auto& root : rootPaths)
        if (path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                             (root.back() == '/' || path[root.size()] == '/')))
            return true;
    return false;
}

void QMFolderWalk::readFolder(Folder& folder, int depth)
{
    if (now() > deadline)
    {
        cut = true;
        stamps.markIncomplete();
        return;
    }
    DIR* dir = ::opendir(folder.file.getFullPathName().toRawUTF8());
    if (dir == nullptr)
    {
        stamps.note(folder.file);
        return;
    }
    // Before its entries are read: a change while they are read shows as a change at the next look.
    stamps.note(folder.file, ::dirfd(dir));

    const auto before = [this](const Listed& a, const Listed& b)
    {
        // Names that compare equal as shown fall back to their bytes, so the order does not depend
        // on how the disk returns them.
        if (order == Order::presetNames)
            if (const int c = QMPresetName::compareForListing(a.shown, b.shown); c != 0)
                return c < 0;
        return a.name < b.name;
    };
    // Only the first `room` entries in the walk's order are kept: the list is cut back to them whenever it
    // holds twice as many, so that a huge folder costs time, never memory.
    const auto room = static_cast<std::size_t>(std::max(0, limits.maxEntries - entriesRead));
    const auto keepFirst = [&](std::vector<Listed>& list)
    {
        if (list.size() <= room)
            return;
        // This only partitions the first entries from the rest in linear time; the sort after
        // reading puts them in order. Setting cut also means that no further queued folder is
        // read.
        std::nth_element(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(room), list.end(), before);
        list.resize(room);
        cut = true;
    };

    std::vector<Listed> listed;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (now() > deadline)
        {
            // Entries gathered before the deadline are still sorted and listed below.
            cut = true;
            stamps.markIncomplete();
            break;
        }
        bool isFolder = entry->d_type == DT_DIR;
        const bool isLink = entry->d_type == DT_LNK;
        // Some file systems report no entry type, and a link's type says nothing of its target, so
        // both need a stat.
        if (isLink || entry->d_type == DT_UNKNOWN)
            isFolder = isFolderAt(QMFileNames::childOf(folder.file, name));
        if ((!isFolder && !QMFileNames::hasExtension(name, extension)) ||
            !QMFileNames::isAddressable(name, isFolder))
            continue;
        auto& item = listed.emplace_back(Listed{std::string(name), {}, isFolder, isLink});
        if (order == Order::presetNames)
            item.shown = QMFileNames::shownName(name);
        // With 10 places left the list is trimmed at 1044 entries. The fixed slack keeps a small
        // or zero room from causing a trim at nearly every entry.
        if (listed.size() >= 2 * room + 1024)
            keepFirst(listed);
    }
    ::closedir(dir);
    keepFirst(listed);
    std::sort(listed.begin(), listed.end(), before);

    for (const auto& item : listed)
    {
        const auto file = QMFileNames::childOf(folder.file, item.name);
        if (!item.isFolder)
        {
            folder.entries.push_back({file, nullptr});
            ++entriesRead;
            continue;
        }
        // A link into a tree being read would list its folder twice (or without end, when it leads up).
        if ((item.isLink && leadsIntoARoot(file)) || !markSeen(file))
            continue;
        // Growing the deque at its end leaves references to earlier folders valid, including the
        // one being filled here.
        auto& sub = folders.emplace_back();
        sub.file = file;
        folder.entries.push_back({file, &sub});
        ++entriesRead;
        // Roots have depth 0. With maxDepth 16 a folder at depth 16 is read, while its sub-folders
        // appear with no entries.
        if (depth + 1 <= limits.maxDepth)
            queue.push_back({&sub, depth + 1});
    }
}

// The recursion ends because each Folder is entered under a single parent, and its depth is
// bounded by the walk's maxDepth.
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
