/*
 * Reads a regular file into a string under a size bound, turns failures into messages for the
 * user, and cuts text into lines. The loaders call readOrExplain, which wraps read with the
 * default bound, and their parsers then walk the result of splitLines. The lines are views into
 * the text they were cut from, so that text must outlive them.
 */
#include "tuning/TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuning
{

namespace
{

// Closes the descriptor on every way out.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

TextFile::Status TextFile::read(const std::string& path, std::string& contents, std::size_t maxBytes)
{
    // Cleared at the start and again on failure, so the caller never sees a partial read.
    contents.clear();
    if (path.empty())
        return Status::cannotOpen;

    // Non-blocking, so that opening a pipe never waits for a writer; the type check follows.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return Status::cannotOpen;
    struct stat info
    {
    };
    // The check is made on the open descriptor rather than the path, so it describes the very file
    // that is read below.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Status::cannotOpen;

    char buffer[16384];
    for (;;)
    {
        const ssize_t got = ::read(file.fd, buffer, sizeof(buffer));
        if (got < 0)
        {
            // A signal interrupted the call before any data arrived, so the read is simply
            // repeated.
            if (errno == EINTR)
                continue;
            contents.clear();
            return Status::cannotOpen;
        }
        if (got == 0)
            return Status::ok;
        // The size the file claims is not trusted: the bound applies to what is actually read.
        if (contents.size() + static_cast<std::size_t>(got) > maxBytes)
        {
            contents.clear();
            return Status::tooLarge;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
}

bool TextFile::readOrExplain(const std::string& path, std::string_view kindOfFile, std::string& contents,
                             std::string& error)
{
    switch (read(path, contents))
    {
    case Status::ok:
        return true;
    case Status::tooLarge:
        error = "The file is too large for " + std::string(kindOfFile) + ".";
        return false;
    case Status::cannotOpen:
        break;
    }
    error = "Error opening the file.";
    return false;
}

std::vector<std::string_view> TextFile::splitLines(std::string_view text)
{
    // Left in place, the mark would become part of the first line and hide a leading '!' or '['.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF counts as one break; otherwise an extra empty line would appear and the line
        // numbers in error messages would drift.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A final line without a line break is kept, while a closing break adds no empty line:
    // "a\nb\n" gives two lines.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace tuning
