#pragma once

#include "WizardLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A scroll view whose wheel moves tall contents by a smaller share per notch.
class CGKWIScrollView : public juce::Viewport
{
public:
    static constexpr int kScrollbarWidth = wizard::kScrollbarWidth;

    CGKWIScrollView();

    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
};
