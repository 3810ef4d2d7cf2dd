#pragma once

#include "modulation/QMMinimizableComponent.h"
#include "processor/parameters/QMParameterBoolean.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationManager;
class PinComponent;
class QMParamControl;
struct QMColourScheme;

// An on/off switch of a modulator or effect panel over its own boolean parameter, with a one-letter label
// shown while the panel is collapsed. It registers itself with the panel that owns it.
class ModulationButton : public juce::Button::Listener, public QMMinimizableComponent
{
public:
    static constexpr float heightFactor = 1.67f;
    static constexpr float narrowButtonShare = 0.7f;
    static constexpr int collapsedWidth = 14;
    static constexpr int compactHeight = 20;
    static constexpr int letterInset = 3;
    static constexpr float letterHeightShare = 0.2f;
    static constexpr float letterFontSize = 12.0f;
    // The letter beside a collapsed button's pin.
    static constexpr int pinLetterX = -4;
    static constexpr int pinLetterAbove = 8;
    static constexpr int pinLetterWidth = 24;
    static constexpr int pinLetterHeight = 8;

    // An XML name of "xml" stands for the name; the text kind picks the parameter's value texts.
    ModulationButton(const juce::String& name, const juce::String& textKind, float defaultValue, int width,
                     int buttonHeight, juce::Button::Listener* owner, ModulationManager* manager,
                     const juce::String& xmlName, bool svgStyle);
    ~ModulationButton() override;

    void buttonClicked(juce::Button* button) override;
    void setMinimised(bool shouldBeMinimised, bool force) override;
    void readFromXml(const juce::XmlElement& element);
    void applyColours(const QMColourScheme& scheme);
    void setHelpText(const juce::String& text);

    void refreshLockIndicator();
    // The pin drawn beside the button; only a modulated effect button with a shown pin has one.
    PinComponent* getCompanionPin() const;
    QMParamControl& getBinding() const;
    QMParameterBoolean* getParameter() const noexcept { return parameter.get(); }

    std::unique_ptr<juce::Button> button;
    bool svgStyle = false;
    juce::Label letterLabel;
    ModulationManager* manager = nullptr;

protected:
    std::unique_ptr<QMParameterBoolean> parameter;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationButton)
};
