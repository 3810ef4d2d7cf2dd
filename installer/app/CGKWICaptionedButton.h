#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A transparent control over a caption label of its own, which lies directly beneath it in the same
// parent; entering and leaving the control recolour the label. Notifications carry the tag and value.
class CGKWICaptionedButton : public juce::Component
{
public:
    using Listener = std::function<void(int tag, float value)>;

    CGKWICaptionedButton(juce::Rectangle<int> bounds, int tag, const juce::String& caption,
                         juce::Component& parent, const juce::Font& font, juce::Justification alignment,
                         Listener listener);
    ~CGKWICaptionedButton() override;

    // Stores all five colours and applies the normal ones to the label at once, whatever the hover state.
    void setColors(juce::Colour normalBackground, juce::Colour hoverBackground, juce::Colour normalCaption,
                   juce::Colour hoverCaption, juce::Colour frame);

    // Shows or hides the label together with the control.
    void setVisible(bool shouldBeVisible) override;

    int getTag() const { return tag; }
    float getValue() const { return value; }
    juce::Label& getLabel() { return label; }
    bool isHovered() const { return hovered; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

protected:
    void notify(float newValue);
    void applyLabelColours();

    juce::Colour normalBackground, hoverBackground, normalCaption, hoverCaption, frame;
    float value = 0.0f;

private:
    juce::Label label;
    int tag;
    Listener listener;
    bool hovered = false;
};
