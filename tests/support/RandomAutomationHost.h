#pragma once

// A restless host shared by the unit and end-to-end tests: one processor reused over many short
// sessions. Before every small block each automatable parameter jumps to a random value; each session
// plays one note; between sessions the host resets the processor, or releases it and prepares it again
// at another rate and block size. Every sample must come out finite, bounded and not subnormal.
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace zezi::automation
{

constexpr std::array<double, 4> sampleRates = {44100.0, 48000.0, 96000.0, 192000.0};
constexpr std::array<int, 4> preparedBlockSizes = {16, 32, 256, 1024};
// The block the host plays is small, so the parameters jump often.
constexpr int playedBlock = 32;
// Resonant filters near self-oscillation ring loud; only a blow-up passes this.
constexpr float saneBound = 1.0e4f;

// A count from the environment (for longer runs by hand), else the fallback.
inline int environmentCount(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && v > 0 && v < 1000000 ? static_cast<int>(v) : fallback;
}

class RandomAutomationHost
{
public:
    // Jumps the given parameters (a module's own, without a wrapper's controller stand-ins).
    RandomAutomationHost(juce::AudioProcessor& processorToDrive,
                         const juce::Array<juce::AudioProcessorParameter*>& parametersToJump,
                         std::uint32_t seed, int blocksPerSession)
        : processor(processorToDrive), jumped(parametersToJump), blocks(blocksPerSession)
    {
        random.seed(seed);
        midi.ensureSize(256);
    }

    // Plays one session; returns what went wrong, empty while every sample was sound.
    std::string playSession(int session)
    {
        const std::string change = changeHost(session);
        const int note = between(24, 96);
        const int noteOffBlock = blocks * 3 / 4;
        juce::AudioBuffer<float> view;
        for (int b = 0; b < blocks; ++b)
        {
            for (auto* p : jumped)
                if (p->isAutomatable())
                    p->setValue(anyValue());
            midi.clear();
            if (b == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(between(1, 127))),
                              between(0, played - 1));
            if (b == noteOffBlock)
                midi.addEvent(juce::MidiMessage::noteOff(1, note), between(0, played - 1));
            view.setDataToReferTo(buffer.getArrayOfWritePointers(), 2, played);
            view.clear();
            processor.processBlock(view, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < played; ++i)
                {
                    const float x = view.getSample(ch, i);
                    const float a = std::fabs(x);
                    if (std::isfinite(x) && a <= saneBound && (a == 0.0f || a >= FLT_MIN))
                    {
                        loudest = std::max(loudest, a);
                        continue;
                    }
                    return "session " + std::to_string(session) + " (" + change + ", " +
                           std::to_string(rate) + " Hz, blocks of " + std::to_string(played) + "), block " +
                           std::to_string(b) + ", channel " + std::to_string(ch) + ", sample " +
                           std::to_string(i) + ": " + std::to_string(x);
                }
        }
        return {};
    }

    double rate = sampleRates[0];
    // The largest magnitude so far, so a test can tell the sessions made sound.
    float loudest = 0.0f;

private:
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    template <typename T, std::size_t N> T pick(const std::array<T, N>& values)
    {
        return values[static_cast<std::size_t>(between(0, static_cast<int>(N) - 1))];
    }
    // A value 0..1 that lands on either end one time in ten.
    float anyValue()
    {
        const int r = between(0, 19);
        if (r < 2)
            return static_cast<float>(r);
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    }

    void prepare(double newRate, int maximumBlock)
    {
        rate = newRate;
        processor.prepareToPlay(newRate, maximumBlock);
        buffer.setSize(2, maximumBlock);
        played = std::min(playedBlock, maximumBlock);
    }

    // What a host does between sessions: nothing, a reset, or a new rate and block size with or
    // without releasing first.
    std::string changeHost(int session)
    {
        if (session == 0)
        {
            prepare(pick(sampleRates), pick(preparedBlockSizes));
            return "first";
        }
        switch (between(0, 3))
        {
        case 0:
            return "kept";
        case 1:
            processor.reset();
            return "reset";
        case 2:
            processor.releaseResources();
            prepare(pick(sampleRates), pick(preparedBlockSizes));
            return "released and prepared";
        default:
            prepare(pick(sampleRates), pick(preparedBlockSizes));
            return "prepared";
        }
    }

    juce::AudioProcessor& processor;
    const juce::Array<juce::AudioProcessorParameter*> jumped;
    const int blocks;
    int played = playedBlock;
    std::mt19937 random;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

} // namespace zezi::automation
