#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A panel or control that collapses to a narrower size and expands back.
class QMMinimizableComponent : public juce::Component
{
public:
    QMMinimizableComponent() = default;

    // Sets the size of the new state, keeping the position; `force` is for subclasses that skip unchanged states.
    virtual void setMinimised(bool shouldBeMinimised, bool force);

    void setFullSize(float width, float height);
    void setMinimisedSize(float width, float height);

    bool isMinimised() const noexcept { return minimised; }
    bool areSizesStored() const noexcept { return sizesStored; }

    float fullWidth = 10.0f;
    float fullHeight = 10.0f;
    float minimisedWidth = 10.0f;
    float minimisedHeight = 10.0f;
    bool minimised = false;
    bool sizesStored = false;
};
