#pragma once

#include "modulation/Modulator.h"

#include <memory>

// A modulator type whose own controls and generator have not been built yet: it has the base's "AMP" and
// mono/poly switch, the type's id, name and output count, and every output reads 0. So that a patch loaded
// and saved meanwhile loses nothing, it keeps the element it was restored from and writes back every
// attribute, child and control entry of it that it does not write itself.
class PlaceholderModulator : public Modulator
{
public:
    static constexpr int iconSize = 100;

    PlaceholderModulator(ModulationManager& manager, ModulationComponent* frame, int type);

    float getNextValue(QMVoiceRecord&) override { return 0.0f; }
    int getNumOutputs() const override { return numOutputs; }
    juce::Image createIcon(juce::Colour colour) override;
    void writeToXml(juce::XmlElement& element) override;
    void readFromXml(juce::XmlElement& element) override;

    int getType() const noexcept { return type; }

private:
    const int type;
    const int numOutputs;
    // This type's own saved element, as restored; null until one is read.
    std::unique_ptr<juce::XmlElement> restored;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlaceholderModulator)
};
