// The modulation row's two clocks: the instrument-wide one, once per host sample, and one per voice,
// once per voice sample at the oversampled rate. Both walk the row the block acquired, never the live
// lists.
#include "modulation/ModulationManager.h"

#include "modulation/ModulationComponent.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "modulation/PinSums.h"
#include "modulation/modulators/ADSRModulator.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/ValueChangeMark.h"

#include <algorithm>

bool ModulationManager::tickModulation(ModulationInput& input)
{
    if (freeze.load(std::memory_order_acquire))
        return false;

    if (++controlTickCounter % monoTickInterval == 0)
        runMonoStep(input);

    if (++refreshCounter % refreshInterval == 0)
    {
        refreshMono();
        return true;
    }
    return false;
}

void ModulationManager::runMonoStep(ModulationInput& input)
{
    controlTickCounter = 0;
    // The editor's requests land before the frames tick, so a click takes effect at this step.
    requests.drain([](const QMRequest& request) { request.apply(); });
    if (audioRow != nullptr)
        monoStep(*audioRow, input);
}

void ModulationManager::refreshMono()
{
    refreshCounter = 0;
    refreshParameters(false);
}

bool ModulationManager::tickVoice(QMVoiceRecord& record, int voice)
{
    if (freeze.load(std::memory_order_acquire))
        return false;
    const int v = clampVoice(voice);
    const auto slot = static_cast<size_t>(v);

    // At or past the interval: a quality change while notes sound may leave a counter above the new one.
    if (++voiceCounters[slot] >= voiceTickInterval())
        runVoiceStep(record, v);

    if (++voiceRefreshCounters[slot] % refreshInterval == 0)
    {
        refreshVoice(v);
        return true;
    }
    return false;
}

int ModulationManager::quietVoiceTicks(int voice) const
{
    if (freeze.load(std::memory_order_acquire) || refreshInterval <= 0)
        return 0;
    const auto slot = (size_t)clampVoice(voice);
    // tickVoice steps once its counter reaches the interval ...
    const int steps = voiceTickInterval() - 1 - voiceCounters[slot];
    // ... and refreshes when its refresh counter reaches a multiple of the refresh interval.
    const int rest = voiceRefreshCounters[slot] % refreshInterval;
    const int refreshes = (rest >= 0 ? refreshInterval - rest : -rest) - 1;
    return std::max(0, std::min(steps, refreshes));
}

void ModulationManager::runVoiceStep(QMVoiceRecord& record, int voice) noexcept
{
    voiceCounters[(size_t)voice] = 0;
    ++voiceStepCounts[(size_t)voice];
    if (audioRow != nullptr)
        voiceStep(*audioRow, record, voice);
}

void ModulationManager::refreshVoice(int voice)
{
    voiceRefreshCounters[(size_t)voice] = 0;
    refreshParametersForVoice(voice);
}

void ModulationManager::monoStep(const PublishedModulationRow& row, QMVoiceRecord& input) noexcept
{
    // The frames tick before any pin sums, so all sums of one step see the outputs of the same step.
    for (const auto& entry : row.frames)
        entry.frame->stepMono(input, *entry.modulator, entry.outputs, entry.wired, entry.byIndex);
    monoSums(row);
}

void ModulationManager::monoSums(const PublishedModulationRow& row) noexcept
{
    const bool muted = mute.load(std::memory_order_relaxed);
    // A sum that changes raises the value change mark, once the sums are written.
    bool moved = false;
    for (const auto& target : row.targets)
    {
        const float before = target.pin->getValue();
        PinSums::updateMono(*target.pin, target.sources, muted);
        moved = moved || ValueChangeMark::moved(before, target.pin->getValue());
    }
    // Only the sums write a target's values: an idle target holds the 0 written over this row.
    if (monoIdleSettled != row.serial)
    {
        for (auto* pin : row.idleTargets)
        {
            const float before = pin->getValue();
            PinSums::updateMono(*pin, noSources, muted);
            moved = moved || ValueChangeMark::moved(before, pin->getValue());
        }
        monoIdleSettled = row.serial;
    }
    if (moved)
        ValueChangeMark::raise();
}

void ModulationManager::voiceStep(const PublishedModulationRow& row, QMVoiceRecord& input, int voice) noexcept
{
    for (const auto& entry : row.frames)
        if (!entry.modulator->isMono())
            entry.frame->stepVoice(input, voice, *entry.modulator, entry.outputs, entry.wired, entry.byIndex);
    voiceSums(row, voice);
}

void ModulationManager::voiceSums(const PublishedModulationRow& row, int voice) noexcept
{
    const bool muted = mute.load(std::memory_order_relaxed);
    // A sum that changes raises the value change mark, once the sums are written.
    bool moved = false;
    for (const auto& target : row.targets)
    {
        const float before = target.pin->getValueForVoice(voice);
        PinSums::updateVoice(*target.pin, target.sources, muted, voice);
        moved = moved || ValueChangeMark::moved(before, target.pin->getValueForVoice(voice));
    }
    auto& settled = voiceIdleSettled[(size_t)voice];
    if (settled != row.serial)
    {
        // A mono pin is skipped and keeps its voice values: settled only once they are 0 as well, since it
        // may turn poly without a new row.
        bool allZero = true;
        for (auto* pin : row.idleTargets)
        {
            const float before = pin->getValueForVoice(voice);
            PinSums::updateVoice(*pin, noSources, muted, voice);
            moved = moved || ValueChangeMark::moved(before, pin->getValueForVoice(voice));
            allZero = allZero && PinSums::holdsVoiceZero(*pin, voice);
        }
        if (allZero)
            settled = row.serial;
    }
    if (moved)
        ValueChangeMark::raise();
}

void ModulationManager::refreshAll(const PublishedModulationRow& row) noexcept
{
    for (const auto& entry : row.frames)
        entry.modulator->refreshParameters();
}

void ModulationManager::refreshAllForVoice(const PublishedModulationRow& row, int voice) noexcept
{
    for (const auto& entry : row.frames)
        entry.modulator->refreshParametersForVoice(voice);
}

void ModulationManager::resetAllPhases(const PublishedModulationRow& row) noexcept
{
    for (const auto& entry : row.frames)
        entry.modulator->resetPhase();
}

void ModulationManager::resetAllPhasesForVoice(const PublishedModulationRow& row, int voice) noexcept
{
    for (const auto& entry : row.frames)
        entry.modulator->resetPhaseForVoice(voice);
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
    const int v = clampVoice(voice);
    voiceRefreshCounters[(size_t)v] = 0;
    voiceCounters[(size_t)v] = 0;
    if (audioRow != nullptr)
        resetAllPhasesForVoice(*audioRow, v);
}

void ModulationManager::startVoice(QMVoiceRecord& record, int voice) noexcept
{
    if (freeze.load(std::memory_order_acquire))
        return;
    const int v = clampVoice(voice);
    runVoiceStep(record, v);
    // The tick that took the first step before now takes none: the second comes where it did.
    voiceCounters[(size_t)v] = -voiceTickInterval();
}

void ModulationManager::noteOnForVoice(int voice)
{
    if (audioRow == nullptr)
        return;
    const int v = clampVoice(voice);
    for (const auto& entry : audioRow->frames)
    {
        if (entry.envelope == PublishedModulationRow::Envelope::none)
            continue;
        entry.modulator->refreshParametersForVoice(v);
        if (!entry.triggerPatched)
            entry.modulator->retriggerVoice(nullptr, v);
    }
}

void ModulationManager::noteOffForVoice(int voice)
{
    // A voice the message thread releases (under the voice lock, when the voice mode changes): the
    // modulators' voice state belongs to the audio side, which releases them at its next step.
    const auto audio = audioThread.load(std::memory_order_relaxed);
    if (audio != nullptr && audio != juce::Thread::getCurrentThreadId())
    {
        postRequest(QMRequest{&noteOffOnAudioSide, this, voice});
        return;
    }
    if (audioRow == nullptr)
        return;
    const int v = clampVoice(voice);
    for (const auto& entry : audioRow->frames)
        if (entry.envelope == PublishedModulationRow::Envelope::sustaining && !entry.triggerPatched)
            entry.modulator->releaseVoice(nullptr, v);
}

void ModulationManager::setDisplayVoice(int voice)
{
    const int v = clampVoice(voice);
    displayVoice.store(v, std::memory_order_relaxed);
    if (audioRow == nullptr)
        return;
    for (const auto& entry : audioRow->frames)
        if (entry.adsr != nullptr)
            entry.adsr->setLastStartedVoice(v);
}

void ModulationManager::resetPhases()
{
    controlTickCounter = 0;
    refreshCounter = 0;
    if (audioRow != nullptr)
        resetAllPhases(*audioRow);
}

void ModulationManager::resetCounters()
{
    resetPhases();
    voiceCounters.fill(0);
    voiceRefreshCounters.fill(0);
    if (audioRow != nullptr)
        for (int v = 0; v < numVoices; ++v)
            resetAllPhasesForVoice(*audioRow, v);
}

void ModulationManager::resetAllModulation()
{
    // Once another thread has played blocks, the clocks and the processor's record are its own, and a
    // block that began before the freeze may still be ticking: that thread primes at its first step after
    // the freeze. (With the queue full the priming is skipped: the clocks run on unprimed.)
    const auto audio = audioThread.load(std::memory_order_relaxed);
    if (audio != nullptr && audio != juce::Thread::getCurrentThreadId())
    {
        postRequest(QMRequest{&primeOnAudioSide, this, 0});
        return;
    }
    primeClocks(rowSnapshot.latest());
}

void ModulationManager::primeOnAudioSide(void* target, std::int32_t) noexcept
{
    auto& manager = *static_cast<ModulationManager*>(target);
    // Requests wait out the freeze, so the restore has published its row; a block that began before
    // that still holds an older one. The voices have rendered by now: nothing else of the block reads it.
    if (manager.audioRow == nullptr)
        return;
    manager.audioRow = &manager.rowSnapshot.acquire();
    manager.primeClocks(*manager.audioRow);
}

void ModulationManager::noteOffOnAudioSide(void* target, std::int32_t voice) noexcept
{
    static_cast<ModulationManager*>(target)->noteOffForVoice(voice);
}

void ModulationManager::primeClocks(const PublishedModulationRow& row) noexcept
{
    auto& input = processor.modulationInput;
    input.monoInput = input.sideInput = 0.0f;
    input.centroid = input.centroidLevel = input.flatness = input.flatnessLevel = 0.0f;
    input.reserved = 0;
    input.modWheel = 0.0f;
    // Voices may have ended since the block's count (a restore clears them).
    input.activeVoices = -1;

    refreshAll(row);
    controlTickCounter = refreshCounter = 0;
    resetAllPhases(row);

    // Primed once so every pin holds what the restored modulators give at phase 0, then from phase 0 again.
    monoStep(row, input);
    refreshAll(row);
    controlTickCounter = refreshCounter = 0;
    resetAllPhases(row);
    monoSums(row);

    for (int v = 0; v < numVoices; ++v)
    {
        const auto slot = (size_t)v;
        refreshAllForVoice(row, v);
        voiceCounters[slot] = voiceRefreshCounters[slot] = 0;
        resetAllPhasesForVoice(row, v);
        voiceStep(row, input, v);
        refreshAllForVoice(row, v);
        voiceCounters[slot] = voiceRefreshCounters[slot] = 0;
        resetAllPhasesForVoice(row, v);
        voiceSums(row, v);
    }
}

void ModulationManager::refreshParameters(bool)
{
    if (audioRow != nullptr)
        refreshAll(*audioRow);
}

void ModulationManager::refreshParametersForVoice(int voice)
{
    if (audioRow != nullptr)
        refreshAllForVoice(*audioRow, clampVoice(voice));
}
