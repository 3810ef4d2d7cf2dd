#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zezi::e2e
{
/** The pixels a top-level window shows on the X display, child windows of other toolkits (a plug-in's
    embedded editor) included. Returns an invalid image when there is no display or the grab fails. */
juce::Image captureWindow(void* nativeWindowHandle);

/** Tells a top-level window and every window inside it (a plug-in's embedded editor) that all of it was
    uncovered, so each toolkit draws it whole again at its next paint, as after a window on top closes.
    False when there is no display or window. */
bool exposeWholeWindow(void* nativeWindowHandle);
} // namespace zezi::e2e
