#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// The tuning manager's state and switch. Equal temperament at 440 Hz until tuning files are supported.
class QMTuningManager
{
public:
    QMTuningManager() = default;

    std::atomic<bool> mtsEnabled{true};
    juce::String getTuningName() const { return tuningName; }

    void writeState(juce::XmlElement& state) const;
    void readState(const juce::XmlElement& state);

    static double equalTemperedFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

private:
    juce::String tuningName{"Default"};
};
