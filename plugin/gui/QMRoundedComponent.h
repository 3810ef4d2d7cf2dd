#pragma once

#include "processor/QMColourScheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The rounded background panel behind a group of controls, with a title at its top right. The panel
// colour is the component's Slider::backgroundColourId; nothing is filled while it is not set.
class QMRoundedComponent : public juce::Component
{
public:
    static constexpr int sideInset = 16;
    static constexpr int bottomGap = 16;
    static constexpr float cornerSize = 5.0f;
    static constexpr int squareTopHeight = 10;
    static constexpr int titleRuleY = 32;
    static constexpr int titleRightOffset = 110;
    static constexpr int titleY = 4;
    static constexpr int titleWidth = 100;
    static constexpr int titleHeight = 25;

    QMRoundedComponent();
    ~QMRoundedComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    bool insetRight = false;
    bool insetLeft = false;
    bool squareTop = false;
    bool showTitleRule = false;
    QMColourScheme* colourScheme = nullptr;
    std::unique_ptr<juce::Label> titleLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMRoundedComponent)
};
