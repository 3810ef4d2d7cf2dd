#pragma once

#include "processor/ZeziAudioProcessor.h"
#include "synth/QMInstrument.h"
#include "synth/ZeziVoice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <xmmintrin.h>

// MXCSR bits: flush-to-zero (15) and denormals-are-zero (6).
constexpr std::uint32_t flushAndZeroBits = 0x8040u;

// What a stream of samples held: the first bad sample is enough to fail, the largest for the message.
struct SampleProbe
{
    std::int64_t samples = 0;
    std::int64_t nonFinite = 0;
    std::int64_t subnormal = 0;
    std::int64_t withoutFlush = 0;
    float largest = 0.0f;

    void check(float x) noexcept
    {
        ++samples;
        if (!std::isfinite(x))
            ++nonFinite;
        else
        {
            const float a = std::fabs(x);
            if (a != 0.0f && a < FLT_MIN)
                ++subnormal;
            if (a > largest)
                largest = a;
        }
    }
    void checkFlushMode() noexcept
    {
        if ((_mm_getcsr() & flushAndZeroBits) != flushAndZeroBits)
            ++withoutFlush;
    }
};

// The synthesizer voice, watched: every frame it returns and the floating-point mode it runs in.
class ProbeVoice : public ZeziVoice
{
public:
    ProbeVoice(QMPluginProcessor& p, int index, SampleProbe& sink) : ZeziVoice(p, index), probe(sink) {}

    StereoFrame renderNextFrame() override
    {
        probe.checkFlushMode();
        const auto frame = ZeziVoice::renderNextFrame();
        probe.check(frame.left);
        probe.check(frame.right);
        return frame;
    }

private:
    SampleProbe& probe;
};

// The synthesizer processor with watched voices and a render hook that records the floating-point mode
// each block renders in. Its seed sequence starts at startSeed, so one start repeats a session exactly.
class SoakProcessor : public ZeziAudioProcessor
{
public:
    explicit SoakProcessor(std::uint32_t startSeed) : ZeziAudioProcessor(startSeed)
    {
        const gam::SeedSequence::Scope seeding(seeds);
        {
            const juce::ScopedLock sl(instrument->getVoiceLock());
            instrument->clearVoices();
        }
        for (int i = 0; i < 4; ++i)
            createVoice(i);
    }

    void createVoice(int index) override
    {
        auto* voice = new ProbeVoice(*this, index, voiceProbe);
        const juce::ScopedLock sl(instrument->getVoiceLock());
        voice->setCurrentSampleRate(instrument->getPlaybackRate());
        instrument->addVoice(voice);
    }

    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        renderProbe.checkFlushMode();
        ++renders;
        ZeziAudioProcessor::renderBlock(buffer, midi);
    }

    SampleProbe voiceProbe;
    SampleProbe renderProbe;
    std::int64_t renders = 0;
};
