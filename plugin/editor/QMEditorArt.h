#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's own artwork as embedded SVG documents. Dark parts are opaque black (#000000) or white
// (#FFFFFF) so owners can recolour them with Drawable::replaceColour.
namespace QMEditorArt
{
enum class Image
{
    distributorLogo, // white, 402 x 72
    dollarWhite,     // 96 x 96
    dollarBlue,
    helpWhite,
    helpBlue,
    makerLogo, // black, 400 x 70
    load,      // black, 96 x 96
    save,
    options,
    previous,
    next,
    dice
};

const char* svgText(Image image);
std::unique_ptr<juce::Drawable> make(Image image);
} // namespace QMEditorArt
