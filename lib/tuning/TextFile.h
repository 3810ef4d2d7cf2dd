#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tuning
{

// Whole-file reads for tuning files, which are small: only regular files, never more than a bound, so a
// device, a pipe or a huge file can neither hang nor exhaust the reader.
class TextFile
{
public:
    static constexpr std::size_t defaultMaxBytes = 1u << 20;

    enum class Status
    {
        ok,
        cannotOpen, // missing, unreadable, or not a regular file
        tooLarge,
    };

    static Status read(const std::string& path, std::string& contents,
                       std::size_t maxBytes = defaultMaxBytes);

    // read() for a file loader: true with the text, or false with the message its user sees, the
    // too-large one naming the kind of file ("a scale").
    static bool readOrExplain(const std::string& path, std::string_view kindOfFile, std::string& contents,
                              std::string& error);

    // Lines split at LF, CR LF or a lone CR; a leading UTF-8 byte-order mark is dropped.
    static std::vector<std::string_view> splitLines(std::string_view text);
};

} // namespace tuning
