#pragma once

#include <juce_graphics/juce_graphics.h>

// The fourteen colours every look, row, frame, pin and menu reads at paint time. The processor owns the
// one record; everything else points to it.
//
// The modulation row's names for these colours: "pin colour" and "pin rim colour" = neutralDark,
// "foreground colour" = contrast, "background colour" = controlBackground, "line colour" = outline,
// "text colour" = text, "accent colour" = accent.
struct QMColourScheme
{
    juce::Colour fixedAccent{0xffdd0b0b};
    juce::Colour inactive{0xff808080};
    juce::Colour accent{0xffdd0b0b};
    juce::Colour controlBackground{0xffffffff};
    juce::Colour panelBackground{0xff222222};
    juce::Colour text{0xff000000};
    juce::Colour auxiliary{0x00000000};
    juce::Colour labelEditBackground{0x4cffffff};
    juce::Colour tooltipText{0xffffffff};
    juce::Colour tooltipBackground{0xff000000};
    juce::Colour outline{0xff000000};
    juce::Colour neutralDark{0x00000000};
    juce::Colour track{0x00000000};
    juce::Colour contrast{0x00000000};

    // The values the processor's constructor and the editor's initialisation write.
    void setDefaults() { *this = QMColourScheme{}; }

    // The editor's colour-scheme update: "DarkMode" non-zero (dark) or zero (light). fixedAccent,
    // auxiliary and labelEditBackground keep their values.
    void setDarkMode(bool dark)
    {
        inactive = juce::Colour(dark ? 0xff858585 : 0xff646464);
        accent = juce::Colour(dark ? 0xffecc63b : 0xff393939);
        controlBackground = juce::Colour(dark ? 0xff000000 : 0xffc8c8c8);
        panelBackground = juce::Colour(dark ? 0xff222222 : 0xff000000);
        text = juce::Colour(dark ? 0xfffefefe : 0xffffffff);
        tooltipText = juce::Colour(0xff000000);
        tooltipBackground = juce::Colour(dark ? 0xfffefefe : 0xffd3d3d3);
        outline = juce::Colour(dark ? 0xfffefefe : 0xffdcdcdc);
        neutralDark = juce::Colour(0xff393939);
        track = juce::Colour(dark ? 0xff393939 : 0xffdcdcdc);
        contrast = juce::Colour(dark ? 0xfffefefe : 0xff000000);
    }

    juce::Colour pinColour() const { return neutralDark; }
    juce::Colour pinRimColour() const { return neutralDark; }
    juce::Colour foregroundColour() const { return contrast; }
    juce::Colour backgroundColour() const { return controlBackground; }
    juce::Colour lineColour() const { return outline; }
    juce::Colour textColour() const { return text; }
    juce::Colour accentColour() const { return accent; }
};
