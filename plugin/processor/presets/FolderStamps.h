#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// What the folders of a walk looked like when it read them: each folder's identity and its modification
// and change times. A file added, removed or renamed in a folder (by anyone: the plug-in, a file manager,
// a copy) or a folder replaced, removed or made unreadable changes them, so a listing needs reading again
// only when they changed. A folder modified within `settleSeconds` of the walk's start is never taken as
// unchanged: a change made just after the walk read it could carry the same time (file systems keep it in
// steps of up to two seconds).
class FolderStamps
{
public:
    static constexpr double settleSeconds = 3.0;

    // Starts a record at this moment; folders are noted as the walk reaches them.
    void begin();
    // Notes a folder as it is when its entries are about to be read (fd open on it), or, without one, as
    // its path shows it (none there, or a folder that could not be opened).
    void note(const juce::File& folder, int fd = -1);
    // Never unchanged: a walk that ran out of time may show more at the next reading.
    void markIncomplete() noexcept { incomplete = true; }

    // True when every noted folder is still what it was: the walk's listing holds. False before begin.
    bool unchanged() const;

private:
    struct Stamp
    {
        std::string path;
        bool present = false;
        unsigned long long device = 0, inode = 0;
        long long modified = 0, changed = 0; // nanoseconds since 1970
    };

    static Stamp stampOf(const std::string& path, int fd);

    std::vector<Stamp> stamps;
    long long startedAt = 0;
    bool started = false, incomplete = false;
};
