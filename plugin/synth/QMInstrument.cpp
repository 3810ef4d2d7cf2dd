#include "synth/QMInstrument.h"

QMInstrument::QMInstrument(QMPluginProcessor& p) : processor(p)
{
    for (std::size_t i = 0; i < oversamplers.size(); ++i)
        oversamplers[i] = std::make_unique<juce::dsp::Oversampling<float>>(
            2, i + 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    setCurrentPlaybackSampleRate(44100.0);
}

QMInstrument::~QMInstrument() = default;

void QMInstrument::prepareOversamplers(int maximumBlockSize)
{
    for (auto& o : oversamplers)
    {
        o->initProcessing(static_cast<size_t>(juce::jmax(1, maximumBlockSize)));
        o->reset();
    }
    oversamplersPrepared = true;
}

float QMInstrument::getOversamplerLatency(int factor) const
{
    switch (factor)
    {
    case 2: return oversamplers[0]->getLatencyInSamples();
    case 4: return oversamplers[1]->getLatencyInSamples();
    case 8: return oversamplers[2]->getLatencyInSamples();
    default: return 0.0f;
    }
}

void QMInstrument::setPlaybackRate(double rate)
{
    playbackRate = rate;
    const juce::ScopedLock sl(voicesLock);
    setCurrentPlaybackSampleRate(rate);
}

void QMInstrument::renderNextBlockOversampled(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                                              int numSamples)
{
    if (buffer.getNumChannels() < 2 || numSamples <= 0)
        return;
    renderNextBlock(buffer, midi, 0, numSamples);
}

QMInstrumentVoice* QMInstrument::getMostRecentVoice() const
{
    QMInstrumentVoice* best = nullptr;
    std::uint32_t bestStamp = 0;
    for (auto* v : voices)
        if (auto* voice = dynamic_cast<QMInstrumentVoice*>(v))
            if (best == nullptr || voice->noteOnStamp.load() > bestStamp)
            {
                best = voice;
                bestStamp = voice->noteOnStamp.load();
            }
    return best;
}
