#include "processor/state/QMFileWriter.h"

#include "processor/state/QMXmlReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace
{
// As many links as the system itself follows before it gives up on a path.
constexpr int maxLinks = 40;
// Room for the temporary name's own additions within the system's limit on one file name.
constexpr int maxNameInTemporary = 200;

juce::String reasonFor(int errnoValue)
{
    return juce::String(std::strerror(errnoValue));
}

juce::String temporaryName(const juce::String& fileName)
{
    static std::atomic<juce::uint32> counter{0};
    juce::Random random(juce::Time::getHighResolutionTicks() ^ (static_cast<juce::int64>(::getpid()) << 32) ^
                        counter.fetch_add(1));
    return "." + fileName.substring(0, maxNameInTemporary) + "." +
           juce::String::toHexString(random.nextInt64()).paddedLeft('0', 16) + ".tmp";
}
} // namespace

QMFileWriter::SystemCalls QMFileWriter::SystemCalls::standard() noexcept
{
    return {::write, ::fsync};
}

QMFileWriter::QMFileWriter(const juce::File& target, Options options, SystemCalls systemCalls)
    : calls(systemCalls)
{
    open(target, options);
}

QMFileWriter::~QMFileWriter()
{
    if (!finished)
        discard();
}

juce::String QMFileWriter::resolveLinks(const juce::String& path)
{
    auto current = path;
    for (int followed = 0; followed <= maxLinks; ++followed)
    {
        struct stat info
        {
        };
        if (::lstat(current.toRawUTF8(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char target[PATH_MAX];
        const auto size = ::readlink(current.toRawUTF8(), target, sizeof(target) - 1);
        if (size <= 0)
            return current;
        const auto linked = juce::String::fromUTF8(target, static_cast<int>(size));
        current = juce::File::isAbsolutePath(linked)
                      ? juce::File(linked).getFullPathName()
                      : juce::File(current).getParentDirectory().getChildFile(linked).getFullPathName();
    }
    return {};
}

void QMFileWriter::open(const juce::File& target, Options options)
{
    const auto path = target.getFullPathName();
    if (path.isEmpty())
    {
        fail("no file was named");
        return;
    }
    // Through a link, the file it leads to is replaced: a rename over the link would put a plain file there.
    destination = resolveLinks(path);
    if (destination.isEmpty())
    {
        failWithErrno(ELOOP);
        return;
    }

    struct stat info
    {
    };
    const bool exists = ::stat(destination.toRawUTF8(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
    {
        fail("it is a folder");
        return;
    }
    if (exists && !S_ISREG(info.st_mode))
    {
        if (!options.streamsInPlace)
        {
            fail("it is not a regular file");
            return;
        }
        do
            fd = ::open(destination.toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            failWithErrno(errno);
        return;
    }

    const juce::File file(destination);
    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory())
    {
        if (!options.createFolder)
        {
            fail("the folder does not exist");
            return;
        }
        if (const auto made = folder.createDirectory(); made.failed())
        {
            fail(made.getErrorMessage());
            return;
        }
    }

    while (fd < 0)
    {
        const auto candidate = folder.getChildFile(temporaryName(file.getFileName())).getFullPathName();
        // The system applies the user's file mask to a new file, as to any file the user makes.
        fd = ::open(candidate.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            temporary = candidate;
        else if (errno != EEXIST && errno != EINTR)
        {
            failWithErrno(errno);
            return;
        }
    }
    // A file replaced keeps who may read and write it.
    if (exists)
        ::fchmod(fd, info.st_mode & 07777);
}

bool QMFileWriter::fail(const juce::String& reason)
{
    if (status.wasOk())
        status = juce::Result::fail(reason);
    discard();
    return false;
}

bool QMFileWriter::failWithErrno(int errnoValue)
{
    return fail(reasonFor(errnoValue));
}

void QMFileWriter::discard() noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (temporary.isNotEmpty())
        ::unlink(temporary.toRawUTF8());
    temporary.clear();
}

bool QMFileWriter::write(const void* data, std::size_t size)
{
    if (status.failed() || finished)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const auto written = calls.write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failWithErrno(errno);
        // A write that makes no progress would never end: the disk has no room left.
        if (written == 0)
            return failWithErrno(ENOSPC);
        bytes += written;
        size -= static_cast<std::size_t>(written);
        position += written;
        length = juce::jmax(length, position);
    }
    return true;
}

bool QMFileWriter::rewind()
{
    if (status.failed() || finished || temporary.isEmpty())
        return false;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return failWithErrno(errno);
    position = 0;
    return true;
}

juce::Result QMFileWriter::finish()
{
    if (finished || status.failed())
    {
        finished = true;
        return status;
    }
    finished = true;

    int synced;
    do
        synced = calls.fsync(fd);
    while (synced != 0 && errno == EINTR);
    if (temporary.isEmpty())
    {
        // Devices and pipes cannot be synced; anything else that fails here is a real failure.
        if (synced != 0 && errno != EINVAL && errno != EROFS)
            failWithErrno(errno);
        else if (::close(std::exchange(fd, -1)) != 0 && errno != EINTR)
            failWithErrno(errno);
        return status;
    }
    // A full disk may show only here, when the data reaches it.
    if (synced != 0)
    {
        failWithErrno(errno);
        return status;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
    {
        failWithErrno(errno);
        return status;
    }
    if (info.st_size != length)
    {
        fail("only " + juce::String(static_cast<juce::int64>(info.st_size)) + " of " + juce::String(length) +
             " bytes reached the disk");
        return status;
    }
    if (::close(std::exchange(fd, -1)) != 0 && errno != EINTR)
    {
        failWithErrno(errno);
        return status;
    }
    if (::rename(temporary.toRawUTF8(), destination.toRawUTF8()) != 0)
    {
        failWithErrno(errno);
        return status;
    }
    temporary.clear();
    // The rename itself reaches the disk with its folder; the file is in place whatever this gives.
    const auto folder = juce::File(destination).getParentDirectory().getFullPathName();
    if (const int folderFd = ::open(folder.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderFd >= 0)
    {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return status;
}

juce::Result QMFileWriter::replace(const juce::File& target, const void* data, std::size_t size,
                                   Options options)
{
    QMFileWriter writer(target, options);
    writer.write(data, size);
    return writer.finish();
}

juce::Result QMFileWriter::replace(const juce::File& target, const juce::String& text, Options options)
{
    return replace(target, text.toRawUTF8(), text.getNumBytesAsUTF8(), options);
}

juce::Result QMFileWriter::writeXml(const juce::XmlElement& element, const juce::File& target,
                                    Options options)
{
    juce::MemoryOutputStream text;
    // UTF-8 declaration, no DTD; names that are not XML names are not written.
    QMXmlReader::wellFormedCopy(element)->writeTo(text, juce::XmlElement::TextFormat());
    return replace(target, text.getData(), text.getDataSize(), options);
}

juce::Result QMFileWriter::copy(const juce::File& source, const juce::File& target)
{
    // Never waits on a pipe put where a file was.
    int in;
    do
        in = ::open(source.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (in < 0 && errno == EINTR);
    if (in < 0)
        return juce::Result::fail(reasonFor(errno));
    QMFileWriter writer(target);
    char buffer[65536];
    for (;;)
    {
        const auto got = ::read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            const int error = errno;
            ::close(in);
            return juce::Result::fail(reasonFor(error));
        }
        if (got == 0 || !writer.write(buffer, static_cast<std::size_t>(got)))
            break;
    }
    ::close(in);
    return writer.finish();
}
