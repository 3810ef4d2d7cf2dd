// The modulation row's two clocks: the instrument-wide one, once per host sample, and one per voice,
// once per voice sample at the oversampled rate.
#include "modulation/ModulationManager.h"

#include "processor/QMPluginProcessor.h"

bool ModulationManager::tickModulation(ModulationInput&)
{
    if (freeze.load(std::memory_order_acquire))
        return false;

    if (++controlTickCounter % monoTickInterval == 0)
    {
        controlTickCounter = 0;
        // The editor's requests land before the frames tick, so a click takes effect at this step.
        requests.drain([](const QMRequest& request) { request.apply(); });
    }

    if (++refreshCounter % refreshInterval == 0)
    {
        refreshCounter = 0;
        refreshParameters(false);
        return true;
    }
    return false;
}

bool ModulationManager::tickVoice(QMVoiceRecord&, int voice)
{
    if (freeze.load(std::memory_order_acquire))
        return false;
    const auto v = static_cast<size_t>(clampVoice(voice));

    // The step matches the interval exactly; the refresh comes at every multiple.
    if (++voiceCounters[v] == voiceTickInterval())
        voiceCounters[v] = 0;

    if (++voiceRefreshCounters[v] % refreshInterval == 0)
    {
        voiceRefreshCounters[v] = 0;
        refreshParametersForVoice(static_cast<int>(v));
        return true;
    }
    return false;
}

int ModulationManager::voiceTickInterval() const
{
    const int factor = processor.nonRealtime.load() ? processor.offlineOversampling.load()
                                                    : processor.onlineOversampling.load();
    if (factor <= 1)
        return 16;
    if (factor * processor.hostSampleRate > highestOversampledRate)
        return 16 * processor.capOversamplingFactor(factor / 2);
    return 16 * factor;
}

void ModulationManager::resetVoice(int voice)
{
    const auto v = static_cast<size_t>(clampVoice(voice));
    voiceRefreshCounters[v] = 0;
    voiceCounters[v] = 0;
}

void ModulationManager::noteOnForVoice(int)
{
}

void ModulationManager::noteOffForVoice(int)
{
}

void ModulationManager::setDisplayVoice(int)
{
}

void ModulationManager::resetPhases()
{
    controlTickCounter = 0;
    refreshCounter = 0;
}

void ModulationManager::resetCounters()
{
    resetPhases();
    voiceCounters.fill(0);
    voiceRefreshCounters.fill(0);
}

void ModulationManager::resetAllModulation()
{
    auto& input = processor.modulationInput;
    input.monoInput = input.sideInput = 0.0f;
    input.centroid = input.centroidLevel = input.flatness = input.flatnessLevel = 0.0f;
    input.reserved = 0;
    input.modWheel = 0.0f;
    refreshParameters(true);
    resetCounters();
}

void ModulationManager::refreshParameters(bool)
{
}

void ModulationManager::refreshParametersForVoice(int)
{
}
