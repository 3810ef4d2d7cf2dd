#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>

namespace zezi::host
{
/** A file the host writes: made anew (or a device or pipe written as it is), written, flushed to the disk
    and closed, with every failure thrown as a HostError that names the file and the system's cause
    ("Permission denied", "No space left on device"). A regular file that is not finished is removed. */
class OutputFile
{
public:
    /** `what` names the kind of file in messages, such as "state file"; empty for none. */
    OutputFile(const juce::File& file, const std::string& what);
    ~OutputFile();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* bytes, std::size_t size);

    /** Goes back to the start, to write over what was written; false for a pipe or a device. */
    bool rewind();

    /** Flushes the data to the disk and closes the file. */
    void finish();

    /** Removes what was written and throws a HostError with the reason. */
    [[noreturn]] void fail(const std::string& reason);
    [[noreturn]] void failWithErrno(int errnoValue);

private:
    void discard() noexcept;

    std::string name, description;
    std::FILE* stream = nullptr;
    bool removable = false; // a regular file this writer made or truncated
};
} // namespace zezi::host
