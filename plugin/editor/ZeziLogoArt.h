#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The product logo drawn in the main panel's corner, one version for each skin.
namespace ZeziLogoArt
{
// forLightBackground: dark strokes for the light skin; otherwise light strokes for the dark skin.
std::unique_ptr<juce::Drawable> make(bool forLightBackground);
} // namespace ZeziLogoArt
