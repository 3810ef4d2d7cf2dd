#pragma once

#include "modulation/Modulator.h"

// Modulator type 5, "Meta": its one output is its own amplitude knob, with whatever is patched into that
// knob's pin added, so it is a hand control for many targets and a summing bus for other modulators.
class MetaModulator : public Modulator
{
public:
    static constexpr int typeNumber = 5;

    MetaModulator(ModulationManager& manager, ModulationComponent* frame);

    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    juce::Image createIcon(juce::Colour colour) override;

protected:
    // For the kinds that are the same knob under another name.
    void setIdentity(const juce::String& newId, const juce::String& newName, const juce::String& help,
                     const char* iconSvg);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MetaModulator)
};
