/*
 * Trims and cuts tokens and turns them into numbers, accepting a token only when all of it is
 * consumed. The readers check the shape of the text themselves and leave the conversion to
 * std::from_chars, which does not depend on the locale. They write their result only on success,
 * so a caller's variable keeps its value after a refusal. isDecimal is separate from parseDecimal
 * so that a caller can tell malformed text from a number that is too large.
 */
#include "tuning/TextNumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tuning::text
{

namespace
{

bool isBlank(char c) noexcept
{
    // Plain comparisons work for negative char values too, which std::isspace would not accept
    // without a cast.
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

char lower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string_view trim(std::string_view s) noexcept
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view firstToken(std::string_view line) noexcept
{
    line = trim(line);
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return line.substr(0, end);
}

bool parseInteger(std::string_view token, long long& value) noexcept
{
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading '+'. The digit
    // test that follows refuses a second sign, as in "+-5".
    if (!token.empty() && (token.front() == '+' || token.front() == '-'))
    {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    if (token.empty() || !isDigit(token.front()))
        return false;
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), magnitude);
    if (error != std::errc{} || end != token.data() + token.size())
        return false;
    // The magnitude is held to the largest long long, so negating it cannot overflow. The most
    // negative long long, one further from zero, is therefore refused.
    constexpr unsigned long long limit = 9223372036854775807ull;
    if (magnitude > limit)
        return false;
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

bool isDecimal(std::string_view token) noexcept
{
    if (!token.empty() && (token.front() == '+' || token.front() == '-'))
        token.remove_prefix(1);
    std::size_t i = 0;
    int digits = 0;
    while (i < token.size() && isDigit(token[i]))
        ++i, ++digits;
    if (i < token.size() && token[i] == '.')
    {
        ++i;
        while (i < token.size() && isDigit(token[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the dot are counted together, so "5." and ".5" pass while "." alone
    // does not.
    if (digits == 0)
        return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E'))
    {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < token.size() && isDigit(token[i]))
            ++i, ++exponentDigits;
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        if (exponentDigits == 0)
            return false;
    }
    return i == token.size();
}

bool parseDecimal(std::string_view token, double& value) noexcept
{
    // The shape is checked first; from_chars would also take "inf", "nan" and more.
    if (!isDecimal(token))
        return false;
    bool negative = false;
    // front() is valid here because isDecimal requires at least one digit and so refuses an empty
    // token.
    if (token.front() == '+' || token.front() == '-')
    {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), magnitude);
    // "1e999" has the right form but fails here as out of range, so isDecimal is true for it while
    // parseDecimal is false.
    if (error != std::errc{} || end != token.data() + token.size() || !std::isfinite(magnitude))
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

bool parseDigits(std::string_view token, double& value) noexcept
{
    if (token.empty())
        return false;
    // from_chars alone would also take "1.5", "1e5" or "-2", so anything but digits is refused
    // beforehand.
    for (const char c : token)
        if (!isDigit(c))
            return false;
    double v = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (error != std::errc{} || end != token.data() + token.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

} // namespace tuning::text
