#include "processor/ZeziAudioProcessor.h"

#include "editor/ZeziAudioProcessorEditor.h"
#include "effects/EffectRow.h"
#include "modulation/ModulationManager.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/options/QMOptionsStore.h"
#include "processor/options/QMZARNOptionEnableMTS.h"
#include "processor/parameters/ZeziParameterList.h"
#include "synth/QMInstrument.h"
#include "synth/ZeziVoice.h"

juce::AudioProcessor::BusesProperties ZeziAudioProcessor::synthesizerBuses()
{
    return BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

ZeziAudioProcessor::ZeziAudioProcessor() : QMPluginProcessor(synthesizerBuses())
{
    modulationManager = std::make_unique<ModulationManager>(*this);
    effectRow = std::make_unique<EffectRow>(*this, modulationManager.get());
    effectRows.push_back(effectRow.get());
    stateTag = "ZARNSETTINGS";
    presetManager->rescan();
    initialise();
    applyParameters();
    startTimer(50);
}

ZeziAudioProcessor::~ZeziAudioProcessor()
{
    stopTimer();
    effectRows.clear();
    effectRow.reset();
}

void ZeziAudioProcessor::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    instrument->prepareOversamplers(maximumBlockSize);
    gam::Domain::master().spu(sampleRate);
    hostDomain->spu(sampleRate);
    setHostSampleRate(sampleRate);
    applyParameters();
    updateTempo();
    resetModulationAndEffects();
    if (nonRealtime)
        enterNonRealtimeMode();
}

void ZeziAudioProcessor::releaseResources() {}

bool ZeziAudioProcessor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    if (layout.outputBuses.size() > 1)
        return false;
    for (int bus = 0; bus < juce::jmin(2, layout.inputBuses.size()); ++bus)
        if (layout.getNumChannels(true, bus) != 0)
            return false;
    const int outputs = layout.outputBuses.isEmpty() ? 0 : layout.getMainOutputChannels();
    return outputs == 0 || outputs == 2;
}

void ZeziAudioProcessor::createEditorComponent()
{
    editorComponent = std::make_unique<ZeziAudioProcessorEditor>(*this);
}

void ZeziAudioProcessor::createParameters()
{
    ZeziParameterList::create(parameters);
    wantsStateChangedParameter = true;
}

void ZeziAudioProcessor::createPluginOptions()
{
    enableMtsOption = optionsStore->addOption<QMZARNOptionEnableMTS>();
}

void ZeziAudioProcessor::enterNonRealtimeMode()
{
    applyParameters();
    for (const auto& effect : effectRow->getChain())
    {
        effect->updateParameters();
        effect->reset();
    }
    for (int i = 0; i < instrument->getNumVoices(); ++i)
    {
        const juce::ScopedLock sl(instrument->getVoiceLock());
        if (auto* v = dynamic_cast<QMInstrumentVoice*>(instrument->getVoice(i)))
            v->resetVoice();
    }
}

void ZeziAudioProcessor::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    buffer.clear();
    if (buffer.getNumChannels() < 2 || n == 0)
        return;
    instrument->renderNextBlockOversampled(buffer, midi, n);
}

int ZeziAudioProcessor::computeLatencySamples()
{
    const auto& chain = effectRow->updateProcessingList();
    const int effects = EffectRow::latencyOf(chain);
    const int factor = getOversamplingFactor();
    const int oversampling =
        (factor == 2 || factor == 4 || factor == 8) ? static_cast<int>(instrument->getOversamplerLatency(factor)) : 0;
    latencySamples = effects + oversampling;
    return latencySamples;
}

void ZeziAudioProcessor::createVoice(int index)
{
    auto* voice = new ZeziVoice(*this, index);
    const juce::ScopedLock sl(instrument->getVoiceLock());
    voice->setCurrentSampleRate(instrument->getPlaybackRate());
    instrument->addVoice(voice);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZeziAudioProcessor();
}
