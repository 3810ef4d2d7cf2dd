#pragma once

#include "PageTypes.h"

#include <juce_graphics/juce_graphics.h>

// The wizard's six fonts, made from the typefaces embedded in the program; nothing is read from disk.
class InstallerFonts
{
public:
    InstallerFonts();

    // The role's family at its size in points.
    juce::Font getFont(FontRole role) const;

private:
    juce::Typeface::Ptr regular, bold, condensed, mono;
};
