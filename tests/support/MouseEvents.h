#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// A mouse event on a component as JUCE delivers one, built without a window, for tests that call the
// handlers directly. Each event is stamped 100 ms after the one before; the press position defaults to
// `position`, and the event counts as dragged when the two differ unless `dragged` says otherwise.
inline juce::MouseEvent syntheticMouseEvent(juce::Component& c, juce::Point<float> position,
                                            juce::ModifierKeys mods = {}, int clicks = 1,
                                            std::optional<juce::Point<float>> downPosition = {},
                                            std::optional<bool> dragged = {})
{
    static juce::int64 clock = 1000000;
    const auto t = juce::Time(clock += 100);
    const auto down = downPosition.value_or(position);
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &c, &c, t, down, t, clicks, dragged.value_or(position != down));
}
