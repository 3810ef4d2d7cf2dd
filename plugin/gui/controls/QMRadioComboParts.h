#pragma once

#include "gui/QMLookAndFeel.h"

#include <memory>

// The parts a radio combo is built from, made in one place each.
namespace QMRadioComboParts
{
// The look of the radio segments.
std::unique_ptr<QMLookAndFeel> makeLookAndFeel();
// One segment: a toggle that a right click never presses, drawn as an image when `drawable` is set.
std::unique_ptr<juce::Button> makeSegment(const juce::String& name, bool drawable);
} // namespace QMRadioComboParts
