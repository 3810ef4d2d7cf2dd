#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The icons of the combo boxes, drawn black so that Drawable::replaceColour recolours them.
namespace QMComboIcons
{
enum class Icon
{
    chevronLeft,  // view box 200 x 200
    chevronRight, // view box 200 x 200
    circle        // view box 512 x 512
};

std::unique_ptr<juce::Drawable> make(Icon icon);
} // namespace QMComboIcons
