#pragma once

#include "plugin/processor/MasterEnvelopeSettings.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "synth/QMInstrument.h"
#include "synth/ZeziVoice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace voicetest
{

namespace I = ZeziParameterIndex;

// The synthesizer processor with its real voices, played block by block; the Master ADSR gives the notes a
// fast envelope, since the envelope is not what these tests are about.
struct VoiceRig
{
    explicit VoiceRig(double rate = 48000.0, int blockSize = 64) : sampleRate(rate), block(blockSize)
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(rate, blockSize);
        fastEnvelopes();
    }

    void fastEnvelopes() { mastertest::setMasterEnvelope(*processor, {0.002f, 0.002f, 0.65f, 0.005f}); }

    int voiceCount() const { return processor->instrument->getNumVoices(); }
    ZeziVoice* voice(int i) const { return dynamic_cast<ZeziVoice*>(processor->instrument->getVoice(i)); }
    QMParameter& parameter(int index) const { return *processor->getParameterByIndex(index); }
    void setNormalised(int index, float v) { parameter(index).setValue(v); }
    void setScaled(int index, float v) { parameter(index).setScaledValue(v, true); }
    // A combo box or switch by its item index.
    void setItem(int index, int item, int items)
    {
        setNormalised(index, static_cast<float>(item) / (items - 1));
    }

    // Oscillator 1 as a plain sine, oscillator 2 off, no unison.
    void plainSine()
    {
        setNormalised(I::osc1Ctrl1, 0.0f);
        setNormalised(I::osc1Ctrl2, 0.0f);
        setItem(I::osc1Enable, 1, 2);
        setItem(I::osc2Enable, 0, 2);
    }

    // Both sections on, oscillator 1 in unison of 7 detuned by 0.3, oscillator 2 in unison of 2.
    void twoUnisonSections()
    {
        setItem(I::osc1Enable, 1, 2);
        setItem(I::osc2Enable, 1, 2);
        setScaled(I::osc1UniNum, 7.0f);
        setScaled(I::osc2UniNum, 2.0f);
        setNormalised(I::osc1UniTune, 0.3f);
    }

    // Renders whole blocks for at least `seconds`; events at host sample offsets from now.
    void render(double seconds, std::vector<std::pair<int, juce::MidiMessage>> events = {})
    {
        const int total = static_cast<int>(std::ceil(seconds * sampleRate / block)) * block;
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += block)
        {
            midi.clear();
            for (const auto& [at, message] : events)
                if (at - rendered >= start && at - rendered < start + block)
                    midi.addEvent(message, at - rendered - start);
            buffer.clear();
            processor->processBlock(buffer, midi);
            left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
            right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + block);
        }
        rendered += total;
    }

    int at(double seconds) const { return static_cast<int>(seconds * sampleRate); }

    std::vector<float> slice(double fromSeconds, double toSeconds, bool rightChannel = false) const
    {
        const auto& x = rightChannel ? right : left;
        return {x.begin() + at(fromSeconds), x.begin() + at(toSeconds)};
    }

    std::unique_ptr<ZeziAudioProcessor> processor;
    double sampleRate;
    int block;
    int rendered = 0;
    std::vector<float> left, right;
};

inline juce::MidiMessage on(int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity));
}

inline juce::MidiMessage off(int note)
{
    return juce::MidiMessage::noteOff(1, note);
}

inline double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

inline double rms(const std::vector<float>& x)
{
    double s = 0.0;
    for (const float v : x)
        s += static_cast<double>(v) * v;
    return std::sqrt(s / static_cast<double>(x.size()));
}

} // namespace voicetest
