#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The controls' vector icons, drawn black so each user can swap black for its own colours.
namespace QMControlIcons
{
// A padlock in a 200 x 200 view box.
std::unique_ptr<juce::Drawable> makePadlockIcon();
// A filled circle in a 512 x 512 view box.
std::unique_ptr<juce::Drawable> makeCircleIcon();
} // namespace QMControlIcons
