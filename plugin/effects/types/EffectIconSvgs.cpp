/*
 * Holds the on and off pictures of three switches as SVG text and hands each out as a pointer with
 * a length. The text consists of string literals that live as long as the program, so an Svg owns
 * nothing and must not be freed.
 */
#include "effects/types/EffectIconSvgs.h"

#include <cstring>

namespace
{
// The on picture is the off picture plus a bar. The line's lower edge lies at 140 + 7 = 147, half
// the stroke below its path, which leaves 23 units of space above the bar at 170.
const char* const peakOnSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
    R"(<rect x="30" y="170" width="140" height="16" fill="#000000"/>)"
    R"(<path fill="none" stroke="#000000" stroke-width="14" d="M40 140 L80 140 L100 50 L120 140 L160 140"/>)"
    R"(</svg>)";
const char* const peakOffSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
    R"(<path fill="none" stroke="#000000" stroke-width="14" d="M40 140 L80 140 L100 50 L120 140 L160 140"/>)"
    R"(</svg>)";
const char* const sidechainOnSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
    R"(<rect x="30" y="170" width="140" height="16" fill="#000000"/>)"
    R"(<path fill="none" stroke="#000000" stroke-width="14" d="M50 70 L150 70 M120 45 L150 70 L120 95 )"
    R"(M150 130 L50 130 M80 105 L50 130 L80 155"/>)"
    R"(</svg>)";
const char* const sidechainOffSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
    R"(<path fill="none" stroke="#000000" stroke-width="14" d="M50 70 L150 70 M120 45 L150 70 L120 95 )"
    R"(M150 130 L50 130 M80 105 L50 130 L80 155"/>)"
    R"(</svg>)";
const char* const smoothGainOnSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
    R"(<path fill="none" stroke="#000000" stroke-width="3" d="M67.7 128.5 L133.3 63.0"/>)"
    R"(</svg>)";
// The stairs rise in three equal steps of 24.4 units, from 129.5 to 56.3. The space before the
// first line's closing bracket must stay: the pieces are joined as they stand, and XML needs white
// space between two attributes.
const char* const smoothGainOffSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 200" width="200" height="200">)"
    R"(<path fill="none" stroke="#000000" stroke-width="3" )"
    R"(d="M41.7 129.5 L66.7 129.5 L66.7 105.1 L90.4 105.1 L90.4 80.7 L113.7 80.7 L113.7 56.3 L138.7 56.3"/>)"
    R"(</svg>)";

// The length leaves out the terminating zero, so it counts just the SVG text.
EffectIconSvgs::Svg svgOf(const char* text)
{
    return {text, std::strlen(text)};
}
} // namespace

namespace EffectIconSvgs
{
Svg peakOn()
{
    return svgOf(peakOnSvg);
}
Svg peakOff()
{
    return svgOf(peakOffSvg);
}
Svg sidechainOn()
{
    return svgOf(sidechainOnSvg);
}
Svg sidechainOff()
{
    return svgOf(sidechainOffSvg);
}
Svg smoothGainOn()
{
    return svgOf(smoothGainOnSvg);
}
Svg smoothGainOff()
{
    return svgOf(smoothGainOffSvg);
}
} // namespace EffectIconSvgs
