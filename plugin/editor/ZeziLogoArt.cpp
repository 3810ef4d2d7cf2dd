/*
 * Chooses the embedded SVG text for the skin, parses it and hands the caller a new drawable, or
 * null when the text is not valid XML.
 */
#include "editor/ZeziLogoArt.h"

#include "ZeziAssets.h"

namespace ZeziLogoArt
{
std::unique_ptr<juce::Drawable> make(bool forLightBackground)
{
    const char* data = forLightBackground ? ZeziAssets::zezilogolight_svg : ZeziAssets::zezilogodark_svg;
    const int size =
        forLightBackground ? ZeziAssets::zezilogolight_svgSize : ZeziAssets::zezilogodark_svgSize;
    auto xml = juce::parseXML(juce::String::fromUTF8(data, size));
    return xml != nullptr ? juce::Drawable::createFromSVG(*xml) : nullptr;
}
} // namespace ZeziLogoArt
