/*
 * Builds, prepares, silences and tears down the synthesizer, and fills in the hooks that supply
 * its parameters, options, editor and voices. Construction makes the modulation manager and the
 * effect row, initialises the framework, then caches parameter pointers in links, which
 * applyParameters reads during rendering. prepareToPlay, reset and enterNonRealtimeMode apply the
 * parameters first and clear the cores afterwards. Construction, destruction, prepareToPlay and
 * releaseResources hold the message thread, and the display filter's rate changes only under
 * displayMeasurement.
 */
#include "processor/ZeziAudioProcessor.h"
#include "processor/state/ZeziStateUpgrade.h"

#include "editor/QMOptionsMenu.h"
#include "editor/QMRandomizationMenu.h"
#include "editor/ZeziAudioProcessorEditor.h"
#include "gui/QMKeyboardManager.h"
#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/options/QMOptionsStore.h"
#include "processor/options/QMZARNOptionEnableMTS.h"
#include "processor/parameters/QMPitchParameters.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "processor/parameters/ZeziParameterList.h"
#include "synth/QMInstrument.h"
#include "synth/ZeziVoice.h"

juce::AudioProcessor::BusesProperties ZeziAudioProcessor::synthesizerBuses()
{
    return BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

ZeziAudioProcessor::ZeziAudioProcessor() : ZeziAudioProcessor(gam::SeedSequence::ownerStart())
{
}

// The temporary hold lives until the delegated constructor has returned, so it also covers the
// base class and the member initialisers. A hold taken inside the constructor's body would come
// too late for those.
ZeziAudioProcessor::ZeziAudioProcessor(std::uint32_t startSeed)
    : ZeziAudioProcessor(startSeed, MessageThreadHold())
{
}

ZeziAudioProcessor::ZeziAudioProcessor(std::uint32_t startSeed, const MessageThreadHold&)
    : QMPluginProcessor(synthesizerBuses(), startSeed)
{
    lastMeasurementTime = juce::Time::currentTimeMillis();
    randomizationDraws.seed(seeds.take());
    analysisStft = std::make_unique<gam::STFT>(1024, 256);
    // These two must keep equal sizes, because addMeasuredFrame divides bin k of one by bin k of
    // the other. It reads bins 2 to 251, which a 512-sample window covers. With a hop of 128, a
    // timer step of 25 frames consumes 3200 noise samples.
    filteredStft = std::make_unique<gam::STFT>(512, 128);
    noiseStft = std::make_unique<gam::STFT>(512, 128);
    // Until the host prepares playback, a disabled output still has room to render notes.
    scratch.setSize(2, 512);

    // The manager comes first because the row is constructed with a pointer to it, and
    // createParameters passes that pointer on too.
    modulationManager = std::make_unique<ModulationManager>(*this);
    effectRow = std::make_unique<EffectRow>(*this, modulationManager.get());
    effectRows.push_back(effectRow.get());
    stateTag = "ZARNSETTINGS";
    initialise();

    auto& settings = modulationManager->getGlobalSettings();
    settings.attachTransposeParameter(transposeParameter);
    settings.attachLegatoParameter(legatoParameter);
    settings.attachPhaseRandomizationParameter(randomUnisonPhaseParameter);
    settings.attachLegatoModulatorsParameter(legatoModulatorsParameter);
    settings.showTuningName();

    // applyParameters skips links that are still null, so calling it before this would leave the
    // output gain, the pitch scales and the DUZOR mix unset.
    cacheParameters();
    applyParameters();
    displayFilter.enableFader.switchTo(1.0f);
    softClip.setType(1);
    for (auto& v : scopeBuffer)
        v = 0.0f;
    for (auto& v : responseCurve)
        v = 0.0f;
    // The scope keeps every second output frame, so its 250 points span 500 frames.
    scopeDecimation = 2;
    // The callback dereferences both display transforms, so it starts once they exist. A whole
    // measurement takes 400 / 25 = 16 callbacks.
    startTimer(50);
    constructionScope.close();
}

ZeziAudioProcessor::~ZeziAudioProcessor()
{
    const MessageThreadHold heldWhileTearingDown;
    // No callback may step the measurement once the transforms below are being freed.
    stopTimer();
    if (modulationManager != nullptr)
    {
        modulationManager->beginTeardown();
        modulationManager->freeForTeardown();
    }
    // These entries point at the row that effectRow owns, so they go before it does.
    effectRows.clear();
    noiseStft.reset();
    filteredStft.reset();
    effectRow.reset();
    editorComponent.reset();
    // The panels are components too: gone while the message thread is held.
    randomizationMenu.reset();
    optionsMenu.reset();
    // The manager goes after the row, which was given a pointer to it.
    modulationManager.reset();
}

void ZeziAudioProcessor::timerCallback()
{
    QMPluginProcessor::timerCallback();
    stepResponseMeasurement();
}

// Looks each parameter up once, so that the render and display passes need no search. A missing
// entry stays null, and the readers check for that.
void ZeziAudioProcessor::cacheParameters()
{
    namespace I = ZeziParameterIndex;
    links.outGain = getParameterByIndex(I::outGain);
    links.duzorMix = getParameterByIndex(I::duzorMix);
    links.softClip = getParameterByIndex(I::softClip);
    links.driveOn = getParameterByIndex(I::driveOn);
    links.cutoff = getParameterByIndex(I::cutoff);
    links.resonance = getParameterByIndex(I::resonance);
    links.filterMode = getParameterByIndex(I::filterMode);
    links.drive = getParameterByIndex(I::drive);
    links.invert = getParameterByIndex(I::filterInvert);
    // The two arrays pair up by position: i = 2 joins sub1Tune with quantSub1. The cast yields
    // null for a parameter that is not a quantized pitch, and applyParameters then skips that
    // pair.
    const int tunes[] = {I::osc1Tune, I::osc2Tune, I::sub1Tune, I::sub2Tune};
    const int scales[] = {I::quantOsc1, I::quantOsc2, I::quantSub1, I::quantSub2};
    for (size_t i = 0; i < 4; ++i)
    {
        links.tunes[i] = dynamic_cast<QMQuantizedPitchParam*>(getParameterByIndex(tunes[i]));
        links.scales[i] = getParameterByIndex(scales[i]);
    }
}

void ZeziAudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    // The negated comparison also catches NaN, which a plain "<= 0" would let through. Returning
    // here leaves an earlier preparation as it was.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return;
    // The message thread creates and deletes the domains' observers (effects, modulators): a host
    // thread that changes the rates holds it, so no observer is notified while half destroyed.
    const MessageThreadHold heldWhileNotifying;
    const int blockSize = juce::jmax(1, maximumBlockSize);
    instrument->prepareOversamplers(blockSize, sampleRate);
    modulationManager->getKeyboardManager().resetState();
    // With fewer than two output channels, renderBlock renders at most this many frames, and
    // silences the remainder of a longer mono block.
    scratch.setSize(2, blockSize);
    // The host-rate cores follow this instance's own domain. A prepare at the rate they already run at
    // leaves them unnotified, so it resets nothing that a domain change resets.
    {
        // The display filter follows the host's rate: its measurement must not step it meanwhile.
        const std::lock_guard<std::mutex> measuring(displayMeasurement);
        if (hostDomain->spu() != sampleRate)
            hostDomain->spu(sampleRate);
        setHostSampleRate(sampleRate);
        displayFilter.setDomain(*hostDomain);
    }
    applyParameters();
    updateTempo();
    resetModulationAndEffects();
    clearCores();
    effectRow->performRequestsWhileStopped();
    if (nonRealtime)
        enterNonRealtimeMode();
}

void ZeziAudioProcessor::releaseResources()
{
    // The keys belong to the message thread: a host thread holds it for them.
    const MessageThreadHold heldWhileResetting;
    if (modulationManager != nullptr)
        modulationManager->getKeyboardManager().resetState();
}

// Repeats the closing steps of prepareToPlay but leaves the rates, the buffers and the keyboard
// state alone.
void ZeziAudioProcessor::reset()
{
    const juce::ScopedNoDenormals noDenormals;
    applyParameters();
    resetModulationAndEffects();
    clearCores();
    effectRow->performRequestsWhileStopped();
}

// Goes further than clearOutputMemory, which leaves the voices, the output gain and the fade
// untouched.
void ZeziAudioProcessor::clearCores()
{
    instrument->clearAllVoices();
    dcBlocker.clear();
    dcBlocker.reset();
    duzorMix.clear();
    duzorMix.reset();
    outputGain.reset();
    silenceFade.reset();
    effectRow->resetAll();
    effectRow->clearAll();
}

bool ZeziAudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    if (layout.outputBuses.size() > 1)
        return false;
    for (int bus = 0; bus < juce::jmin(2, layout.inputBuses.size()); ++bus)
        if (layout.getNumChannels(true, bus) != 0)
            return false;
    // A missing output bus and a disabled one both count as 0 channels and are accepted, since
    // renderBlock then plays into scratch. Mono is refused.
    const int outputs = layout.outputBuses.isEmpty() ? 0 : layout.getMainOutputChannels();
    return outputs == 0 || outputs == 2;
}

juce::AudioProcessorEditor* ZeziAudioProcessor::createEditor()
{
    auto* window = QMPluginProcessor::createEditor();
    if (window != nullptr)
    {
        window->addComponentListener(&editorWindowWatch);
        // Changed filter settings are picked up only while this is set, but a measurement already
        // begun runs to its last frame either way.
        editorWindowOpen = true;
    }
    return window;
}

void ZeziAudioProcessor::createEditorComponent()
{
    // The new component is complete before the assignment destroys one that was already there.
    editorComponent = std::make_unique<ZeziAudioProcessorEditor>(*this);
}

void ZeziAudioProcessor::createParameters()
{
    // The row exists from the constructor on, so every parameter flagged with a pin gets one here.
    ZeziParameterList::create(parameters, modulationManager.get());
    wantsStateChangedParameter = true;
}

void ZeziAudioProcessor::createPluginOptions()
{
    // applyParameters runs on every refresh and copies this option's value to the tuning manager,
    // skipping it while the pointer is null.
    enableMtsOption = optionsStore->addOption<QMZARNOptionEnableMTS>();
}

void ZeziAudioProcessor::enterNonRealtimeMode()
{
    applyParameters();
    clearCores();
}

void ZeziAudioProcessor::randomizeExtra()
{
    // The depth serves here as a probability, not as an amount: a parameter is either randomized
    // at full depth or put back. At 0.25, roughly one in four is randomized; at 0, none is,
    // because r is never negative.
    const float depth = QMParameter::randomizationDepth;
    QMParameter::randomizationDepth = 1.0f;

    namespace I = ZeziParameterIndex;
    for (const int index : {I::osc1Tune, I::sub1Tune, I::osc2Tune, I::sub2Tune, I::filterMode})
    {
        auto* p = getParameterByIndex(index);
        // A skipped parameter consumes no draw, so locking one shifts the draws that the later
        // ones in the list receive.
        if (p == nullptr || p->lockedInState || p->locked || !p->randomizable)
            continue;
        const auto span = static_cast<float>(randomizationDraws.max() - randomizationDraws.min());
        const float r = static_cast<float>(randomizationDraws() - randomizationDraws.min()) / span;
        if (depth > r)
        {
            p->separatelyRandomized = false;
            p->randomize();
            p->separatelyRandomized = true;
        }
        else
            p->restoreUnrandomizedValue();
    }
}

int ZeziAudioProcessor::computeLatencySamples()
{
    const int effects = effectRow->getLatencySamples();
    const int factor = getOversamplingFactor();
    const int oversampling = (factor == 2 || factor == 4 || factor == 8)
                                 ? static_cast<int>(instrument->getOversamplerLatency(factor))
                                 : 0;
    // The mix must delay its dry signal by the effects' latency alone, because oversampling
    // happens before the dry and wet paths part and delays both. With 64 samples from effects and
    // 30 from oversampling, the mix gets 64 and the host is told 94. The cached value starts at
    // -1, so the first call sets even a latency of 0.
    if (effects != appliedDuzorLatency)
    {
        duzorMix.setLatencySamples(static_cast<unsigned int>(effects));
        appliedDuzorLatency = effects;
    }
    latencySamples = effects + oversampling;
    return latencySamples;
}

void ZeziAudioProcessor::createVoice(int index)
{
    // The voice is built before the lock is taken, which keeps the lock short, and gets its rate
    // before it is added, so the instrument never holds it without one.
    auto* voice = new ZeziVoice(*this, index);
    const juce::ScopedLock sl(instrument->getVoiceLock());
    voice->setCurrentSampleRate(instrument->getPlaybackRate());
    instrument->addVoice(voice);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZeziAudioProcessor();
}

void ZeziAudioProcessor::upgradeState(const juce::String& version, const juce::String&)
{
    // The upgrade is chosen by the version alone; the state's tag is ignored.
    ZeziStateUpgrade::apply(*this, version);
}
