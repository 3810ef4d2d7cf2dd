// The Master ADSR shaping every note through the real VST3 module: its stage times, sustain and curves as
// heard at the defaults, host automation of "Attack" in a new instance and after a restore, and the
// velocity depth.
#include "E2ESignal.h"
#include "HostNoteFixture.h"
#include "RenderSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;
constexpr double noteOn = 0.1;
// Eleven periods of 440 Hz at 48 kHz: the level of a sine over a window is its amplitude, envelope aside.
constexpr int window = 1200;

// The shape the envelope's stages follow: u from 0 to 1, bent by b.
double bent(double u, double b)
{
    return std::abs(b) < 1.0e-5 ? u : (1.0 - std::exp(b * u)) / (1.0 - std::exp(b));
}

struct Stages
{
    double attack = 0.75, decay = 0.75, sustain = 0.65, release = 2.5;
    // As the voices hear them: the decay and release curves are the parameters' values negated.
    double attackCurve = -3.6, decayCurve = 3.6, releaseCurve = 3.6;

    // Level relative to the peak, t seconds after the note on, the note released at `off`.
    double level(double t, double off) const
    {
        const auto held = [this](double x)
        {
            if (x < attack)
                return bent(x / attack, attackCurve);
            if (x < attack + decay)
                return sustain + bent(1.0 - (x - attack) / decay, decayCurve) * (1.0 - sustain);
            return sustain;
        };
        if (t < off)
            return held(t);
        const double p = (t - off) / release;
        return p >= 1.0 ? 0.0 : held(off) * bent(1.0 - p, releaseCurve);
    }
};

// The sine's amplitude around t seconds (left channel).
double amplitude(const juce::AudioBuffer<float>& audio, double t)
{
    const int centre = static_cast<int>(std::lround(t * rate));
    const int start = std::clamp(centre - window / 2, 0, audio.getNumSamples() - window);
    double sum = 0.0;
    const float* x = audio.getReadPointer(0) + start;
    for (int i = 0; i < window; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(2.0 * sum / window);
}

// The time of the loudest window, searched in 5 ms steps between two times.
double loudest(const juce::AudioBuffer<float>& audio, double from, double to)
{
    double best = from, level = -1.0;
    for (double t = from; t <= to; t += 0.005)
        if (const double a = amplitude(audio, t); a > level)
            level = a, best = t;
    return best;
}

// The last time, in 5 ms steps, whose level is above `threshold`.
double lastAbove(const juce::AudioBuffer<float>& audio, double from, double threshold)
{
    double last = from;
    for (double t = from; t < audio.getNumSamples() / rate - 0.0125; t += 0.005)
        if (amplitude(audio, t) > threshold)
            last = t;
    return last;
}

// The Master ADSR's entry of a saved state; nullptr when none.
juce::XmlElement* masterAdsrOf(juce::XmlElement& state)
{
    if (state.getStringAttribute("type") == "masteradsr")
        return &state;
    for (auto* child : state.getChildIterator())
        if (auto* found = masterAdsrOf(*child))
            return found;
    return nullptr;
}

// Normalised value of "Attack" for a time in seconds (20 x^3).
float attackFor(double seconds)
{
    return static_cast<float>(std::cbrt(seconds / 20.0));
}

class HostMasterEnvelope : public HostNoteFixture
{
protected:
    // One note of 440 Hz at the velocity, released at `offSeconds`, rendered until `total` seconds.
    static juce::AudioBuffer<float> note(zezi::host::RenderSession& s, double offSeconds, double total,
                                         int velocity = 127)
    {
        s.schedule(on(1, 69, velocity), std::llround(noteOn * rate));
        s.schedule(off(1, 69), std::llround(offSeconds * rate));
        return s.renderBlocks(static_cast<int>(std::ceil(total * rate / blockSize)));
    }

    // The peak level of a render of `stages`, from its sustain.
    static double peakOf(const juce::AudioBuffer<float>& audio, const Stages& stages, double sustainAt)
    {
        return amplitude(audio, sustainAt) / stages.sustain;
    }

    // The render follows the stages at the given times after the note on (note released `held` seconds
    // after it).
    static void expectStages(const juce::AudioBuffer<float>& audio, const Stages& stages, double held,
                             std::initializer_list<double> times)
    {
        const double peak = peakOf(audio, stages, noteOn + stages.attack + stages.decay + 0.1);
        ASSERT_GT(peak, 0.01);
        for (const double t : times)
            EXPECT_NEAR(amplitude(audio, noteOn + t) / peak, stages.level(t, held), 0.02)
                << "at " << t << " s";
    }
};
} // namespace

TEST_F(HostMasterEnvelope, TheDefaultsShapeEveryNote)
{
    applyState(sine());
    const Stages stages;
    const double held = 2.4; // the note's length
    const auto audio =
        note(startSession(rate, blockSize), noteOn + held, noteOn + held + stages.release + 0.4);
    ASSERT_TRUE(allFinite(audio));
    const double top = peakOf(audio, stages, noteOn + 2.0);

    EXPECT_NEAR(loudest(audio, noteOn, noteOn + 2.0) - noteOn, stages.attack, 0.02)
        << "attack ends at its peak";
    EXPECT_NEAR(amplitude(audio, noteOn + 1.7) / amplitude(audio, noteOn + 2.3), 1.0, 0.01)
        << "the sustain holds";
    EXPECT_NEAR(lastAbove(audio, noteOn + held, 1.0e-4 * top) - noteOn - held, stages.release, 0.03)
        << "the release ends after its time";
    EXPECT_LT(peak(audio, static_cast<int>((noteOn + held + stages.release + 0.1) * rate), window), 1.0e-5f);
    expectStages(audio, stages, held,
                 {0.05, 0.1875, 0.375, 0.5625, 0.75, 0.9375, 1.125, 1.3125, 1.5, held + 0.3, held + 0.625,
                  held + 1.25, held + 1.875});
}

TEST_F(HostMasterEnvelope, HostAutomationOfTheAttackIsHeardInANewInstanceAndAfterARestore)
{
    Stages quick;
    quick.attack = 0.1;
    const double held = 1.5;
    const auto check = [&](const juce::AudioBuffer<float>& audio)
    {
        ASSERT_TRUE(allFinite(audio));
        EXPECT_NEAR(loudest(audio, noteOn, noteOn + 1.0) - noteOn, quick.attack, 0.015);
        expectStages(audio, quick, held, {0.025, 0.05, 0.1, 0.2, 0.475, 0.85, held + 0.5});
    };

    {
        SCOPED_TRACE("a new instance, never restored");
        zezi::host::PluginHost fresh(PluginFixture::vst3Module(), rate, blockSize);
        fresh.setParameter("Osc 1 Ctrl 1", 0.0f);
        fresh.setParameter("Osc 1 Ctrl 2", 0.0f);
        fresh.setParameter("Attack", attackFor(quick.attack));
        zezi::host::RenderSession s(fresh.instance(), rate, blockSize, false);
        check(note(s, noteOn + held, noteOn + held + 1.0));
    }
    {
        SCOPED_TRACE("after a restore");
        applyState(sine());
        setParameter("Attack", attackFor(quick.attack));
        check(note(startSession(rate, blockSize), noteOn + held, noteOn + held + 1.0));
    }
}

TEST_F(HostMasterEnvelope, TheVelocityDepthScalesTheVelocitysShareOfTheLevel)
{
    const int soft = 40;
    const double v = juce::MPEValue::from7BitInt(soft).as14BitInt() / 16383.0;
    for (const double depth : {0.0, 0.5, 1.0})
    {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        auto state = std::make_unique<juce::XmlElement>(*initialState);
        for (const auto& [key, value] : sine())
            state->setAttribute(key, value);
        auto* master = masterAdsrOf(*state);
        ASSERT_NE(master, nullptr);
        auto* slider = master->getChildByName("sliders")->getChildByAttribute("name", "Depth");
        ASSERT_NE(slider, nullptr);
        slider->setAttribute("value", depth);
        loadState(*state);
        const auto saved = saveState();
        auto* loaded = masterAdsrOf(*saved);
        ASSERT_NE(loaded, nullptr);
        EXPECT_DOUBLE_EQ(loaded->getChildByName("sliders")
                             ->getChildByAttribute("name", "Depth")
                             ->getDoubleAttribute("value"),
                         depth)
            << "the state applies";

        double level[2] = {};
        int k = 0;
        for (const int velocity : {127, soft})
        {
            const auto audio = note(startSession(rate, blockSize), 2.2, 2.4, velocity);
            level[k++] = amplitude(audio, 2.0);
        }
        ASSERT_GT(level[0], 0.01);
        EXPECT_NEAR(level[1] / level[0], v * depth + (1.0 - depth), 0.01);
    }
}
} // namespace zezi::e2e
