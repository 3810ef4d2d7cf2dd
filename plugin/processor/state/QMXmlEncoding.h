#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bytes of a state or preset as UTF-8 text, ending at the first zero character as the framework's
// reader ends it. A UTF-8 byte-order mark is dropped, and UTF-16 with its mark (little or big endian), as
// some editors save a hand-edited preset, is converted; bytes without a mark are taken as they are.
class QMXmlEncoding
{
public:
    // A strict reading refuses UTF-16 that holds an unpaired surrogate or ends in half a character; a
    // lenient one (for host chunks, which are read as far as they are readable) puts U+FFFD for the
    // first and drops the second.
    enum class Reading
    {
        strict,
        lenient
    };

    static std::optional<std::string> toUtf8(std::string_view bytes, Reading reading);
};
