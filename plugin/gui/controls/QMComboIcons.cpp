/*
 * Builds the icons by parsing SVG text embedded here; each call parses anew, so the caller owns a
 * drawable it can recolour without touching another's.
 */
#include "gui/controls/QMComboIcons.h"

namespace
{
const char* const chevronLeftSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
    R"(<path fill="#000000" d="M132 20 L152 40 L92 100 L152 160 L132 180 L52 100 Z"/></svg>)";

// The left chevron mirrored about x 100: 132 becomes 68 and 52 becomes 148.
const char* const chevronRightSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
    R"(<path fill="#000000" d="M68 20 L48 40 L108 100 L48 160 L68 180 L148 100 Z"/></svg>)";

const char* const circleSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512" width="512" height="512">)"
    R"(<circle fill="#000000" cx="256" cy="256" r="240"/></svg>)";
} // namespace

std::unique_ptr<juce::Drawable> QMComboIcons::make(Icon icon)
{
    const char* text = icon == Icon::chevronLeft    ? chevronLeftSvg
                       : icon == Icon::chevronRight ? chevronRightSvg
                                                    : circleSvg;
    if (auto xml = juce::parseXML(juce::String(text)))
        return juce::Drawable::createFromSVG(*xml);
    // Text that does not parse as XML gives an empty drawable rather than null.
    return std::make_unique<juce::DrawableComposite>();
}
