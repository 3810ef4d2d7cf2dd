#pragma once

#include "gui/controls/QMParameterLabel.h"
#include "gui/controls/QMSlider.h"

// A slider with its value as text underneath; a double-click on the text lets the user type a value.
class QMLabeledSlider : public QMSlider, public juce::Label::Listener
{
public:
    static constexpr float labelFontHeight = 15.0f;

    explicit QMLabeledSlider(const juce::String& name = {});
    ~QMLabeledSlider() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void refreshFromParameter() override;
    void labelTextChanged(juce::Label* changedLabel) override;

    QMParameterLabel label;
    int labelHeight = 24;
    int valueTextLength = 3;
    bool editOnDoubleClick = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMLabeledSlider)
};
