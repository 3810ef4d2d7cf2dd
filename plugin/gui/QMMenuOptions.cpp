#include "gui/QMMenuOptions.h"

juce::PopupMenu::Options QMMenuOptions::atPointer(juce::Component& source)
{
    // The pointer's place replaces the target's area; the target stays for the scale.
    return juce::PopupMenu::Options().withTargetComponent(&source).withMousePosition();
}
