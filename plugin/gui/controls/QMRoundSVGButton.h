#pragma once

#include "gui/controls/QMButton.h"

// A bound toggle drawn as a small round icon in its top right corner, with an optional text on it.
class QMRoundSVGButton : public QMButton
{
public:
    static constexpr int iconSize = 12;
    static constexpr float iconTextHeight = 10.0f;
    static constexpr juce::uint32 onColour = 0xffecc63b;
    static constexpr juce::uint32 overColour = 0xccffffff;
    static constexpr juce::uint32 offColour = 0x80ffffff;
    static constexpr juce::uint32 iconTextColour = 0xff000000;

    explicit QMRoundSVGButton(const juce::String& name = {});
    ~QMRoundSVGButton() override;

    // Builds the three icon states; nothing is drawn before.
    void setIcon();
    void paint(juce::Graphics& g) override;

    juce::String iconText;
    std::unique_ptr<juce::Drawable> iconOn, iconOver, iconOff;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMRoundSVGButton)
};
