#pragma once

// What the mixer's blend knob means in each mixer mode: its drawing, its caption and the two help texts.
struct MixerModeTexts
{
    static constexpr int numModes = 8;

    bool bipolar;
    const char* caption;
    const char* captionHelp;
    const char* modeHelp;

    // The row of a mixer mode; nullptr for a value outside the eight modes.
    static const MixerModeTexts* forMode(int mode);
    // The caption shown for a value outside the eight modes, whose help texts stay as they were.
    static constexpr const char* otherCaption = "ALGO";
};
