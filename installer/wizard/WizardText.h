#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Text and number rules of the wizard's pages.
namespace wizard
{
constexpr size_t kWrapColumns = 72;

// Puts line breaks into the text so that lines end at 72 columns where a blank allows it.
std::string wrapText(std::string text);

// Breaks a text into lines of at most columns characters, after the last blank or '/' that fits; a run
// without either is cut at columns. Blanks at a break are dropped.
std::vector<std::string> breakLines(const std::string& text, size_t columns);

// Empty when the line holds no link; else as many blanks as the link's column, then the link.
std::string extractLink(const std::string& line);

// Replaces every occurrence of what by by, searching again from the start after each replacement;
// by must not contain what (the text is returned unchanged then, and when what is empty).
std::string replaceAll(std::string text, const std::string& what, const std::string& by);

// The licence view's wheel: containers taller than 600 scroll by a smaller share per notch.
float scaleWheelDistance(float containerHeight, float distance);

// done of count packages, in whole percent (single precision, truncated); 0 without packages.
int32_t installPercent(int32_t done, int32_t count);
} // namespace wizard
