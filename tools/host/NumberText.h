#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace zezi::host
{
/** A finite decimal number written as digits, a point, a sign and an exponent and nothing else
    ("0.5", "-3", "1e3"); nothing for any other text, such as "", "1.2.3", "e", "0x10" or "inf". */
inline std::optional<double> parseDecimal(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789.+-eE") != std::string::npos)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
        return std::nullopt;
    return value;
}

/** A whole number of decimal digits with an optional sign; nothing for any other text or an overflow. */
inline std::optional<long long> parseWhole(const std::string& text)
{
    const auto digits = text.find_first_not_of("+-") == 1 ? 1u : 0u;
    if (text.size() <= digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE)
        return std::nullopt;
    return value;
}
} // namespace zezi::host
