#pragma once

#include "CGKWIOnOffButton.h"

// One row of the selection list: a checkbox image left of the caption. The whole row takes the mouse;
// the image shows the upper half of the bitmap when unchecked and the lower half when checked.
class CGKWICheckboxOnOffButton : public CGKWIOnOffButton
{
public:
    // The bitmap holds both states stacked and shows at half its pixel size.
    CGKWICheckboxOnOffButton(juce::Rectangle<int> bounds, int tag, const juce::Image& checkbox,
                             const juce::String& caption, juce::Component& parent, const juce::Font& font,
                             int captionOffset, Listener listener);
    ~CGKWICheckboxOnOffButton() override;

    void setChecked(bool checked) override;
    void setVisible(bool shouldBeVisible) override;

    juce::Rectangle<int> getCheckboxBounds() const { return checkboxView.getBounds(); }

private:
    class CheckboxView : public juce::Component
    {
    public:
        explicit CheckboxView(const juce::Image& image) : image(image) {}
        void paint(juce::Graphics& g) override;
        bool checked = false;

    private:
        juce::Image image;
    };

    CheckboxView checkboxView;
};
