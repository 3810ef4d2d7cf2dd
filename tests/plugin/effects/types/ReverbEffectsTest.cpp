/*
 * Checks four reverb effects, from the numbers handed to their cores to the sound of their tails.
 * Most tests build an effect on its own, set its parameters, call updateParameters so that the
 * core receives them, and then pull audio through processStereoFrame one frame at a time. Tails
 * are judged by level: burstResponse records the answer to a short noise burst and rms compares
 * time windows of it. The noise comes from generators with fixed seeds, so a failure can be
 * repeated. The last test works through an effect row instead and compares parameter values before
 * and after a restore from saved state.
 */
#include "EffectTypesTestSupport.h"

#include "effects/types/DattorroVerbEffect.h"
#include "effects/types/DiffuseEffect.h"
#include "effects/types/OGVerbEffect.h"
#include "effects/types/SchroederVerbEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButtonModulated.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>
#include <thread>

using namespace effects_test;

namespace
{
using ReverbFacts = RateFixture;

// RMS of the wet output over [from, to) seconds after a 10 ms burst.
std::vector<float> burstResponse(Effect& e, double seconds)
{
    // The settings are pushed before the reset, so the recording starts from cleared state with
    // the caller's parameters already handed over.
    e.updateParameters();
    e.reset();
    juce::Random random(3);
    const int n = (int)(seconds * rate);
    std::vector<float> out((size_t)n);
    for (int i = 0; i < n; ++i)
    {
        // Parameters are pushed again every 100 frames while audio runs, so the recording also
        // covers updates in the middle of a tail.
        if (i % 100 == 0)
            e.updateParameters();
        // The noise lasts 480 samples at 48 kHz, lies within -0.5 to 0.5 and is the same on both
        // channels. Only the left output is kept.
        const float x = i < (int)(0.01 * rate) ? random.nextFloat() - 0.5f : 0.0f;
        const auto y = e.processStereoFrame({x, x});
        out[(size_t)i] = y.left;
    }
    return out;
}

// The window is half open and given in seconds. It must hold at least one sample, since the sum is
// divided by its length, and must end within the recording, since the indexes are not checked.
float rms(const std::vector<float>& v, double from, double to)
{
    double sum = 0.0;
    const int a = (int)(from * rate), b = (int)(to * rate);
    for (int i = a; i < b; ++i)
        sum += (double)v[(size_t)i] * v[(size_t)i];
    return (float)std::sqrt(sum / (b - a));
}
} // namespace

TEST_F(ReverbFacts, CalvexPlateSettings)
{
    struct Case
    {
        float decay, rate, depth, diffuse, tail;
        // d1 to d4 are the two input diffusions followed by the two decay diffusions, in the order
        // of the checks below.
        float expectDecay, d1, d2, d3, d4;
    };
    // The rows follow these rules: d1 is 0.99 x diffuse. d2 is d1 + 0.125 for the rows up to
    // diffuse 0.5 and d1 - 0.125 for those from 0.6, so 0.5 gives 0.62 but 0.6 gives 0.469. d3 is
    // 0.7 x tail. d4 is the resulting decay + 0.15 held within 0.25 to 0.5: decay 0.1 gives 0.173
    // + 0.15 = 0.323, while 0.04 gives 0.237 and is raised to 0.25. Full modulation rate and depth
    // take 0.04 off the decay.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.975f, 0.495f, 0.62f, 0.7f, 0.5f},
        {0.0f, 0.0f, 0.0f, 0.6f, 0.0f, 0.0f, 0.594f, 0.469f, 0.0f, 0.25f},
        {1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.935f, 0.495f, 0.62f, 0.35f, 0.5f},
        {0.1f, 0.0f, 0.0f, 0.0f, 0.707f, 0.975f * std::pow(0.1f, 0.75f), 0.0f, 0.125f, 0.4949f,
         0.975f * std::pow(0.1f, 0.75f) + 0.15f},
        {0.04f, 0.0f, 0.0f, 0.0f, 0.707f, 0.975f * std::pow(0.04f, 0.75f), 0.0f, 0.125f, 0.4949f, 0.25f},
        {0.2f, 0.0f, 0.0f, 1.0f, 0.707f, 0.975f * std::pow(0.2f, 0.75f), 0.99f, 0.865f, 0.4949f,
         0.975f * std::pow(0.2f, 0.75f) + 0.15f},
    };
    for (const auto& c : cases)
    {
        const auto s = DattorroVerbEffect::plateSettings(c.decay, c.rate, c.depth, c.diffuse, c.tail);
        SCOPED_TRACE(testing::Message() << "decay " << c.decay << " diffuse " << c.diffuse);
        EXPECT_NEAR(s.decay, c.expectDecay, 1e-5f);
        EXPECT_NEAR(s.inputDiffusion1, c.d1, 1e-5f);
        EXPECT_NEAR(s.inputDiffusion2, c.d2, 1e-5f);
        EXPECT_NEAR(s.decayDiffusion1, c.d3, 1e-5f);
        EXPECT_NEAR(s.decayDiffusion2, c.d4, 1e-5f);
    }
}

TEST_F(ReverbFacts, CalvexPushesModulationInHertzAndSamples)
{
    DattorroVerbEffect c(nullptr, nullptr);
    set(*c.modRate, 0.5f);
    set(*c.modDepth, 0.3f);
    c.updateParameters();
    // The target is the value just pushed, so it can be checked without running any audio through
    // the smoothing.
    EXPECT_FLOAT_EQ(c.core.modulationRate.target, 10.0f);
    EXPECT_FLOAT_EQ(c.core.modulationDepth.target, 30.0f);
    EXPECT_FLOAT_EQ(1.0f - c.core.bandwidth.target, 0.999f * 0.999f) << "the core keeps 1 - bandwidth";
    EXPECT_EQ(c.modRate->getParameter()->getText(0.5f, 20), "10.0Hz");
    c.modRate->getParameter()->setValueFromText("40");
    EXPECT_FLOAT_EQ(c.modRate->getParameter()->getValue(), 1.0f);
    c.modRate->getParameter()->setValueFromText("1000");
    EXPECT_FLOAT_EQ(c.modRate->getParameter()->getValue(), 1.0f) << "typed values land on the end";
}

TEST_F(ReverbFacts, LofiItemsSelectTheirCoreModes)
{
    // Items 1 to 3 are a rotation of the core's modes, so passing an item straight through would
    // pick the wrong sound. Items outside 0 to 9 fall back to mode 0.
    const int expected[][2] = {{0, 0}, {1, 2}, {2, 3},  {3, 1},  {4, 4},
                               {5, 5}, {9, 9}, {-1, 0}, {10, 0}, {99, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(SchroederVerbEffect::coreModeForItem(e[0]), e[1]) << e[0];
    SchroederVerbEffect lofi(nullptr, nullptr);
    lofi.mode->getParameter()->setScaledValue(3.0f, true);
    // The core changes mode through a crossfade, so frames have to run, with updates between them,
    // before getMode can show the new one. 2000 frames are about 42 ms.
    for (int i = 0; i < 2000; ++i)
    {
        if (i % 100 == 0)
            lofi.updateParameters();
        lofi.processStereoFrame({0.1f, 0.1f});
    }
    EXPECT_EQ(lofi.lastModeItem, 3);
    EXPECT_EQ(lofi.core.getMode(), 1) << "Glitter after the mode crossfade";
}

TEST_F(ReverbFacts, LofiDecayZeroStopsTheCombsWithoutNaN)
{
    SchroederVerbEffect lofi(nullptr, nullptr);
    set(*lofi.decay, 0.0f);
    lofi.updateParameters();
    // The feedback must be exactly zero, not merely small: a decay time of zero would otherwise
    // end up as a divisor in a feedback formula.
    for (int i = 0; i < lofi.core.getCombCount(); ++i)
        EXPECT_EQ(lofi.core.leftCombs[(size_t)i].fbk(), 0.0f);
    const auto out = burstResponse(lofi, 1.0);
    for (float v : out)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_LT(rms(out, 0.5, 1.0), 1e-6f) << "only the all-passes' last ringing";
}

TEST_F(ReverbFacts, DeepDefaultsAndPreDelay)
{
    OGVerbEffect deep(nullptr, nullptr);
    EXPECT_EQ(deep.getMixSlider().getParameter()->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(deep.size->getParameter()->getScaledValue(), 75.75f);
    // 90.075 is what 0.1 + 359.9 v^2 gives at v = 0.5. The same law turns 0.1 into about 3.7 s.
    EXPECT_FLOAT_EQ(deep.time->getParameter()->getScaledValue(), 90.075f);
    EXPECT_NEAR(deep.early->getParameter()->getScaledValue(), -10.0f, 1e-4f);
    EXPECT_NEAR(deep.tail->getParameter()->getScaledValue(), -10.0f, 1e-4f);
    EXPECT_EQ(deep.size->getParameter()->getText(0.5f, 20), "50.0%");
    EXPECT_EQ(deep.size->getParameter()->getText(1.0f, 20), "100%");
    EXPECT_FLOAT_EQ(deep.preDelay.leftDelay.target, 0.001f) << "PREDELAY 0 still delays by 1 ms";
    // The 1 ms that the pre-delay keeps at its lowest setting is not reported as latency.
    EXPECT_EQ(deep.getLatencySamples(), 0);
    EXPECT_EQ(deep.getCategory(), 7);
}

TEST_F(ReverbFacts, TypedTimesLandOnTheirValue)
{
    OGVerbEffect deep(nullptr, nullptr);
    struct Case
    {
        EffectSlider* slider;
        const char* text;
        float seconds;
    };
    // A bare number is read in the slider's own unit, milliseconds for the pre-delay and seconds
    // for the time, so "250" means 0.25 s but "90" means 90 s. A written unit overrides that: "500
    // ms" gives 0.5 s on the time slider. Values out of range stop at the nearest end: 0.5 s for
    // the pre-delay, 0.1 s and 360 s for the time.
    for (const auto& c :
         {Case{deep.preDelaySlider.get(), "250", 0.25f}, Case{deep.preDelaySlider.get(), "0.1 s", 0.1f},
          Case{deep.preDelaySlider.get(), "2000", 0.5f}, Case{deep.time.get(), "90", 90.0f},
          Case{deep.time.get(), "500 ms", 0.5f}, Case{deep.time.get(), "1000", 360.0f},
          Case{deep.time.get(), "0", 0.1f}})
    {
        auto* p = c.slider->getParameter();
        p->setValueFromText(c.text);
        EXPECT_NEAR(p->getScaledValue(), c.seconds, c.seconds * 1e-4f) << c.text;
    }
}

TEST_F(ReverbFacts, FlushIsTakenOnceAndSwitchesItselfOff)
{
    OGVerbEffect deep(nullptr, nullptr);
    // The synchronous notification reaches the listeners before the call returns, so the parameter
    // can be read on the next line.
    deep.flush->button->setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(deep.flush->getParameter()->getValue(), 1.0f);
    deep.updateParameters();
    EXPECT_TRUE(deep.core.isFlushing());
    deep.updateParameters();
    EXPECT_FALSE(deep.core.isFlushing()) << "one click holds for one update";
    deep.refreshControls();
    EXPECT_EQ(deep.flush->getParameter()->getValue(), 1.0f) << "still on before 200 ms";
    // The button's hold runs on real time, not on processed samples, so the test has to sleep past
    // it. It is refreshControls that then releases the button; the core stopped flushing earlier,
    // at the second update.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    deep.refreshControls();
    EXPECT_EQ(deep.flush->getParameter()->getValue(), 0.0f);
    EXPECT_FALSE(deep.flush->button->getToggleState());
    // The release itself must not count as another click.
    deep.updateParameters();
    EXPECT_FALSE(deep.core.isFlushing());
}

TEST_F(ReverbFacts, EveryReverbTailIsFiniteAndDecays)
{
    OGVerbEffect deep(nullptr, nullptr);
    set(*deep.time, 0.1f); // about 3.7 s
    SchroederVerbEffect lofi(nullptr, nullptr);
    DattorroVerbEffect calvex(nullptr, nullptr);
    DiffuseEffect diffuse(nullptr, nullptr);
    // The list type is written out because the four pointers have different types, from which no
    // common element type would be deduced.
    for (Effect* e : std::initializer_list<Effect*>{&deep, &lofi, &calvex, &diffuse})
    {
        const auto out = burstResponse(*e, 4.0);
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v)) << e->getId();
        const float early = rms(out, 0.0, 0.5), late = rms(out, 3.0, 4.0);
        // Without this lower bound an effect that puts out nothing would pass the decay check.
        EXPECT_GT(early, 1e-3f) << e->getId();
        EXPECT_LT(late, early * 0.5f) << e->getId();
    }
}

TEST_F(ReverbFacts, ClearEmptiesWhatEachReverbSays)
{
    SchroederVerbEffect lofi(nullptr, nullptr);
    DattorroVerbEffect calvex(nullptr, nullptr);
    const std::pair<Effect*, EffectSlider*> cases[] = {{&lofi, lofi.preDelaySlider.get()},
                                                       {&calvex, calvex.preDelaySlider.get()}};
    for (const auto& [e, preDelay] : cases)
    {
        preDelay->getParameter()->setValue(1.0f); // 0.5 s
        e->updateParameters();
        e->reset();
        juce::Random random(9);
        // 4800 frames are 0.1 s, shorter than the 0.5 s pre-delay, so when clear is called the
        // noise is still waiting inside the pre-delay. The second of silence afterwards is long
        // enough for anything left there to come out.
        for (int i = 0; i < 4800; ++i)
        {
            const float x = random.nextFloat() - 0.5f;
            e->processStereoFrame({x, x});
        }
        e->clear();
        double energy = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            const auto y = e->processStereoFrame({0.0f, 0.0f});
            energy += (double)y.left * y.left;
        }
        if (e == &lofi)
        {
            EXPECT_EQ(energy, 0.0) << "Lo-Fi is silent after clear";
        }
        else
        {
            EXPECT_GT(energy, 1e-3) << "Calvex lets the pre-delay's audio in";
        }
    }
}

TEST_F(ReverbFacts, DiffuseKeepsItsFeedForwardAndDiesAwayAtFullAmount)
{
    DiffuseEffect d(nullptr, nullptr);
    set(*d.amount, 1.0f);
    d.updateParameters();
    // A feedback of 1 would never let the sections' rings die and pile up what they are fed.
    EXPECT_EQ(d.left.first.fbk(), DiffuseEffect::maximumFeedback);
    // Only the feedback is held below 1; the feed-forward keeps its full value at the same
    // setting.
    EXPECT_EQ(d.right.second.ffd(), -0.71f);
    juce::Random random(5);
    for (int i = 0; i < 10 * 48000; ++i)
    {
        const float x = random.nextFloat() - 0.5f;
        const auto y = d.processStereoFrame({x, x});
        ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << i;
    }
    // Silence after the noise: each later second is quieter than the one before.
    double previous = 1e30;
    // The comparison is strict, so the ring must still be fading in the sixth second; two seconds
    // of exact zero would fail. The huge starting value lets the first second pass.
    for (int second = 0; second < 6; ++second)
    {
        double energy = 0.0;
        for (int i = 0; i < 48000; ++i)
            energy += std::pow(d.processStereoFrame({0.0f, 0.0f}).left, 2.0f);
        EXPECT_LT(energy, previous) << second;
        previous = energy;
    }
    d.clear();
    const auto y = d.processStereoFrame({0.0f, 0.0f});
    EXPECT_EQ(y.left, 0.0f);
}

class ReverbRowTest : public RowFixture
{
};

TEST_F(ReverbRowTest, RandomisedReverbsRoundTripTheirState)
{
    for (int type : {EffectTypeTable::deepReverb, EffectTypeTable::lofiReverb, EffectTypeTable::calvexReverb,
                     EffectTypeTable::diffuse})
    {
        // The row is emptied so that the new effect sits at index 0, where effectAt looks for it.
        row().clearRow();
        row().addEffectOfType(type);
        flush();
        auto* e = effectAt(0);
        e->randomize();
        std::vector<float> before;
        for (auto* s : e->getSliders())
            before.push_back(s->getParameter()->getValue());
        for (auto* r : e->radioCombos)
            before.push_back(r->getParameter()->getScaledValue());
        row().restoreFromXml(state(), -1);
        flush();
        auto* back = effectAt(0);
        // The restore must have built a new object; otherwise the comparison would only read the
        // same parameters twice. The old pointer is compared here but no longer dereferenced.
        ASSERT_NE(back, e);
        EXPECT_EQ(back->getId(), EffectTypeTable::find(type).id);
        std::vector<float> after;
        for (auto* s : back->getSliders())
            after.push_back(s->getParameter()->getValue());
        for (auto* r : back->radioCombos)
            after.push_back(r->getParameter()->getScaledValue());
        // The values must match exactly and in order, so both lists are filled the same way,
        // sliders first and then radio combos.
        EXPECT_EQ(before, after) << back->getId();
    }
}
