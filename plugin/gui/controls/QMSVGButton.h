#pragma once

#include "gui/controls/QMParamControl.h"

class PinComponent;

// An image button bound to a parameter; its owners write and refresh the value. Its padlock is not shown.
class QMSVGButton : public juce::DrawableButton, public QMParamControl
{
public:
    explicit QMSVGButton(const juce::String& name = {});
    ~QMSVGButton() override;

    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    PinComponent* companion = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMSVGButton)
};
