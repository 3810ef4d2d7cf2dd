#include "modulation/ModulationManager.h"

#include "modulation/QMGlobalSettings.h"
#include "processor/QMPluginProcessor.h"
#include "synth/QMInstrument.h"

ModulationManager::ModulationManager(QMPluginProcessor& p)
    : processor(p), globalSettings(std::make_unique<QMGlobalSettings>(p))
{
}

ModulationManager::~ModulationManager() = default;

float ModulationManager::getMasterEnvelopeValue(QMADSR&, QMInterpolatorLinear&)
{
    return 1.0f;
}

bool ModulationManager::isVoiceActive(int voice) const
{
    if (voiceActivity != nullptr)
        return voiceActivity->isVoiceActive(voice);
    auto* instrument = processor.instrument.get();
    if (instrument == nullptr || voice < 0)
        return false;
    const juce::ScopedLock lock(instrument->getVoiceLock());
    if (voice >= instrument->getNumVoices())
        return false;
    auto* v = instrument->getVoice(voice);
    return v != nullptr && v->isActive();
}
