// Saved state: one XML element inside the framework's binary chunk.
#include "processor/QMPluginProcessor.h"

#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettings.h"
#include "processor/parameters/QMParameter.h"
#include "synth/QMTuningManager.h"

#include <cmath>

void QMPluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::XmlElement state(stateTag.isNotEmpty() ? stateTag : juce::String("STATE"));
    state.setAttribute("pluginVersion", JucePlugin_VersionString);
    for (auto* p : parameters)
        state.setAttribute(p->xmlKey, static_cast<double>(p->getValue()));
    if (tuningManager != nullptr)
        tuningManager->writeState(state);
    if (modulationManager != nullptr)
        modulationManager->getGlobalSettings().writeToXml(state, true);
    copyXmlToBinary(state, destData);
}

void QMPluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;
    const auto state = getXmlFromBinary(data, sizeInBytes);
    if (state == nullptr || !state->getTagName().equalsIgnoreCase(stateTag))
        return;
    for (auto* p : parameters)
    {
        const double v = state->getDoubleAttribute(p->xmlKey, -1.0);
        if (v == -1.0 || !std::isfinite(v))
            continue;
        p->setValueAndNotify(static_cast<float>(juce::jlimit(0.0, 1.0, v)));
    }
    if (tuningManager != nullptr)
        tuningManager->readState(*state);
    if (modulationManager != nullptr)
        modulationManager->getGlobalSettings().restoreFromXml(*state, true);
}

void QMPluginProcessor::handleMessage(const juce::Message&) {}
