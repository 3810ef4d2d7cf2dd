/*
 * Takes a stat snapshot of each folder a walk reads and later repeats the stat by path to tell
 * whether anything moved. begin must come first: it drops the old stamps and sets the start time
 * that unchanged measures against.
 */
#include "processor/presets/FolderStamps.h"

#include <sys/stat.h>
#include <time.h>

namespace
{
long long nanoseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}
} // namespace

void FolderStamps::begin()
{
    stamps.clear();
    incomplete = false;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    startedAt = nanoseconds(now);
    started = true;
}

FolderStamps::Stamp FolderStamps::stampOf(const std::string& path, int fd)
{
    Stamp stamp;
    stamp.path = path;
    struct stat info
    {
    };
    // An open descriptor describes the very folder being read, even if its path now leads
    // elsewhere. On failure the zeroed stamp matches only while the path still fails.
    if ((fd >= 0 ? ::fstat(fd, &info) : ::stat(path.c_str(), &info)) != 0)
        return stamp;
    stamp.present = true;
    stamp.device = static_cast<unsigned long long>(info.st_dev);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    stamp.modified = nanoseconds(info.st_mtim);
    stamp.changed = nanoseconds(info.st_ctim);
    return stamp;
}

void FolderStamps::note(const juce::File& folder, int fd)
{
    stamps.push_back(stampOf(folder.getFullPathName().toStdString(), fd));
}

bool FolderStamps::unchanged() const
{
    if (!started || incomplete)
        return false;
    // For a walk started at 100 s the limit is 97 s, so a folder modified at 98 s always gives
    // false.
    const auto settledBefore = startedAt - static_cast<long long>(settleSeconds * 1.0e9);
    for (const auto& stamp : stamps)
    {
        if (stamp.present && stamp.modified > settledBefore)
            return false;
        const auto now = stampOf(stamp.path, -1);
        if (now.present != stamp.present || now.device != stamp.device || now.inode != stamp.inode ||
            now.modified != stamp.modified || now.changed != stamp.changed)
            return false;
    }
    return true;
}
