#pragma once

#include "gui/controls/QMComboBox.h"

// A combo box drawn as a small round icon at its top right; its own text stays invisible. The icon is
// lit while any item but the first is selected.
class QMRoundSVGComboBox : public QMComboBox
{
public:
    static constexpr int iconSize = 12;
    static constexpr int popupItemHeight = 17;
    static constexpr float iconTextHeight = 10.0f;
    static constexpr int lockIndicatorY = 10;

    explicit QMRoundSVGComboBox(const juce::String& name = {});
    ~QMRoundSVGComboBox() override;

    // Builds the three icon states from the circle icon.
    void setIcon();
    // The drawable shown for a hover state: nothing before setIcon.
    const juce::Drawable* getIconFor(bool mouseOver) const;
    // Draws the icon as paint does, for the given hover state.
    void paintIcon(juce::Graphics& g, bool mouseOver);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    int getPopupItemHeight() override;

    juce::String iconText;
    std::unique_ptr<juce::Drawable> iconOn, iconOver, iconOff;
    juce::Colour iconColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMRoundSVGComboBox)
};
