#pragma once

// A folder on a disk that runs out of room, through tests/support/FullDisk.c: linked into this test
// program, preloaded into the tools it runs. Files below the folder share `freeBytes`; a write past them is
// cut short, the next fails with "No space left on device". Only one folder is full at a time.
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

extern "C"
{
    void zeziFullDiskSet(const char* folder, long long freeBytes);
    void zeziFullDiskStutter(long long largestWrite, int interrupt);
    void zeziFullDiskClear(void);
    long long zeziFullDiskOffered(void);
    long long zeziFullDiskRefused(void);
}

namespace zezi::files
{
class FullDisk
{
public:
    // The folder fills up for this process until the object goes.
    FullDisk(const juce::File& folder, long long freeBytes)
    {
        zeziFullDiskSet(folder.getFullPathName().toRawUTF8(), freeBytes);
    }
    ~FullDisk() { zeziFullDiskClear(); }

    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // From now on each system call writing below the folder hands over at most `largestWrite` bytes (a
    // short count), and with `interrupt` every other one fails with EINTR before it writes anything.
    void stutter(long long largestWrite, bool interrupt)
    {
        zeziFullDiskStutter(largestWrite, interrupt ? 1 : 0);
    }

    // Bytes this process offered to files below the folder, and the writes cut short or refused.
    static long long bytesOffered() { return zeziFullDiskOffered(); }
    static long long writesRefused() { return zeziFullDiskRefused(); }

    // What runs a tool with the folder full: a launcher to put before its program and arguments.
    static std::vector<std::string> launcher(const juce::File& folder, long long freeBytes)
    {
        const char* preloaded = std::getenv("LD_PRELOAD");
        const std::string library = ZEZI_FULL_DISK_LIBRARY;
        return {"/usr/bin/env",
                "LD_PRELOAD=" +
                    (preloaded != nullptr && *preloaded != 0 ? std::string(preloaded) + ":" : "") + library,
                "ZEZI_FULL_DISK_FOLDER=" + folder.getFullPathName().toStdString(),
                "ZEZI_FULL_DISK_FREE=" + std::to_string(freeBytes)};
    }
};
} // namespace zezi::files
