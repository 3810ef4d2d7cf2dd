#pragma once

#include "modulation/Modulator.h"

#include <array>
#include <memory>

class QMParameter;

// Modulator type 21, "Macro": the processor's 32 host macro parameters as 32 knobs with editable titles,
// and 32 outputs carrying their plain values. Mono only. The expanded panel shows knobs 1 to 4 and every
// knob at or right after one whose output is connected; collapsed, knob 1 and the connected ones.
class MacroModulator : public Modulator
{
public:
    static constexpr int typeNumber = 21;
    static constexpr int numMacros = 32;
    static constexpr int alwaysShown = 4;
    static constexpr int knobY = 32;
    static constexpr int rightMargin = 3;

    MacroModulator(ModulationManager& manager, ModulationComponent* frame);
    ~MacroModulator() override;

    // --- audio thread ---------------------------------------------------------------------------------
    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    int getNumOutputs() const override { return numMacros; }

    // --- message thread -------------------------------------------------------------------------------
    void setMinimised(bool shouldBeMinimised, bool force) override;
    // The base refresh, then each knob takes its parameter's host highlight.
    void refreshControls() override;
    juce::Image createIcon(juce::Colour colour) override;
    void writeToXml(juce::XmlElement& element) override;
    void readFromXml(juce::XmlElement& element) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    ModulationSlider& getKnob(int index) const noexcept
    {
        return *knobs[(size_t)juce::jlimit(0, numMacros - 1, index)];
    }
    juce::String getTitle(int index) const;
    void setTitle(int index, const juce::String& title);
    bool isShown(int index) const noexcept { return index >= 0 && index < numMacros && shown[(size_t)index]; }

    // Which knobs the panel shows for the frame's connected value indices: knobs 1 to 4, and every knob at
    // or right after a connected one.
    static std::array<bool, numMacros> shownKnobs(const std::array<bool, numMacros>& connected) noexcept;

private:
    int indexOfKnob(const juce::Slider* slider) const noexcept;
    QMParameter* macroParameter(int index) const;

    std::array<std::unique_ptr<ModulationSlider>, numMacros> knobs;
    std::array<bool, numMacros> shown{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MacroModulator)
};
