// The per-block render and output chain, and the parameter pass that feeds it.
#include "processor/ZeziAudioProcessor.h"

#include "gui/QMKeyboardManager.h"
#include "modulation/ModulationManager.h"
#include "modulation/PublishedModulationRow.h"
#include "modulation/modulators/SpectralFollowerModulator.h"
#include "processor/options/QMOption.h"
#include "processor/AnalysisMeasures.h"
#include "processor/parameters/QMPitchParameters.h"
#include "synth/QMInstrument.h"
#include "synth/QMTuningManager.h"

#include <cmath>
#include <random>

void ZeziAudioProcessor::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    if (buffer.getNumChannels() >= 2)
    {
        buffer.clear();
        renderStereo(buffer, midi, n);
        return;
    }

    // A disabled or mono output: the notes still play and the clocks still run, on a stand-in buffer,
    // and only the channels that exist are written.
    const int length = juce::jmin(n, scratch.getNumSamples());
    if (length <= 0)
        return;
    scratch.clear();
    juce::AudioBuffer<float> view(scratch.getArrayOfWritePointers(), 2, length);
    renderStereo(view, midi, length);
    if (buffer.getNumChannels() == 1)
    {
        buffer.copyFrom(0, 0, view, 0, 0, length);
        if (length < n)
            buffer.clear(0, length, n - length);
    }
}

void ZeziAudioProcessor::renderStereo(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int n)
{
    updateAnalysisMode();
    // The rate follows the oversampling setting before the voices render at it.
    updateOversampledRate();
    // The screen keyboard's notes join the host's; the host's light its keys.
    instrument->renderNextBlockOversampled(buffer, modulationManager->getKeyboardManager().mergeNotes(midi),
                                           n);

    auto* left = buffer.getWritePointer(0);
    auto* right = buffer.getWritePointer(1);

    modulationInput.mostRecentVoice = instrument->getMostRecentVoice();
    modulationInput.modWheel = instrument->getModWheel();
    modulationInput.noteCounter = static_cast<std::int32_t>(instrument->noteOnCounter.load());
    // Nothing on this thread starts or ends a voice until the next render.
    modulationInput.activeVoices = instrument->getNumActiveVoices();
    modulationManager->perNoteRetrigger =
        legatoModulatorsParameter != nullptr && legatoModulatorsParameter->getModulatedValue() == 0.0f;

    // The output chain runs in spans between parameter updates, so each effect takes a span at a time;
    // a span ends where a tick applies parameters, and its frames are the ones rendered before it. It
    // also ends where a tick's editor request asks the row for a reset or clear, which the frames before
    // it do not see.
    // It ends as well where All Sound Off begins to fade the output, and where the output is silent and
    // what it holds goes.
    int spanStart = 0;
    const auto silences = instrument->getOutputSilences();
    size_t nextSilence = 0;
    for (int i = 0; i < n; ++i)
    {
        const float mono = 0.5f * (left[i] + right[i]);
        (this->*analysisRoutine)(mono);

        modulationInput.monoInput = mono;
        modulationInput.sideInput = 0.0f;
        modulationInput.reserved = 0;
        const bool rowAsked = effectRow->hasRowRequests();
        const bool refresh = modulationManager->tickModulation(modulationInput);
        const bool askedNow = !rowAsked && effectRow->hasRowRequests();
        const bool silence = nextSilence < silences.size() && silences[nextSilence].position == i;
        if (refresh || askedNow || silence)
        {
            renderOutputSpan(left + spanStart, right + spanStart, i - spanStart, !askedNow);
            spanStart = i;
            if (refresh)
                applyParameters();
            for (; nextSilence < silences.size() && silences[nextSilence].position == i; ++nextSilence)
                if (silences[nextSilence].kind == QMInstrument::OutputSilence::fadeFrom)
                    silenceFade.fadeOut(instrument->getSilenceFadeSamples());
                else
                {
                    clearOutputMemory();
                    silenceFade.fadeIn();
                }
        }
    }
    renderOutputSpan(left + spanStart, right + spanStart, n - spanStart);
    modulationInput.activeVoices = -1;

    if (links.softClip != nullptr && links.softClip->getModulatedValue() != 0.0f)
    {
        const auto shape = softClip.curveFunction;
        for (int i = 0; i < n; ++i)
        {
            left[i] = shape(left[i]);
            right[i] = shape(right[i]);
        }
    }
}

void ZeziAudioProcessor::renderOutputSpan(float* left, float* right, int n, bool passRowRequests)
{
    constexpr int chunk = 256;
    float dryLeft[chunk];
    float dryRight[chunk];
    for (int start = 0; start < n; start += chunk)
    {
        const int m = juce::jmin(chunk, n - start);
        float* l = left + start;
        float* r = right + start;
        for (int i = 0; i < m; ++i)
        {
            const StereoFrame dry = dcBlocker.processStereo({l[i], r[i]});
            dryLeft[i] = l[i] = dry.left;
            dryRight[i] = r[i] = dry.right;
        }
        effectRow->processStereoSpan(l, r, m, 0.0f, passRowRequests);
        if (!duzorMix.passesWet())
            duzorMix.processStereoSpan(dryLeft, dryRight, l, r, m);
        // A settled gain steps to itself.
        if (outputGain.isSettled())
            scaleFramesInPlace(l, r, m, outputGain.current);
        else
            processFramesInPlace(l, r, m, [this](StereoFrame x) { return outputGain.processStereo(x); });
        if (!silenceFade.isIdle())
            silenceFade.apply(l, r, m);
        for (int i = 0; i < m; ++i)
            if (++scopeCounter == scopeDecimation)
            {
                int pos = scopeWritePos.load(std::memory_order_relaxed) + 1;
                if (pos >= displayPoints)
                    pos = 0;
                scopeBuffer[(size_t)pos].store(0.5f * (l[i] + r[i]), std::memory_order_relaxed);
                scopeWritePos.store(pos, std::memory_order_relaxed);
                scopeCounter = 0;
            }
    }
}

void ZeziAudioProcessor::clearOutputMemory()
{
    // The voices are silent here and the output faded out: the DC blocker, the effects and the dry
    // compensation would otherwise play on what they hold (a delay at full feedback for ever).
    dcBlocker.clear();
    effectRow->clearNow();
    duzorMix.clear();
}

void ZeziAudioProcessor::updateAnalysisMode()
{
    measureCentroid = false;
    measureFlatness = false;
    if (modulationManager->freeze.load(std::memory_order_acquire))
        return;
    if (const auto* row = modulationManager->getAudioRow())
        for (const auto& entry : row->frames)
            if (const auto* follower = entry.follower)
            {
                const int mode = follower->getAnalysisMode();
                measureCentroid = measureCentroid || mode == SpectralFollowerModulator::brightness ||
                                  mode == SpectralFollowerModulator::darkness;
                measureFlatness = measureFlatness || mode == SpectralFollowerModulator::noisiness ||
                                  mode == SpectralFollowerModulator::tonalness;
            }
    analysisRoutine = (measureCentroid || measureFlatness) ? &ZeziAudioProcessor::analyseInput
                                                           : &ZeziAudioProcessor::analyseNothing;
}

void ZeziAudioProcessor::analyseInput(float sample)
{
    if (!(*analysisStft)(sample))
        return;
    if (measureCentroid)
    {
        const auto c = spectralCentroid(*analysisStft);
        modulationInput.centroid = c.measure;
        modulationInput.centroidLevel = c.level;
    }
    if (measureFlatness)
    {
        const auto f = spectralFlatness(*analysisStft);
        modulationInput.flatness = f.measure;
        modulationInput.flatnessLevel = f.level;
    }
}

void ZeziAudioProcessor::stepResponseMeasurement()
{
    // Whichever thread dispatches the plug-in's messages (the host's, while it lends its run loop) runs
    // this; a prepare on the host's thread changes the display filter's rate.
    const std::lock_guard<std::mutex> measuring(displayMeasurement);
    if (editorWindowOpen.load(std::memory_order_relaxed))
        applyDisplayFilterSettings();
    const int last = juce::jmin(responseFrames, measuredFrames + responseFramesPerStep);
    if (measuredFrames >= last)
        return;
    // The display follows each step: the shared timer stays fast until the measurement is over.
    QMSharedTimer::noteActivity();
    constexpr auto span = static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
    // With the drive off the filter is linear up to where its resonance saturates: the noise runs 36 dB
    // lower, where it stays under that, and the output is scaled back by a power of two, so the curve shows
    // the response as set. With the drive on it shows the drive at the noise's level.
    const float level = displayFilter.activeFilter->driveOn ? 1.0f : 1.0f / 64.0f;
    while (measuredFrames < last)
    {
        const float noise = static_cast<float>(measurementNoise() - std::minstd_rand::min()) / span;
        (*noiseStft)(noise);
        if (displayFilter.enabled)
            displayFilter.updateCoefficients();
        if ((*filteredStft)(displayFilter.processMono(noise * level) / level))
            addMeasuredFrame();
    }
    lastMeasurementTime.store(juce::Time::currentTimeMillis(), std::memory_order_relaxed);
}

void ZeziAudioProcessor::addMeasuredFrame()
{
    ++measuredFrames;
    const float weight =
        0.02f - (static_cast<float>(measuredFrames) / static_cast<float>(responseFrames)) * 0.02f;
    for (int j = 0; j < displayPoints; ++j)
    {
        const auto k = static_cast<std::uint32_t>(j + 2);
        const float ratio =
            (std::abs(filteredStft->bin(k)) + 0.00001f) / (std::abs(noiseStft->bin(k)) + 0.00001f);
        auto& point = responseCurve[(size_t)j];
        point.store(weight * 40.0f * std::pow(ratio, 0.4f) +
                        (1.0f - weight) * point.load(std::memory_order_relaxed),
                    std::memory_order_relaxed);
    }
}

void ZeziAudioProcessor::applyParameters()
{
    if (tuningManager != nullptr && enableMtsOption != nullptr)
        tuningManager->mtsEnabled = enableMtsOption->getValue() != 0.0f;

    effectRow->updateEffectParameters();

    if (links.outGain != nullptr)
        outputGain.setTarget(links.outGain->getModulatedValue());

    for (size_t i = 0; i < links.tunes.size(); ++i)
        if (links.tunes[i] != nullptr && links.scales[i] != nullptr)
            links.tunes[i]->setScale(static_cast<int>(links.scales[i]->getModulatedValue()));

    if (links.duzorMix != nullptr)
        duzorMix.mix.setValue(links.duzorMix->getModulatedValue());
}

void ZeziAudioProcessor::applyDisplayFilterSettings()
{
    if (links.driveOn == nullptr || links.cutoff == nullptr || links.resonance == nullptr ||
        links.filterMode == nullptr || links.drive == nullptr || links.invert == nullptr)
        return;
    // Stored values, not modulated ones: the display shows the filter as set.
    const bool driveOn = links.driveOn->getScaledValue() != 0.0f;
    const float cutoff = links.cutoff->getScaledValue();
    const float resonance = links.resonance->getScaledValue();
    const int mode = static_cast<int>(links.filterMode->getScaledValue());
    const float drive = links.drive->getScaledValue();
    const bool invert = links.invert->getScaledValue() != 0.0f;
    if (driveOn == shownDriveOn && cutoff == shownCutoff && resonance == shownResonance &&
        mode == shownMode && drive == shownDrive && invert == shownInvert)
        return;

    shownDriveOn = driveOn;
    shownCutoff = cutoff;
    shownResonance = resonance;
    shownMode = mode;
    shownDrive = drive;
    shownInvert = invert;
    displayFilter.setDriveOn(driveOn);
    displayFilter.setCutoff(cutoff);
    displayFilter.setResonance(resonance);
    displayFilter.setFilterType(mode);
    displayFilter.setDrive(drive);
    displayFilter.invert = invert;
    displayFilter.reset();
    measurementNoise.seed(0);
    measuredFrames = 0;
}
