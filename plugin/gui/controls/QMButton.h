#pragma once

#include "gui/controls/QMParamControl.h"

class PinComponent;

// A toggle button bound to a parameter. It follows its parameter's modulated value at every refresh.
class QMButton : public juce::ToggleButton, public QMParamControl
{
public:
    explicit QMButton(const juce::String& name = {});
    ~QMButton() override;

    // Writes 0 or 1 inside its own gesture (none under AAX); host-notified when automatable.
    void sendValueToParameter();
    virtual void refreshFromParameter();

    // Takes the parameter's pin; unless keepOnly, adds it as a child keeping whether it is shown.
    void addCompanion(PinComponent* pin, bool keepOnly = false);
    PinComponent* getCompanion() const noexcept { return companion; }

    void mouseDown(const juce::MouseEvent& e) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    // Puts a button's pin on its right or left edge (by the pin's relative x) near the bottom.
    static void placeCompanion(const juce::Component& button, PinComponent* pin);
    // Clicks with the right button or with ctrl and alt held do nothing on the bound buttons.
    static bool isIgnoredClick(const juce::ModifierKeys& modifiers);

    PinComponent* companion = nullptr;

protected:
    void internalClickCallback(const juce::ModifierKeys& modifiers) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMButton)
};
