#include "synth/QMTuningManager.h"

void QMTuningManager::writeState(juce::XmlElement& state) const
{
    state.setAttribute("tuningName", tuningName);
}

void QMTuningManager::readState(const juce::XmlElement& state)
{
    tuningName = "Default";
    juce::ignoreUnused(state);
}
