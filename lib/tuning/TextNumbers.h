#pragma once

#include <string_view>

// Strict readers for the numbers of tuning files: a token must be a number from its first character to its
// last, and what they return is always finite.
namespace tuning::text
{

std::string_view trim(std::string_view s) noexcept;

// The first run of non-blank characters (blanks are spaces and tabs).
std::string_view firstToken(std::string_view line) noexcept;

// [+-]digits, within the range of long long.
bool parseInteger(std::string_view token, long long& value) noexcept;

// [+-] then digits with at most one '.', at least one digit, and optionally an exponent
// [eE][+-]digits. No "inf", "nan" or hexadecimal forms.
bool parseDecimal(std::string_view token, double& value) noexcept;

// Whether the token has parseDecimal's form, whatever its size: a number beyond every double has it too.
bool isDecimal(std::string_view token) noexcept;

// Unsigned digits only, read as a double (ratio terms may exceed every integer type).
bool parseDigits(std::string_view token, double& value) noexcept;

// ASCII case-insensitive equality.
bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept;

} // namespace tuning::text
