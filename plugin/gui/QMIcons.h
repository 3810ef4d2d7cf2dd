#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The embedded icons, drawn in black so Drawable::replaceColour can recolour them.
class QMIcons
{
public:
    enum Icon
    {
        circle,       // filled disc, 512 x 512 view box
        chevronLeft,  // 200 x 200 view box
        chevronRight, // 200 x 200 view box
        padlock       // 200 x 200 view box
    };

    // A new drawable of the icon, parsed from the embedded SVG.
    static std::unique_ptr<juce::Drawable> make(Icon icon);
};
