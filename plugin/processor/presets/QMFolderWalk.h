#pragma once

#include "processor/presets/FolderStamps.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Reads the folder trees that the file menus list (presets of every family, tunings), bounded so that no
// tree can hold up its caller: each real folder is read once however many links lead to it, a link that
// leads into one of the trees being read is left out (the folder shows where it really is), and the walk
// stops at a depth, a number of entries and a time. Folders are read breadth first over all roots at once,
// so what a bound leaves out lies deepest, and every root gets its share. A folder with more entries than
// the bound leaves keeps the first of them in the order its list shows, whatever order the disk gives.
// Names are kept as the disk holds them (QMFileNames); a name JUCE would read as another path is left out.
class QMFolderWalk
{
public:
    struct Limits
    {
        // Folders deeper than this are listed but not read.
        int maxDepth = 16;
        // Entries kept in all, files with the extension and folders, over every root.
        int maxEntries = 20000;
        double maxMilliseconds = 1000.0;
    };

    // How a folder's entries are ordered: by their file names (case counts), or as the preset lists show
    // them (QMPresetName::compareForListing of the names without their extensions).
    enum class Order
    {
        fileNames,
        presetNames
    };

    struct Folder;

    // A listed file (folder == nullptr) or sub-folder.
    struct Entry
    {
        juce::File file;
        const Folder* folder = nullptr;
    };

    struct Folder
    {
        juce::File file;
        // Files with the extension and sub-folders, in the walk's order.
        std::vector<Entry> entries;
    };

    // Roots that are no folder, or a folder an earlier root reached already, read as empty.
    QMFolderWalk(const juce::Array<juce::File>& roots, const juce::String& fileExtension, Limits limits,
                 Order order = Order::fileNames);
    QMFolderWalk(const QMFolderWalk&) = delete;
    QMFolderWalk& operator=(const QMFolderWalk&) = delete;

    int getNumRoots() const noexcept { return static_cast<int>(roots.size()); }
    const Folder& getRoot(int index) const { return *roots[static_cast<size_t>(index)]; }

    // True when a bound left entries out.
    bool wasCut() const noexcept { return cut; }
    // The entries kept, files and folders.
    int getNumEntriesRead() const noexcept { return entriesRead; }
    // The roots and every folder read, as they were when read: whether a later walk would list the same.
    const FolderStamps& getStamps() const noexcept { return stamps; }

    // The files below a folder, depth first, each folder's entries in their order.
    static void collectFiles(const Folder& folder, juce::Array<juce::File>& files);

private:
    void readFolder(Folder& folder, int depth);

    std::string extension;
    Limits limits;
    Order order;
    double deadline = 0.0;
    int entriesRead = 0;
    bool cut = false;
    FolderStamps stamps;

    // Stable addresses: entries point at the folders.
    std::deque<Folder> folders;
    std::vector<Folder*> roots;
    // The roots' real paths, without links.
    std::vector<std::string> rootPaths;
    // Device and inode of every folder listed so far.
    std::set<std::pair<unsigned long long, unsigned long long>> seen;
    // False when the folder is none or was listed already.
    bool markSeen(const juce::File& folder);
    bool leadsIntoARoot(const juce::File& link) const;

    struct Pending
    {
        Folder* folder;
        int depth;
    };
    std::deque<Pending> queue;
};
