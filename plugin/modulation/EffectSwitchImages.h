#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationButton;

// The pair of pictures an image switch shows: off while its parameter is 0, on otherwise. The pictures
// are embedded SVG drawn in black, shown in white.
class EffectSwitchImages
{
public:
    // The embedded pictures of the fixed switches.
    enum Picture
    {
        uniBiOn,
        uniBiOff,
        linkOn,
        linkOff,
        tempoSyncOn,
        tempoSyncOff,
        monoPolyOn,
        monoPolyOff,
        smoothOn,
        smoothOff
    };

    // A drawable of SVG data with black made white; nullptr when the data does not parse.
    static std::unique_ptr<juce::Drawable> make(const void* svgData, size_t size);
    static std::unique_ptr<juce::Drawable> make(Picture picture);

    // Keeps the two pictures and hands them to the switch's image button as its normal and normal-on
    // images; nothing is shown for hover, press or disabled.
    void install(ModulationButton& control, std::unique_ptr<juce::Drawable> off,
                 std::unique_ptr<juce::Drawable> on);

    juce::Colour colour{0xff000000};
    std::unique_ptr<juce::Drawable> onImage;
    std::unique_ptr<juce::Drawable> offImage;
};
