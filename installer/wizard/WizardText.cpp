/*
 * Pure helpers for the wizard's texts, links, scrolling and percentages; they share no state, and
 * odd input yields a plain result such as an empty list, an unchanged text or 0.
 */
#include "WizardText.h"

#include <algorithm>
#include <cmath>

namespace wizard
{
std::string wrapText(std::string text)
{
    size_t pos = 0;
    const size_t length = text.size();
    while (pos < length)
    {
        const size_t window = std::min(kWrapColumns, length - pos);
        const std::string_view w(text.data() + pos, window);
        const size_t lf = w.rfind('\n');
        if (lf != std::string_view::npos)
        {
            // Text up to the last line break in the window already fits, so measuring restarts
            // right behind that break.
            pos += lf + 1;
            continue;
        }
        const size_t blank = w.rfind(' ');
        if (blank != std::string_view::npos && pos + kWrapColumns < length)
        {
            // A blank is overwritten, not inserted before, so the text keeps its size and length
            // stays valid. The condition above leaves a tail of at most 72 characters unbroken.
            text[pos + blank] = '\n';
            pos += blank + 1;
            continue;
        }
        // Nothing to break here: either this was the tail and the loop ends, or a word fills the
        // window and is stepped over uncut.
        pos += kWrapColumns + 1;
    }
    return text;
}

std::vector<std::string> breakLines(const std::string& text, size_t columns)
{
    std::vector<std::string> lines;
    if (columns == 0)
        return lines;
    size_t pos = 0;
    for (;;)
    {
        pos = text.find_first_not_of(' ', pos);
        if (pos == std::string::npos)
            return lines;
        if (text.size() - pos <= columns)
        {
            lines.push_back(text.substr(pos));
            return lines;
        }
        // The longest line that fits: up to a blank (which may stand just past it) or through a slash.
        const size_t blank = text.find_last_of(' ', pos + columns);
        const size_t slash = text.find_last_of('/', pos + columns - 1);
        size_t end = 0;
        if (blank != std::string::npos && blank > pos)
            end = blank;
        if (slash != std::string::npos && slash >= pos)
            end = std::max(end, slash + 1);
        // A break found above lies past pos, so 0 can only mean none was found. Cutting at
        // columns, which is at least 1 here, guarantees progress.
        if (end == 0)
            end = pos + columns;
        const std::string line = text.substr(pos, end - pos);
        // For "aaa bbb" and 3 columns, end is 3 and the line "aaa"; the next round skips the blank
        // and adds "bbb".
        lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        pos = end;
    }
}

std::string extractLink(const std::string& line)
{
    size_t start = line.find("http://");
    if (start == std::string::npos)
        start = line.find("https://");
    if (start == std::string::npos)
        start = line.find("www.");
    size_t end = line.find(".html");
    if (end != std::string::npos)
        end += 5;
    else if ((end = line.find(".htm")) != std::string::npos)
        end += 4;
    if (start == std::string::npos || end == std::string::npos)
        return {};
    const std::string link = end < start ? line.substr(start) : line.substr(start, end - start);
    return std::string(start, ' ') + link;
}

std::string replaceAll(std::string text, const std::string& what, const std::string& by)
{
    // If by contained what, each replacement would create a new match and the loop would not end.
    if (what.empty() || by.find(what) != std::string::npos)
        return text;
    // Searching from the start also catches matches a replacement has just formed: two blanks
    // replaced by one shrink any run of blanks to a single one.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what))
        text.replace(at, what.size(), by);
    return text;
}

float scaleWheelDistance(float containerHeight, float distance)
{
    if (!std::isfinite(containerHeight) || !std::isfinite(distance))
        return 0.0f;
    // The factor is 1 at 600 and falls smoothly from there: at 1400 it is (800 * 0.125 + 600) /
    // 1400 = 0.5, so a distance of 10 becomes 5.
    if (containerHeight > 600.0f)
        distance = ((containerHeight - 600.0f) * 0.125f + 600.0f) * distance / containerHeight;
    return distance;
}

int32_t installPercent(int32_t done, int32_t count)
{
    if (count <= 0)
        return 0;
    // Truncated, not rounded: 2 of 3 gives 66, and 100 appears only when done reaches count.
    return int32_t(float(done) / float(count) * 100.0f);
}
} // namespace wizard
