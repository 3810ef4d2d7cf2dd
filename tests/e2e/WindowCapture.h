#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zezi::e2e
{
/** The pixels a top-level window shows on the X display, child windows of other toolkits (a plug-in's
    embedded editor) included. Returns an invalid image when there is no display or the grab fails. */
juce::Image captureWindow(void* nativeWindowHandle);
} // namespace zezi::e2e
