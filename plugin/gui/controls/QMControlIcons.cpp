/*
 * Turns embedded SVG text into drawables, parsed afresh for each call and owned by the caller.
 */
#include "gui/controls/QMControlIcons.h"

namespace
{
constexpr const char* padlockSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
    R"(<path fill="#000000" d="M60 90 V62 A40 40 0 0 1 140 62 V90 H124 V62 A24 24 0 0 0 76 62 V90 Z )"
    R"(M40 90 H160 A10 10 0 0 1 170 100 V180 A10 10 0 0 1 160 190 H40 A10 10 0 0 1 30 180 V100 )"
    R"(A10 10 0 0 1 40 90 Z"/></svg>)";

// Two half circles, because an arc that ends where it starts draws nothing: from y 8 to 504 is
// 496, twice the radius 248.
constexpr const char* circleSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" width="512" height="512">)"
    R"(<path fill="#000000" d="M256 8 A248 248 0 1 0 256 504 A248 248 0 1 0 256 8 Z"/></svg>)";

std::unique_ptr<juce::Drawable> fromSvgText(const char* text)
{
    if (auto xml = juce::parseXML(juce::String(text)))
        return juce::Drawable::createFromSVG(*xml);
    // Callers must allow for null, the result for text that does not parse as XML.
    return {};
}
} // namespace

std::unique_ptr<juce::Drawable> QMControlIcons::makePadlockIcon()
{
    return fromSvgText(padlockSvg);
}

std::unique_ptr<juce::Drawable> QMControlIcons::makeCircleIcon()
{
    return fromSvgText(circleSvg);
}
