#pragma once

#include "gui/controls/QMNoRightClick.h"

// An image-fitted drawable button that ignores the right mouse button.
class QMDrawableButtonNoRightClick : public QMNoRightClick<juce::DrawableButton>
{
public:
    explicit QMDrawableButtonNoRightClick(const juce::String& name = {})
        : QMNoRightClick<juce::DrawableButton>(name, juce::DrawableButton::ImageFitted)
    {
    }
};
