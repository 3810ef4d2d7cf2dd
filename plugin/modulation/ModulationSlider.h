#pragma once

#include "gui/controls/AutomatableQMSlider.h"
#include "gui/controls/QMParameterLabel.h"
#include "modulation/QMMinimizableComponent.h"
#include "processor/parameters/QMParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationManager;
class PinComponent;
struct QMColourScheme;

// A knob of a modulator or effect panel: name, rotary knob and editable value text over one parameter,
// whose pin makes the knob a modulation target. It registers itself with the panel that owns it.
class ModulationSlider : public juce::Slider::Listener,
                         public QMMinimizableComponent,
                         public juce::Label::Listener
{
public:
    static constexpr int expandedWidth = 64;
    static constexpr int expandedHeight = 83;
    static constexpr int collapsedWidth = 24;
    static constexpr int compactHeight = 20;

    // Geometry of the parts, in the control's own coordinates.
    static constexpr int labelInset = 3;
    static constexpr int labelTop = 6;
    static constexpr float labelHeightShare = 0.2f;
    static constexpr int shortLabelHeight = 14;
    static constexpr int knobX = 7;
    static constexpr int knobGap = 3;
    static constexpr int knobSize = 50;
    static constexpr int valueLabelX = 2;
    static constexpr int valueLabelOverlap = 3;
    static constexpr int valueLabelExtraHeight = 6;
    static constexpr int compactLabelOffset = 13;
    static constexpr int collapsedLabelOffset = 15;
    static constexpr int barWidth = 8;
    static constexpr float nameFontSize = 15.0f;

    static constexpr juce::uint32 thumbColour = 0xff7272ff;
    static constexpr juce::uint32 rotaryFillColour = 0x7f000000;
    static constexpr juce::uint32 lightBarBackground = 0xffdddddd;
    static constexpr juce::uint32 darkBarBackground = 0xff222222;
    // Above this red component of the control background the bar's background is light.
    static constexpr int lightBackgroundRed = 120;

    // Normalised defaults the named kinds start at whatever the caller passes.
    static constexpr float frequencyDefault = 0.3688f;
    static constexpr float amplitudeDefault = 0.625f;
    static constexpr int stepRangeMaximum = 16;

    // Makes its own parameter, its kind chosen by the name ("FREQ", "DUR", "AMP", "PHASE", "LENGTH",
    // "START", "SHIFT", else a generic one). An XML name of "xml" stands for the name.
    ModulationSlider(const juce::String& name, const juce::String& unitLabel,
                     QMParameter::MapFunction fromNormalised, QMParameter::MapFunction toNormalised,
                     float defaultValue, juce::Slider::Listener* owner, ModulationManager* manager,
                     const juce::String& xmlName);
    // Binds an existing parameter. A panel parameter is taken over and gets a pin; a host parameter stays its
    // creator's, gets no pin, and the knob talks to the host directly.
    ModulationSlider(const juce::String& name, QMParameter* parameter, juce::Slider::Listener* owner,
                     ModulationManager* manager, bool hostParameter);
    ~ModulationSlider() override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}
    void labelTextChanged(juce::Label* label) override;

    void setMinimised(bool shouldBeMinimised, bool force) override;

    // Rebinds the control to a parameter owned elsewhere.
    void setParameter(QMParameter* p);
    void readFromXml(const juce::XmlElement& element);
    void applyColours(const QMColourScheme& scheme);
    void setHelpText(const juce::String& text);
    void refreshValueText();
    // Moves the knob to the parameter's value without telling anyone.
    void showParameterValue();

    QMParameter* getParameter() const noexcept { return parameter; }
    // The parameter's pin when it is a row pin; nullptr otherwise.
    PinComponent* getPin() const;

    // Members in the order their parts are built; destruction runs backwards from the parameter.
    juce::Label nameLabel;
    juce::Label shortLabel;
    std::unique_ptr<AutomatableQMSlider> knob;
    QMParameterLabel valueLabel;

    ModulationManager* manager = nullptr;
    bool sharedParameter = false;
    bool showCollapsedLabel = false;
    bool directHostParameter = false;
    bool compact = false;

private:
    // The knob value last taken from or given to the parameter: a late change message that carries it
    // is no edit, and must not write a stale value over one a host gave the parameter since.
    double syncedValue = -1.0;

    void build(const juce::String& name, juce::Slider::Listener* owner, bool hostParameter);
    void registerWithOwner(juce::Slider::Listener* owner);
    void showValueText();
    void styleLabel(juce::Label& label, const juce::String& text, bool bold);

    std::unique_ptr<QMParameter> ownedParameter;
    QMParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationSlider)
};
