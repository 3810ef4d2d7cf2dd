#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

class QMFileWriter;

namespace zezi::host
{
/** A file the host writes, whole or not at all: the plug-in's own writer puts it in place only once every
    byte reached the disk, so a failure leaves a file that was there as it was (a device or a pipe is
    written as it is). Every failure is thrown as a HostError that names the file and the system's cause
    ("Permission denied", "No space left on device"). */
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

    /** Flushes the data to the disk and puts the file in place. */
    void finish();

    /** Throws a HostError with the reason; what was written goes with this object. */
    [[noreturn]] void fail(const std::string& reason);

private:
    void throwIfFailed();

    std::string description;
    std::unique_ptr<QMFileWriter> writer;
};
} // namespace zezi::host
