#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

namespace zezi::host
{
/** A failure the host reports to its user and exits on: a missing module, a bad file, an unknown parameter.
 */
class HostError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    /** The text in double quotes, as messages show names and paths. */
    static std::string quoted(const std::string& text)
    {
        std::string result;
        result.reserve(text.size() + 2);
        result += '"';
        result += text;
        result += '"';
        return result;
    }

    /** The system's words for an errno value, such as "No space left on device". */
    static std::string cause(int errnoValue) { return std::strerror(errnoValue); }
};
} // namespace zezi::host
