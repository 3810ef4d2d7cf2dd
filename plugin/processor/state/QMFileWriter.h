#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <sys/types.h>

// What a QMFileWriter may do besides writing the file (outside the class, so it can be a default argument).
struct QMFileWriterOptions
{
    // Makes the target's folder and its parents when they are missing.
    bool createFolder = false;
    // Writes a device or a pipe in place (a tool's output); without it such a target is refused.
    bool streamsInPlace = false;
};

// Writes a file whole or not at all, even on a full disk. The bytes go to a temporary file beside the
// target, every one of them counted (a short write or an interrupted call carries on), the file is flushed
// to the disk and its size checked, and only then does one rename put it in the target's place. Until then,
// and after any failure, the target stays exactly as it was and the temporary file goes. A target that is a
// link is written through it: the file the link leads to is replaced and the link stays a link. A device
// or a pipe is written as it is where the caller allows it, and refused otherwise.
//
// Failures carry the system's own words ("No space left on device", "Permission denied").
class QMFileWriter
{
public:
    // The calls that move the bytes to the disk; tests replace them to make them fail.
    struct SystemCalls
    {
        ssize_t (*write)(int fd, const void* data, std::size_t size);
        int (*fsync)(int fd);

        static SystemCalls standard() noexcept;
    };

    using Options = QMFileWriterOptions;

    explicit QMFileWriter(const juce::File& target, Options options = {},
                          SystemCalls calls = SystemCalls::standard());
    // A file that was not finished is removed; the target stays as it was.
    ~QMFileWriter();

    // False once anything failed; later writes then do nothing.
    bool write(const void* data, std::size_t size);
    // Goes back to the start, to write over what was written; false for a device or a pipe.
    bool rewind();
    // Puts the written file in the target's place, or gives the first failure.
    juce::Result finish();

    // The first failure so far.
    const juce::Result& getStatus() const noexcept { return status; }

    // The whole of a text (as UTF-8) or of a block of bytes as the target's new content.
    static juce::Result replace(const juce::File& target, const void* data, std::size_t size,
                                Options options = {});
    static juce::Result replace(const juce::File& target, const juce::String& text, Options options = {});
    // The element's well-formed copy as a UTF-8 document without a DTD.
    static juce::Result writeXml(const juce::XmlElement& element, const juce::File& target,
                                 Options options = {});
    // A copy of the source's bytes, made whole or not at all.
    static juce::Result copy(const juce::File& source, const juce::File& target);

    // The path a target that may be a link (or a chain of them) leads to; the target itself when it is none.
    static juce::String resolveLinks(const juce::String& path);

private:
    void open(const juce::File& target, Options options);
    bool fail(const juce::String& reason);
    bool failWithErrno(int errnoValue);
    void discard() noexcept;

    SystemCalls calls;
    juce::Result status = juce::Result::ok();
    juce::String destination, temporary; // temporary stays empty for a device or a pipe
    int fd = -1;
    bool finished = false;
    juce::int64 position = 0, length = 0;

    JUCE_DECLARE_NON_COPYABLE(QMFileWriter)
};
