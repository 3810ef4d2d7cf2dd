#pragma once

#include "modulation/PinComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationManager;
class ModulationComponent;
class AutomatableQMSlider;
class QMParameter;
struct QMColourScheme;

// One output socket of a modulator frame: the source pin cables start from, a thin depth knob under it and
// a small label. Each tick the frame passes the modulator's value through setValue / setVoiceValue, which
// scale it by the depth and leave it in the source pin for the cables' targets to read.
class ModulationOutput : public juce::Component, public juce::Slider::Listener
{
public:
    // Column laid out inside an expanded or collapsed frame.
    static constexpr int columnWidth = 24;
    static constexpr int frameHeightInset = 46;
    static constexpr int knobWidth = 8;
    static constexpr int knobHeight = 52;
    static constexpr int knobOverlap = 2;
    static constexpr int labelGap = 1;
    static constexpr int labelHeight = 10;
    // Size and places right after construction, before the frame's first layout.
    static constexpr int initialWidth = 30;
    static constexpr int initialHeightInset = 16;
    static constexpr int initialKnobGap = 3;
    static constexpr int initialKnobHeight = 30;
    static constexpr int initialLabelInset = 3;
    static constexpr int initialLabelRise = 15;
    static constexpr int initialLabelHeight = 14;
    static constexpr float labelFontHeight = 15.0f;

    static constexpr float defaultDepth = 1.0f;
    // A depth knob refresh ignores differences up to this size.
    static constexpr double refreshThreshold = 0.01;

    ModulationOutput(ModulationManager& manager, ModulationComponent* frame, int macroIndex);
    ~ModulationOutput() override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    void updateLayout(bool collapsed);
    void applyColours(const QMColourScheme& scheme);
    void writeToXml(juce::XmlElement& element) const;
    void readFromXml(const juce::XmlElement& element);

    // Audio thread: depth times x into the source pin's whole-instrument value, or one voice's; returns it.
    float setValue(float x) noexcept;
    float setVoiceValue(float x, int voice) noexcept;

    PinComponent& getSourcePin() noexcept { return sourcePin; }
    const PinComponent& getSourcePin() const noexcept { return sourcePin; }
    AutomatableQMSlider& getDepthKnob() noexcept { return *depthKnob; }
    QMParameter& getDepthParameter() noexcept { return *depthParameter; }
    juce::Label& getLabel() noexcept { return label; }
    ModulationComponent* getFrame() const noexcept { return frame; }
    int getMacroIndex() const noexcept { return macroIndex; }
    void setMacroIndex(int index) noexcept { macroIndex = index; }
    bool isCollapsed() const noexcept { return collapsed; }

    void setLabelText(const juce::String& text);
    void setHelpText(const juce::String& text);
    void refreshDepthKnob();

    void paint(juce::Graphics&) override {}

    // Set while a collapsed Macro frame hides the output.
    bool hidden = false;

private:
    // The frame's height: the output sits in its frame as a child.
    int frameHeight() const;
    // The host macro parameter the depth is assigned to, or nullptr.
    QMParameter* assignedMacro() const;

    ModulationManager& manager;
    // The parameter is declared before its knob so the knob, which points to it, goes first.
    std::unique_ptr<QMParameter> depthParameter;
    std::unique_ptr<AutomatableQMSlider> depthKnob;
    PinComponent sourcePin;
    ModulationComponent* frame = nullptr;
    juce::Label label;
    bool collapsed = false;
    int macroIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationOutput)
};
