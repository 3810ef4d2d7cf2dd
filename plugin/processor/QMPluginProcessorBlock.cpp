// The block callback: parameter pass, tempo, latency and the three-state bypass machine.
#include "processor/QMPluginProcessor.h"

#include "effects/EffectRow.h"
#include "modulation/ModulationManager.h"
#include "processor/parameters/QMTempoSync.h"

// With n = 4, a ramp from 1 to 0 scales the samples by 1, 0.75, 0.5 and 0.25. The last sample
// stops one step short of g1, and the next block starts there.
void QMPluginProcessor::applyGainRamp(juce::AudioBuffer<float>& buffer, float g0, float g1)
{
    const int n = buffer.getNumSamples();
    // A cleared buffer is silent at whatever gain, and an empty one would divide by zero when the
    // step is worked out.
    if (n <= 0 || buffer.hasBeenCleared())
        return;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        if (g0 == g1)
        {
            if (g0 == 0.0f)
                buffer.clear(ch, 0, n);
            else
                buffer.applyGain(ch, 0, n, g0);
            continue;
        }
        auto* d = buffer.getWritePointer(ch);
        const float step = (g1 - g0) / static_cast<float>(n);
        for (int k = 0; k < n; ++k)
            d[k] *= g0 + static_cast<float>(k) * step;
    }
}

// Both block callbacks end their state step here, so setLatencySamples, which notifies the host,
// runs just when the value differs.
void QMPluginProcessor::reportLatency(int samples)
{
    if (getLatencySamples() != samples)
        setLatencySamples(samples);
}

// In bypassState, 1 means rendering, 2 means passing the input through, and 0 is the silent point
// between them, from which either callback fades in its own signal. A switch thus takes two
// blocks, one fading out and one fading in. A new instance starts at 0, so its first block fades
// in.
void QMPluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    beginBlock();
    applyParameters();
    updateTempo();
    // The return value is dropped: reportLatency is given the latencySamples member, so an
    // override must store its result there.
    computeLatencySamples();

    switch (bypassState)
    {
    case 2:
        prepareOutputChannels(buffer, midi);
        applyGainRamp(buffer, 1.0f, 0.0f);
        bypassState = 0;
        reportLatency(0);
        break;
    case 0:
        renderBlock(buffer, midi);
        applyGainRamp(buffer, 0.0f, 1.0f);
        bypassState = 1;
        reportLatency(latencySamples);
        break;
    default:
        renderBlock(buffer, midi);
        reportLatency(latencySamples);
        break;
    }
    endBlock(buffer.getNumSamples());
}

void QMPluginProcessor::beginBlock() noexcept
{
    for (auto* row : effectRows)
        row->updateProcessingList();
    if (modulationManager != nullptr)
        modulationManager->beginBlock();
}

void QMPluginProcessor::endBlock(int numSamples) noexcept
{
    const double rate = getSampleRate();
    // 480 samples at 48000 Hz give 10 ms; a sample rate that is still zero gives 0 instead of a
    // division by zero.
    const double milliseconds = rate > 0.0 ? 1000.0 * numSamples / rate : 0.0;
    for (auto* row : effectRows)
        row->endBlock(milliseconds);
    if (modulationManager != nullptr)
        modulationManager->endBlock();
}

void QMPluginProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    beginBlock();
    applyParameters();
    updateTempo();
    computeLatencySamples();

    switch (bypassState)
    {
    case 1:
        // State 1 takes the default branch of processBlock, which renders without a ramp; the
        // fade-out follows here. The rendered signal is still heard, so its latency stays reported
        // for this block.
        processBlock(buffer, midi);
        applyGainRamp(buffer, 1.0f, 0.0f);
        bypassState = 0;
        reportLatency(latencySamples);
        break;
    case 0:
        prepareOutputChannels(buffer, midi);
        applyGainRamp(buffer, 0.0f, 1.0f);
        bypassState = 2;
        reportLatency(0);
        break;
    default:
        prepareOutputChannels(buffer, midi);
        reportLatency(0);
        break;
    }
    endBlock(buffer.getNumSamples());
}

void QMPluginProcessor::prepareOutputChannels(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int inputs = getTotalNumInputChannels();
    const int outputs = juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels());
    const int n = buffer.getNumSamples();
    // Without the copy, a mono input would be heard on the first output only.
    if (inputs == 1 && outputs == 2)
    {
        buffer.copyFrom(1, 0, buffer, 0, 0, n);
        return;
    }
    if (buffer.hasBeenCleared())
        return;
    // Channels that have an input already hold it in place and stay untouched. With 0 inputs and 2
    // outputs both are cleared, so bypass is silence.
    for (int ch = inputs; ch < outputs; ++ch)
        buffer.clear(ch, 0, n);
}

int QMPluginProcessor::computeLatencySamples()
{
    latencySamples = 0;
    return 0;
}

void QMPluginProcessor::updateTempo()
{
    float bpm = 120.0f;
    if (!isStandalone)
    {
        // A missing play head or a position without tempo counts as 120 BPM, not playing.
        juce::AudioPlayHead::PositionInfo info;
        if (auto* head = getPlayHead())
            if (auto position = head->getPosition())
                info = *position;
        positionInfo = info;
        if (const auto hostBpm = positionInfo.getBpm())
            if (*hostBpm >= 1.0)
                bpm = static_cast<float>(*hostBpm);
    }

    tempo = bpm;
    tempoSync->tempo = bpm;
    if (modulationManager != nullptr)
        modulationManager->tempo = bpm;

    const std::int64_t position = positionInfo.getTimeInSamples().orFallback(0);
    if (!positionInfo.getIsPlaying())
    {
        lastTimeInSamples = position;
        wasPlaying = false;
    }
    else if (!wasPlaying || (position <= 1 && position != lastTimeInSamples && !positionInfo.getIsLooping()))
    {
        // Playback has just started or jumped back to the beginning: going from 96000 to 0 resets,
        // unless the host is looping. Comparing with the last position keeps a host that reports
        // no time, read as 0, from resetting in every block.
        lastTimeInSamples = position;
        wasPlaying = true;
        resetModulationAndEffects();
    }
    else
    {
        lastTimeInSamples = position;
        wasPlaying = true;
    }
}

// updateTempo calls this before the block is rendered, so the block that starts playback already
// runs with zeroed counters and cleared rows.
void QMPluginProcessor::resetModulationAndEffects()
{
    if (modulationManager != nullptr)
    {
        modulationManager->controlTickCounter = 0;
        modulationManager->refreshCounter = 0;
        modulationManager->resetPhases();
        modulationManager->voiceCounters.fill(0);
        modulationManager->voiceRefreshCounters.fill(0);
    }
    for (auto* row : effectRows)
        row->clearAll();
}
