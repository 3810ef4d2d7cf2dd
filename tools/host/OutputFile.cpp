#include "OutputFile.h"

#include "HostError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zezi::host
{
OutputFile::OutputFile(const juce::File& file, const std::string& what)
    : name(file.getFullPathName().toStdString()),
      description((what.empty() ? std::string() : what + " ") + HostError::quoted(name))
{
    if (!file.getParentDirectory().isDirectory())
        fail("the folder does not exist");
    if (file.isDirectory())
        fail("it is a folder");

    // A device or a pipe is written as it is and never removed; a regular file is made anew.
    struct stat before
    {
    };
    const bool regular = ::stat(name.c_str(), &before) != 0 || S_ISREG(before.st_mode);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        failWithErrno(errno);
    removable = regular;
    stream = ::fdopen(fd, "wb");
    if (stream == nullptr)
    {
        const int error = errno;
        ::close(fd);
        failWithErrno(error);
    }
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::discard() noexcept
{
    if (stream != nullptr)
        std::fclose(stream);
    stream = nullptr;
    if (removable)
        ::unlink(name.c_str());
    removable = false;
}

void OutputFile::fail(const std::string& reason)
{
    discard();
    throw HostError("cannot write " + description + ": " + reason);
}

void OutputFile::failWithErrno(int errnoValue)
{
    fail(HostError::cause(errnoValue));
}

void OutputFile::write(const void* bytes, std::size_t size)
{
    jassert(stream != nullptr);
    if (size > 0 && std::fwrite(bytes, 1, size, stream) != size)
        failWithErrno(errno);
}

bool OutputFile::rewind()
{
    return std::fseek(stream, 0, SEEK_SET) == 0;
}

void OutputFile::finish()
{
    if (std::fflush(stream) != 0)
        failWithErrno(errno);
    // A full disk may show only when the data reaches it; pipes and devices cannot be synced.
    if (::fsync(::fileno(stream)) != 0 && errno != EINVAL && errno != EROFS)
        failWithErrno(errno);
    const int closed = std::fclose(stream);
    stream = nullptr;
    if (closed != 0)
        failWithErrno(errno);
    removable = false;
}
} // namespace zezi::host
