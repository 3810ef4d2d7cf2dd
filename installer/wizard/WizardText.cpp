#include "WizardText.h"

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
            pos += lf + 1;
            continue;
        }
        const size_t blank = w.rfind(' ');
        if (blank != std::string_view::npos && pos + kWrapColumns < length)
        {
            text[pos + blank] = '\n';
            pos += blank + 1;
            continue;
        }
        pos += kWrapColumns + 1;
    }
    return text;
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
    if (what.empty() || by.find(what) != std::string::npos)
        return text;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what))
        text.replace(at, what.size(), by);
    return text;
}

float scaleWheelDistance(float containerHeight, float distance)
{
    if (!std::isfinite(containerHeight) || !std::isfinite(distance))
        return 0.0f;
    if (containerHeight > 600.0f)
        distance = ((containerHeight - 600.0f) * 0.125f + 600.0f) * distance / containerHeight;
    return distance;
}

int32_t installPercent(int32_t done, int32_t count)
{
    if (count <= 0)
        return 0;
    return int32_t(float(done) / float(count) * 100.0f);
}
} // namespace wizard
