#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The front-most child of a component that is not a tooltip window: the editor's tips stay in front of
// everything else, and the question is what stands in front of the rest.
inline juce::Component* frontMostBesidesTips(juce::Component& parent)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* child = parent.getChildComponent(i); dynamic_cast<juce::TooltipWindow*>(child) == nullptr)
            return child;
    return nullptr;
}
