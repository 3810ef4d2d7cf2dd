#include "InstallerFonts.h"

#include "WizardLayout.h"
#include "ZeziInstallerAssets.h"

namespace
{
juce::Typeface::Ptr load(const void* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor(data, size_t(size));
}

juce::Font makeFont(const juce::Typeface::Ptr& typeface, float points)
{
    // Sizes are em sizes in points, as the layout gives them; a missing typeface falls back to the default.
    const juce::Font font = typeface != nullptr ? juce::Font(typeface) : juce::Font();
    return font.withPointHeight(points);
}
} // namespace

InstallerFonts::InstallerFonts()
    : regular(load(ZeziInstallerAssets::QuicksandRegular_ttf, ZeziInstallerAssets::QuicksandRegular_ttfSize)),
      bold(load(ZeziInstallerAssets::QuicksandBold_ttf, ZeziInstallerAssets::QuicksandBold_ttfSize)),
      condensed(
          load(ZeziInstallerAssets::BebasNeueRegular_otf, ZeziInstallerAssets::BebasNeueRegular_otfSize)),
      mono(load(ZeziInstallerAssets::Inconsolata_otf, ZeziInstallerAssets::Inconsolata_otfSize))
{
}

juce::Font InstallerFonts::getFont(FontRole role) const
{
    using namespace wizard;
    switch (role)
    {
    case FontRole::Title:
        return makeFont(bold, kTitleFontSize);
    case FontRole::Heading:
        return makeFont(regular, kHeadingFontSize);
    case FontRole::Body:
        return makeFont(regular, kBodyFontSize);
    case FontRole::Small:
        return makeFont(regular, kSmallFontSize);
    case FontRole::Button:
        return makeFont(condensed, kButtonFontSize);
    case FontRole::Mono:
        return makeFont(mono, kMonoFontSize);
    }
    return makeFont(regular, kBodyFontSize);
}
