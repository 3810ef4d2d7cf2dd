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

    // The height of a JUCE font of this file's typeface whose em is one unit: (ascender - descender) /
    // units per em, from the font's tables; 1 when they cannot be read.
    static float heightPerEm(const void* fontFileData, size_t size);

private:
    struct Face
    {
        Face(const void* data, int size);
        juce::Font at(float emSize) const;

        juce::Typeface::Ptr typeface;
        float heightPerEm = 1.0f;
    };

    Face regular, bold, condensed, mono;
};
