#include "SynthTestSupport.h"
#include "VoiceTestSupport.h"
#include "support/AllocationCounter.h"

#include "modulation/ModulationComponent.h"
#include "modulation/PinComponent.h"
#include "modulation/modulators/MidiInModulator.h"
#include "processor/parameters/QMPitchParameters.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace
{

using namespace voicetest;

TEST(ZeziVoice, TheProcessorPlaysItsFourRealVoices)
{
    VoiceRig rig;
    ASSERT_EQ(rig.voiceCount(), 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(rig.voice(i), nullptr);
    rig.plainSine();
    rig.render(0.5, {{0, on(69)}});
    EXPECT_NEAR(synthtest::zeroCrossingFrequency(rig.slice(0.1, 0.5), rig.sampleRate), 440.0, 0.5);
    EXPECT_GT(rms(rig.slice(0.1, 0.5)), 0.01);
}

// Counts sign changes, a rough pitch over a handful of samples.
int signChanges(const std::vector<float>& x)
{
    int n = 0;
    for (size_t i = 1; i < x.size(); ++i)
        n += (x[i - 1] < 0.0f) != (x[i] < 0.0f);
    return n;
}

TEST(ZeziVoice, ANoteSoundsAtItsOwnPitchFromItsFirstSamples)
{
    for (const bool takeOver : {false, true})
    {
        SCOPED_TRACE(takeOver ? "voice taken over while sounding" : "voice silent before");
        VoiceRig rig(48000.0, 32);
        rig.processor->setVoiceMode(1, false);
        rig.fastEnvelopes();
        rig.plainSine();
        // 110 Hz first; then 1760 Hz on the same voice.
        rig.render(0.3, {{0, on(45)}});
        if (!takeOver)
            rig.render(0.2, {{rig.rendered, off(45)}});
        const int start = rig.rendered;
        rig.render(0.1, {{start, on(93)}});
        // A period of 1760 Hz is 27 samples: the first 100 samples hold several, 110 Hz less than one.
        const std::vector<float> first(rig.left.begin() + start + 5, rig.left.begin() + start + 100);
        EXPECT_GE(signChanges(first), 6);
    }
}

TEST(ZeziVoice, LegatoGlidesOverTheSquaredLegatoTime)
{
    VoiceRig rig;
    rig.processor->setVoiceMode(1, true);
    rig.fastEnvelopes();
    rig.plainSine();
    rig.setScaled(I::legato, 0.5f); // 0.25 s
    const double from = noteHz(57), to = noteHz(69);
    rig.render(0.4, {{0, on(57)}});
    rig.render(1.0, {{rig.rendered, on(69)}});
    EXPECT_NEAR(synthtest::zeroCrossingFrequency(rig.slice(0.2, 0.39), rig.sampleRate), from, 0.5);
    // Exponential glide: 90 % of the way at half the time, 99 % at the full time.
    const double half = synthtest::zeroCrossingFrequency(rig.slice(0.4 + 0.115, 0.4 + 0.135), rig.sampleRate);
    EXPECT_NEAR((half - from) / (to - from), 0.9, 0.04);
    const double early = synthtest::zeroCrossingFrequency(rig.slice(0.4 + 0.02, 0.4 + 0.04), rig.sampleRate);
    EXPECT_LT((early - from) / (to - from), 0.6);
    EXPECT_NEAR(synthtest::zeroCrossingFrequency(rig.slice(0.4 + 0.3, 1.4), rig.sampleRate), to, 1.0);
    EXPECT_FLOAT_EQ(rig.voice(0)->glide.time, 0.25f);
}

TEST(ZeziVoice, VelocityScalesTheLevelByTheMasterEnvelopeDepth)
{
    for (const float depth : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        double level[2] = {};
        double gain[2] = {};
        const int velocities[2] = {127, 40};
        for (int k = 0; k < 2; ++k)
        {
            VoiceRig rig;
            ASSERT_TRUE(mastertest::setVelocityDepth(*rig.processor, depth));
            rig.plainSine();
            rig.render(0.5, {{0, on(69, velocities[k])}});
            level[k] = rms(rig.slice(0.2, 0.5));
            const float v = rig.voice(0)->getCurrentlyPlayingNote().noteOnVelocity.as14BitInt() / 16383.0f;
            gain[k] = v * depth + (1.0f - depth);
            EXPECT_FLOAT_EQ(rig.voice(0)->velocityGain.target, static_cast<float>(gain[k]));
        }
        EXPECT_NEAR(level[1] / level[0], gain[1] / gain[0], 0.01);
    }
}

TEST(ZeziVoice, AChangedMasterEnvelopeReachesASoundingNote)
{
    VoiceRig rig;
    rig.plainSine();
    rig.render(0.1, {{0, on(69)}});
    mastertest::setMasterEnvelope(*rig.processor, {0.5f, 0.25f, 0.8f, 0.75f});
    rig.render(0.05);
    EXPECT_FLOAT_EQ(rig.voice(0)->sustainLevel.target, 0.8f);
    EXPECT_FLOAT_EQ(rig.voice(0)->envelope.releaseTime, 0.75f);
    EXPECT_FLOAT_EQ(rig.voice(0)->envelope.attackTime, 0.5f);
}

TEST(ZeziVoice, TransposeAndTuneMoveTheSections)
{
    VoiceRig rig;
    rig.plainSine();
    auto& transpose = rig.parameter(I::transpose);
    transpose.setValue(transpose.convertTo0to1(12.0f));
    ASSERT_NEAR(transpose.getModulatedValue(), 2.0f, 1e-4f);
    rig.render(0.4, {{0, on(57)}});
    EXPECT_NEAR(synthtest::zeroCrossingFrequency(rig.slice(0.1, 0.4), rig.sampleRate), 2.0 * noteHz(57), 0.5);
    EXPECT_NEAR(rig.voice(0)->oscillator1.banks[0].selected->frequency, 2.0 * noteHz(57), 0.01);
}

TEST(ZeziVoice, WithOneSectionDisabledTheMixerStepsAside)
{
    VoiceRig rig;
    rig.setItem(I::osc1Enable, 0, 2);
    rig.setItem(I::osc2Enable, 1, 2);
    rig.setNormalised(I::osc2Ctrl1, 0.0f);
    rig.setNormalised(I::osc2Ctrl2, 0.0f);
    rig.setItem(I::mixMode, 3, 8); // ring modulation would move the partials
    rig.setScaled(I::mixSpecial, 0.7f);
    rig.render(0.5, {{0, on(69)}});
    EXPECT_FALSE(rig.voice(0)->mixer.on);
    EXPECT_EQ(rig.voice(0)->mixer.mode, 3);
    const auto x = rig.slice(0.1, 0.5);
    EXPECT_NEAR(synthtest::zeroCrossingFrequency(x, rig.sampleRate), 440.0, 0.5);
    EXPECT_GT(synthtest::amplitudeAt(x, 440.0, rig.sampleRate), 0.01);
    EXPECT_LT(synthtest::amplitudeAt(x, 880.0, rig.sampleRate), 1e-3);
}

// A note that starts from silence mixes in its mode from its first sample, as the patch was saved; a mode
// changed while it sounds glides in.
TEST(ZeziVoice, ANoteFromSilenceTakesTheMixModeAtOnceAndASoundingOneGlides)
{
    VoiceRig rig;
    rig.twoUnisonSections();
    // A first note leaves the voice silent with both sections and the mixer on.
    rig.render(0.1, {{0, on(60)}, {rig.at(0.05), off(60)}});
    const auto& mixer = rig.voice(0)->mixer;
    ASSERT_TRUE(mixer.on);
    rig.setItem(I::mixMode, 3, 8);
    rig.render(0.001, {{rig.rendered, on(60)}});
    EXPECT_FALSE(mixer.isGliding());
    EXPECT_EQ(mixer.mode, 3);

    rig.setItem(I::mixMode, 5, 8);
    rig.render(0.003); // past the next parameter read
    EXPECT_TRUE(mixer.isGliding());
    EXPECT_EQ(mixer.mode, 5);
    rig.render(2.0 * ZeziOscillatorMixer::modeGlideSeconds);
    EXPECT_FALSE(mixer.isGliding());
}

TEST(ZeziVoice, KillingASoundingVoiceKeepsItsLevelForTheNextNote)
{
    VoiceRig rig;
    rig.plainSine();
    rig.render(0.2, {{0, on(69)}});
    auto* v = rig.voice(0);
    const float level = v->envelope.output;
    ASSERT_GT(level, 0.5f);
    v->killVoice();
    EXPECT_FALSE(v->isActive());
    EXPECT_EQ(v->envelope.output, level);
    rig.render(0.01, {{rig.rendered, on(72)}});
    EXPECT_TRUE(v->isActive());
    EXPECT_GE(v->envelope.startLevel, level * 0.99f);
}

TEST(ZeziVoice, RenderingAndParameterUpdatesNeverAllocate)
{
    VoiceRig rig;
    rig.setItem(I::osc2Enable, 1, 2);
    rig.setItem(I::osc1UniNum, 7, 8);
    rig.setItem(I::osc2Stereo, 1, 2);
    rig.render(0.05, {{0, on(60)}, {10, on(64)}});
    auto* v = rig.voice(0);
    ScopedAllocationCounter counter;
    float sum = 0.0f;
    for (int n = 0; n < 5000; ++n)
    {
        if (n % 100 == 0)
            v->updateParameters();
        const auto f = v->renderNextFrame();
        sum += f.left + f.right;
    }
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
}

TEST(ZeziVoice, RandomVoiceParameterSweepsStayFiniteAndBounded)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const int factor : {1, 4})
    {
        VoiceRig rig(44100.0, 128);
        rig.processor->onlineOversampling = factor;
        rig.processor->updateOversampledRate();
        rig.fastEnvelopes();
        float loudest = 0.0f;
        bool finite = true;
        for (int round = 0; round < 24; ++round)
        {
            for (int index = I::attack; index < I::outGain; ++index)
                rig.setNormalised(index, unit(random));
            rig.setNormalised(I::transpose, unit(random));
            rig.setNormalised(I::legato, unit(random));
            rig.setItem(I::osc1Enable, 1, 2);
            if (round % 3 == 0)
                rig.setNormalised(I::cutoff, 1.0f);
            const int note = 20 + static_cast<int>(unit(random) * 90.0f);
            rig.render(0.08, {{rig.rendered, on(note, 1 + static_cast<int>(unit(random) * 126.0f))},
                              {rig.rendered + 2000, off(note)}});
        }
        for (const float v : rig.left)
        {
            finite = finite && std::isfinite(v);
            loudest = std::max(loudest, std::fabs(v));
        }
        for (const float v : rig.right)
            finite = finite && std::isfinite(v);
        EXPECT_TRUE(finite) << "factor " << factor;
        EXPECT_LT(loudest, 20.0f) << "factor " << factor;
    }
}

// The copies' base frequencies as the voice's present pitch, tunes and spreads give them.
void expectSectionsAtThePresentPitch(const ZeziVoice& v)
{
    const float pitch = v.getTunedFrequency();
    const std::pair<const ZeziUnisonOscillator*, float> sections[] = {{&v.oscillator1, v.oscillator1Tune},
                                                                      {&v.oscillator2, v.oscillator2Tune}};
    for (const auto& [section, tune] : sections)
    {
        const float f = pitch * tune;
        const auto& banks = section->banks;
        const int copies =
            section->unisonCount > 1 && banks[0].selected->supportsUnison ? section->unisonCount : 1;
        const float k = section->detune * f * section->detune * section->unisonGain;
        ASSERT_EQ(banks[0].selected->baseFrequency, f);
        for (int i = 1; i < copies; ++i)
            ASSERT_EQ(banks[static_cast<size_t>(i)].selected->baseFrequency, f + static_cast<float>(i) * k)
                << "copy " << i;
    }
}

// The voice writes its pitch to the sections only when the pitch moved since the last parameter read:
// after every sample, whatever moved, each sounding voice's copies must hold what a fresh write gives.
TEST(ZeziVoice, SectionsHoldThePresentPitchAfterEverySample)
{
    struct Step
    {
        const char* name;
        int parameter; // -1: none
        float normalised;
        std::vector<juce::MidiMessage> midi;
    };
    const std::vector<Step> steps{
        {"pitch bend", -1, 0.0f, {juce::MidiMessage::pitchWheel(1, 12000)}},
        {"transpose", I::transpose, 0.62f, {}},
        {"unison detune", I::osc1UniTune, 0.7f, {}},
        {"oscillator tune", I::osc2Tune, 0.4f, {}},
        {"unison count", I::osc1UniNum, 4.0f / 7.0f, {}},
        {"kind", I::osc1Mode, 3.0f / 25.0f, {}},
        {"second note", -1, 0.0f, {on(64)}},
        {"bend back and release", -1, 0.0f, {juce::MidiMessage::pitchWheel(1, 8192), off(57)}},
        {"retrigger", -1, 0.0f, {on(57)}},
    };
    for (const bool legato : {false, true})
    {
        SCOPED_TRACE(legato ? "legato" : "poly");
        VoiceRig rig(48000.0, 1);
        rig.processor->setVoiceMode(legato ? 1 : 4, legato);
        rig.setScaled(I::legato, 0.3f);
        rig.twoUnisonSections();
        rig.setNormalised(I::osc2UniTune, 0.5f);
        rig.render(1.0 / rig.sampleRate, {{0, on(57)}});
        for (const auto& step : steps)
        {
            SCOPED_TRACE(step.name);
            if (step.parameter >= 0)
                rig.setNormalised(step.parameter, step.normalised);
            // Past two parameter reads of the voices.
            for (int n = 0; n < 250; ++n)
            {
                std::vector<std::pair<int, juce::MidiMessage>> events;
                if (n == 0)
                    for (const auto& m : step.midi)
                        events.emplace_back(rig.rendered, m);
                rig.render(1.0 / rig.sampleRate, events);
                for (int i = 0; i < rig.voiceCount(); ++i)
                {
                    if (const auto* v = rig.voice(i); v->isActive() && !v->finished)
                    {
                        ASSERT_NO_FATAL_FAILURE(expectSectionsAtThePresentPitch(*v))
                            << "voice " << i << " sample " << n;
                    }
                }
            }
        }
    }
}

// Blocks render the voices in spans (controls, then both sections, then mix, filter, gain and pan); frame
// by frame is the reference. Every voice, seed and clock runs alike, so the outputs agree bit for bit:
// through chords, releases that end voices mid-block, bends, a moving cutoff, legato glides and oversampling.
// A span takes once what holds over its frames (the clock's quiet ticks, the pitch, a settled envelope stage,
// velocity gain, pressure and timbre); the moving cases change each of these inputs while notes sound: bent
// envelope stages whose times, bends and sustain change mid-stage, the velocity depth, the transposition and
// tuning, pressure and timbre, and row cables into voice parameters and the transposition.
struct SpansCase
{
    const char* name;
    int factor;
    bool legato;
    bool moving = false;
};

class ZeziVoiceSpansTest : public ::testing::TestWithParam<SpansCase>
{
};

struct SeededRigProcessor : ZeziAudioProcessor
{
    SeededRigProcessor() : ZeziAudioProcessor(4321u) {}
};

// Long bent envelope stages, cables from the last LFO into voice parameters and the transposition, and
// changes of the envelope, velocity depth, transposition, pressure and timbre while notes sound.
void playMovingInputs(VoiceRig& rig, std::vector<std::pair<int, juce::MidiMessage>> events)
{
    mastertest::setMasterEnvelope(*rig.processor, {0.03f, 0.04f, 0.6f, 0.02f});
    rig.setNormalised(I::attackCurve, 0.2f);
    rig.setNormalised(I::decayCurve, 0.8f);
    rig.setNormalised(I::releaseCurve, 0.8f);
    auto& row = *rig.processor->modulationManager;
    auto* lfo = row.getFrame(row.getNumFrames() - 1);
    ASSERT_NE(lfo, nullptr);
    const auto pin = [&rig](int index)
    {
        return dynamic_cast<PinComponent*>(rig.parameter(index).getModulationPin());
    };
    for (const int target : {I::cutoff, I::osc1Tune, I::transpose})
        row.connectPins(lfo->getOutputSource(0), pin(target));
    // The MIDI Input frame's pressure and timbre, which the voice's clock reads.
    auto* midi = row.getFrame(1);
    ASSERT_NE(midi, nullptr);
    ASSERT_NE(dynamic_cast<MidiInModulator*>(midi->getModulator()), nullptr);
    row.connectPins(midi->getOutputSource(MidiInModulator::pressureOutput), pin(I::osc1Ctrl1));
    row.connectPins(midi->getOutputSource(MidiInModulator::timbreOutput), pin(I::pan));
    row.refreshAllFrames();
    events.emplace_back(rig.at(0.02), juce::MidiMessage::channelPressureChange(1, 90));
    events.emplace_back(rig.at(0.035), juce::MidiMessage::controllerEvent(1, 74, 20));
    events.emplace_back(rig.at(0.2), juce::MidiMessage::pitchWheel(1, 3000));
    events.emplace_back(rig.at(0.21), on(47, 30));
    events.emplace_back(rig.at(0.22), on(59, 127));
    // Each setting alone, so a stage's step glides under a settled bend and the other way round.
    // Every render takes the events of its own stretch.
    const auto play = [&rig, &events](double seconds)
    {
        rig.render(seconds, events);
    };
    play(0.02);
    rig.setScaled(I::attack, 0.05f);
    play(0.015);
    rig.setNormalised(I::attackCurve, 0.9f);
    play(0.015);
    rig.setScaled(I::decay, 0.02f);
    play(0.02);
    rig.setNormalised(I::decayCurve, 0.3f);
    play(0.015);
    rig.setScaled(I::sustain, 0.3f);
    play(0.015);
    ASSERT_TRUE(mastertest::setVelocityDepth(*rig.processor, 0.4f));
    rig.setNormalised(I::transpose, 0.6f);
    play(0.05);
    rig.setScaled(I::sustain, 0.8f);
    play(0.15);
}

std::vector<float> playSpans(const SpansCase& c, bool spans, bool reuseReads = true)
{
    VoiceRig rig(44100.0, 96);
    rig.processor = std::make_unique<SeededRigProcessor>();
    rig.processor->onlineOversampling = c.factor;
    rig.processor->prepareToPlay(44100.0, 96);
    rig.fastEnvelopes();
    rig.processor->setVoiceMode(c.legato ? 1 : 16, c.legato);
    rig.setScaled(I::legato, 0.2f);
    rig.twoUnisonSections();
    rig.setNormalised(I::osc1Ctrl3, 0.0f);
    rig.setNormalised(I::osc2Mode, 5.0f / 25.0f);
    rig.setItem(I::filterEnable, 1, 2);
    rig.setNormalised(I::filterMode, 7.0f / 14.0f);
    for (int i = 0; i < rig.voiceCount(); ++i)
    {
        rig.voice(i)->spans = spans;
        rig.voice(i)->reuseReads = reuseReads;
    }
    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (int n = 0; n < 12; ++n)
    {
        events.emplace_back(rig.at(0.013 * n) + n, on(40 + 5 * n, 60 + 5 * n));
        events.emplace_back(rig.at(0.05 + 0.011 * n) + 3 * n, off(40 + 5 * n));
    }
    events.emplace_back(rig.at(0.09), juce::MidiMessage::pitchWheel(1, 11000));
    events.emplace_back(rig.at(0.12), on(52));
    if (!c.moving)
    {
        rig.render(0.1, events);
        rig.setNormalised(I::cutoff, 0.2f);
        rig.render(0.15);
    }
    else
        playMovingInputs(rig, events);
    auto out = rig.left;
    out.insert(out.end(), rig.right.begin(), rig.right.end());
    return out;
}

size_t differingSamples(const std::vector<float>& a, const std::vector<float>& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i]) ? 1 : 0;
    return differing;
}

TEST_P(ZeziVoiceSpansTest, BlocksSoundAsFrameByFrame)
{
    const auto frames = playSpans(GetParam(), false);
    const auto spans = playSpans(GetParam(), true);
    ASSERT_EQ(frames.size(), spans.size());
    EXPECT_EQ(differingSamples(frames, spans), 0u);
    EXPECT_GT(rms(frames), 0.001);
}

// The clock's reads skipped while no parameter, modulation sum or row changed: the cables' sums, the
// envelope's and velocity depth's writes, the transposition and the legato glide of the moving cases are
// heard as when every read reads.
TEST_P(ZeziVoiceSpansTest, SkippedReadsSoundAsFullReads)
{
    const auto full = playSpans(GetParam(), true, false);
    const auto skipping = playSpans(GetParam(), true, true);
    ASSERT_EQ(full.size(), skipping.size());
    EXPECT_EQ(differingSamples(full, skipping), 0u);
}

// Held notes, settled between writes, so that every read in between finds nothing changed; then one write
// at a time, each heard from the next read on as a full read hears it, and a settled note retriggered.
std::vector<float> playHeldWrites(int factor, bool reuseReads)
{
    VoiceRig rig(44100.0, 96);
    rig.processor = std::make_unique<SeededRigProcessor>();
    rig.processor->onlineOversampling = factor;
    rig.processor->prepareToPlay(44100.0, 96);
    rig.fastEnvelopes();
    rig.processor->setVoiceMode(8, false);
    rig.twoUnisonSections();
    rig.setItem(I::filterEnable, 1, 2);
    rig.setNormalised(I::filterMode, 7.0f / 14.0f);
    for (int i = 0; i < rig.voiceCount(); ++i)
        rig.voice(i)->reuseReads = reuseReads;
    rig.render(0.1, {{0, on(48)}, {rig.at(0.01), on(55)}, {rig.at(0.02), on(60)}});
    const std::vector<std::pair<int, float>> writes{
        {I::cutoff, 0.3f},           {I::resonance, 0.6f},   {I::osc1Ctrl1, 0.8f},
        {I::osc1UniNum, 0.2f},       {I::osc1UniTune, 0.7f}, {I::pan, 0.7f},
        {I::osc1Tune, 0.6f},         {I::mixSpecial, 0.2f},  {I::filterMode, 3.0f / 14.0f},
        {I::osc1Mode, 5.0f / 25.0f}, {I::osc2Enable, 0.0f},  {I::sustain, 0.3f}};
    for (const auto& [index, value] : writes)
    {
        rig.setNormalised(index, value);
        rig.render(0.04);
    }
    // The settled note at 55 again, and a bend.
    rig.render(0.05, {{rig.rendered + 10, off(55)},
                      {rig.rendered + 200, on(55, 40)},
                      {rig.rendered + 900, juce::MidiMessage::pitchWheel(1, 12000)}});
    auto out = rig.left;
    out.insert(out.end(), rig.right.begin(), rig.right.end());
    return out;
}

TEST(ZeziVoice, WritesBetweenSettledReadsAreHeardAsFullReadsHearThem)
{
    for (const int factor : {1, 2})
    {
        SCOPED_TRACE(factor);
        const auto full = playHeldWrites(factor, false);
        const auto skipping = playHeldWrites(factor, true);
        ASSERT_EQ(full.size(), skipping.size());
        EXPECT_EQ(differingSamples(full, skipping), 0u);
        EXPECT_GT(rms(full), 0.001);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ZeziVoiceSpansTest,
                         ::testing::Values(SpansCase{"Poly", 1, false}, SpansCase{"PolyTwice", 2, false},
                                           SpansCase{"Legato", 1, true},
                                           SpansCase{"PolyMoving", 1, false, true},
                                           SpansCase{"PolyTwiceMoving", 2, false, true},
                                           SpansCase{"LegatoMoving", 1, true, true}),
                         [](const ::testing::TestParamInfo<SpansCase>& info) { return info.param.name; });

} // namespace
