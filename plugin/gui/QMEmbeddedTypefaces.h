#pragma once

#include <juce_graphics/juce_graphics.h>

// The two typefaces compiled into the plug-in (Manrope Regular and Bold). Each is made once per process,
// from the embedded bytes, on first use from any thread; the fonts returned share it at height 14.
juce::Font getEmbeddedRegularTypeface();
juce::Font getEmbeddedBoldTypeface();
