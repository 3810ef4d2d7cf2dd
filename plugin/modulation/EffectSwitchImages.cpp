/*
 * Turns embedded SVG data into white drawables and gives a switch its off and on pair. A picture's
 * enumerator selects the data, which is parsed and recoloured, and the finished pair is stored
 * before the button sees it.
 */
#include "modulation/EffectSwitchImages.h"

#include "modulation/ModulationButton.h"

#include "ZeziAssets.h"

std::unique_ptr<juce::Drawable> EffectSwitchImages::make(const void* svgData, size_t size)
{
    // Empty data gives nullptr, the same result as data that does not parse.
    if (svgData == nullptr || size == 0)
        return nullptr;
    auto drawable = juce::Drawable::createFromImageData(svgData, size);
    // Only fills of exactly this black change; other colours stay as drawn.
    if (drawable != nullptr)
        drawable->replaceColour(juce::Colours::black, juce::Colours::white);
    return drawable;
}

std::unique_ptr<juce::Drawable> EffectSwitchImages::make(Picture picture)
{
    using namespace ZeziAssets;
    switch (picture)
    {
    case uniBiOn:
        return make(unibion_svg, (size_t)unibion_svgSize);
    case uniBiOff:
        return make(unibioff_svg, (size_t)unibioff_svgSize);
    case linkOn:
        return make(linkon_svg, (size_t)linkon_svgSize);
    case linkOff:
        return make(linkoff_svg, (size_t)linkoff_svgSize);
    case tempoSyncOn:
        return make(temposyncon_svg, (size_t)temposyncon_svgSize);
    case tempoSyncOff:
        return make(temposyncoff_svg, (size_t)temposyncoff_svgSize);
    case monoPolyOn:
        return make(monopolyon_svg, (size_t)monopolyon_svgSize);
    case monoPolyOff:
        return make(monopolyoff_svg, (size_t)monopolyoff_svgSize);
    case smoothOn:
        return make(smoothon_svg, (size_t)smoothon_svgSize);
    case smoothOff:
        return make(smoothoff_svg, (size_t)smoothoff_svgSize);
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return nullptr;
}

void EffectSwitchImages::install(ModulationButton& control, std::unique_ptr<juce::Drawable> off,
                                 std::unique_ptr<juce::Drawable> on)
{
    offImage = std::move(off);
    onImage = std::move(on);
    // If the control's button is not a DrawableButton, the pictures are kept but not shown.
    if (auto* drawableButton = dynamic_cast<juce::DrawableButton*>(control.button.get()))
        drawableButton->setImages(offImage.get(), nullptr, nullptr, nullptr, onImage.get());
}
