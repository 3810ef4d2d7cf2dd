#include "synth/QMTuningManager.h"

#include <cmath>

QMTuningManager::QMTuningManager()
{
    resetToDefault();
}

float QMTuningManager::equalTemperedFrequency(int note)
{
    return static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
}

void QMTuningManager::resetToDefault()
{
    for (int n = 0; n < numNotes; ++n)
        frequencies[(size_t)n] = equalTemperedFrequency(n);
    tuningName = defaultTuningName;
}

void QMTuningManager::writeState(juce::XmlElement& state) const
{
    state.setAttribute("tuningName", tuningName);
    if (tuningName == defaultTuningName)
        return;
    for (int n = 0; n < numNotes; ++n)
        state.setAttribute("tuningVal" + juce::String(n), static_cast<double>(frequencies[(size_t)n]));
}

void QMTuningManager::readState(const juce::XmlElement& state)
{
    const auto name = state.getStringAttribute("tuningName", defaultTuningName);
    resetToDefault();
    if (name.isEmpty() || name == defaultTuningName)
        return;
    for (int n = 0; n < numNotes; ++n)
    {
        const double f = state.getDoubleAttribute("tuningVal" + juce::String(n), -1.0);
        // A missing or unusable entry keeps the equal-tempered one.
        if (std::isfinite(f) && f > 0.0 && f < 1.0e6)
            frequencies[(size_t)n] = static_cast<float>(f);
    }
    tuningName = name;
}
