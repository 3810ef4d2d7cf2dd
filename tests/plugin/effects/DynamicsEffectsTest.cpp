/*
 * Exercises the compressor, noise gate, limiter and auto compressor as stand-alone effects, from
 * the maps behind their controls, through the samples they put out, to what their panels and
 * meters show. Most audio tests set controls by normalised value, let settle() bring the effect to
 * rest and feed it one sample at a time. Published values such as gainChangeDb and thresholdDb are
 * mostly read after updateParameters(), and refreshControls() must follow before the meter
 * component itself is inspected. Loop lengths come from the shared rate, so they stand for seconds
 * of audio; the latency test instead builds its effects under rates of its own.
 */
#include "EffectTestSupport.h"

#include "effects/types/AutoCompressorEffect.h"
#include "effects/types/CompressorEffect.h"
#include "effects/types/LimiterEffect.h"
#include "effects/types/NoiseGateEffect.h"
#include "gui/EffectMeter.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectIconButton.h"
#include "modulation/PinComponent.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>
#include <functional>

using namespace effects_test;

namespace
{
// A domain at a given rate for effects built outside a processor.
struct RateAt
{
    gam::Domain domain;
    // Declared after domain so that it is destroyed first: the scope refers to the domain and must
    // not outlive it.
    std::unique_ptr<gam::DomainScope> scope;
    explicit RateAt(double hz)
    {
        // The rate is set before the scope opens, so an effect built under this object finds the
        // domain already at hz.
        domain.spu(hz);
        scope = std::make_unique<gam::DomainScope>(domain);
    }
};

struct DynamicsFacts : ::testing::Test
{
    RateScope scope;

    // MIX set and settled, the controls pushed and the smoothers snapped.
    static void settle(Effect& e, float mix = 1.0f)
    {
        // The mix has to be in place before reset(), because the reset is what snaps the
        // smoothers; set afterwards, it could still be gliding during the samples a test measures.
        e.getMixSlider().getParameter()->setValue(mix);
        e.reset();
    }
    static float sineAt(int i, float amplitude, double hz = 440.0)
    {
        // The phase comes from the sample index in double precision, so a run restarted at 0
        // repeats the same signal and long runs gather no rounding error.
        return amplitude * (float)std::sin(juce::MathConstants<double>::twoPi * hz * i / rate);
    }
};
} // namespace

// Each typed text lands where the control's inverse map puts it; texts beyond a control's range land on
// its ends rather than being dropped.
TEST_F(DynamicsFacts, ValueMapsAndTheirTypedInverses)
{
    CompressorEffect comp(nullptr, nullptr);
    NoiseGateEffect gate(nullptr, nullptr);
    LimiterEffect limiter(nullptr, nullptr);
    // One row checks both directions of a control independently: x must read as scaled, then the
    // typed text must move the control to typedX. Typed times are in milliseconds while scaled
    // times are in seconds, so "125" for hold means 0.125.
    struct Case
    {
        const char* what;
        EffectSlider* slider;
        float x;      // normalised
        float scaled; // what the DSP reads at x
        const char* typed;
        float typedX;
    };
    // The expected numbers follow from curved maps. Look-ahead is 0.1 x squared, so 0.5 gives
    // 0.025 s. Attack is 0.001 + 0.499 x squared, so 0.1001 gives 0.006 s. Ratio is 1 + 99 x to
    // the fourth, so 0.5 gives 1 + 99 / 16 = 7.1875. Reduction is the decibel value of 1 -
    // cbrt(x), so 0.125 gives a gain of 0.5, or -6.02 dB. The compressor threshold is linear, -80
    // + 80 x, while the limiter's is -24 + 24 x, which puts -12 dB at 0.5.
    const Case cases[] = {
        {"lookahead", comp.lookahead.get(), 1.0f, 0.1f, "100", 1.0f},
        {"lookahead below", comp.lookahead.get(), 0.5f, 0.025f, "-5", 0.0f},
        {"attack", comp.attack.get(), 0.10010015f, 0.006f, "6", 0.10010015f},
        {"attack below", comp.attack.get(), 1.0f, 0.5f, "0.2", 0.0f},
        {"release", comp.release.get(), 0.29924032f, 0.18f, "180", 0.29924032f},
        {"release above", comp.release.get(), 0.0f, 0.001f, "5000", 1.0f},
        {"hold", gate.hold.get(), 0.5f, 0.125f, "125", 0.5f},
        {"hold below", gate.hold.get(), 1.0f, 0.5f, "-1", 0.0f},
        {"reduction", gate.reduction.get(), 0.125f, 20.0f * std::log10(0.5f), "-6.0206", 0.125f},
        {"reduction above 0 dB", gate.reduction.get(), 0.0f, 0.0f, "6", 0.0f},
        {"hysteresis", gate.hysteresis.get(), 0.5f, -10.0f, "-10", 0.5f},
        {"hysteresis below", gate.hysteresis.get(), 1.0f, 0.0f, "-200", 0.0f},
        {"threshold", comp.threshold.get(), 0.5f, -40.0f, "-40", 0.5f},
        {"threshold below", comp.threshold.get(), 1.0f, 0.0f, "-100", 0.0f},
        {"limiter threshold", limiter.threshold.get(), 0.875f, -3.0f, "-12", 0.5f},
        {"knee", comp.knee.get(), 0.5f, 9.0f, "9", 0.5f},
        {"makeup", comp.makeup.get(), 0.5f, 1.0f, "0", 0.5f},
        {"makeup silent", comp.makeup.get(), 0.0f, 0.0f, "-200", 0.0f},
        {"ratio", comp.ratio.get(), 0.5f, 1.0f + 99.0f / 16.0f, "7.1875", 0.5f},
        {"ratio below", comp.ratio.get(), 1.0f, 100.0f, "0.5", 0.0f},
    };
    for (const auto& c : cases)
    {
        auto* p = c.slider->getParameter();
        p->setValue(c.x);
        // The tolerance is absolute up to a magnitude of 1 and relative above it: 0.0001 for a
        // time in seconds, but 0.01 for a ratio of 100.
        EXPECT_NEAR(p->getScaledValue(), c.scaled, 1e-4f * juce::jmax(1.0f, std::abs(c.scaled))) << c.what;
        p->setValueFromText(c.typed);
        EXPECT_NEAR(p->getValue(), c.typedX, 1e-4f) << c.what << " typed " << c.typed;
    }
    // At x = 1 the closed gain is 1 - cbrt(1) = 0, which has no finite decibel value, so the text
    // needs a case of its own.
    EXPECT_EQ(gate.reduction->getParameter()->getText(1.0f, 100), "-inf dB") << "full reduction";
}

TEST_F(DynamicsFacts, LatencyFollowsTheLookAheadAtEachRate)
{
    struct Case
    {
        double hz;
        float x;
        double seconds;
    };
    for (const auto& c : {Case{44100.0, 0.0f, 0.0}, Case{44100.0, 0.5f, 0.025}, Case{44100.0, 1.0f, 0.1},
                          Case{48000.0, 0.0f, 0.0}, Case{48000.0, 0.5f, 0.025}, Case{48000.0, 1.0f, 0.1}})
    {
        // Must come before the effects below, which take their rate from the domain in force when
        // they are built.
        RateAt at(c.hz);
        CompressorEffect comp(nullptr, nullptr);
        NoiseGateEffect gate(nullptr, nullptr);
        AutoCompressorEffect autoComp(nullptr, nullptr);
        LimiterEffect limiter(nullptr, nullptr);
        comp.lookahead->getParameter()->setValue(c.x);
        gate.lookahead->getParameter()->setValue(c.x);
        // The new look-ahead reaches the latency through updateParameters(), so both effects need
        // this pass before they are asked.
        comp.updateParameters();
        gate.updateParameters();
        const double expected = c.seconds * c.hz;
        // Half a sample of tolerance leaves the rounding direction open: 0.025 s at 44100 Hz is
        // 1102.5 samples, and both 1102 and 1103 pass.
        EXPECT_NEAR(comp.getLatencySamples(), expected, 0.5) << c.hz << " x " << c.x;
        EXPECT_NEAR(gate.getLatencySamples(), expected, 0.5) << c.hz << " x " << c.x;
        EXPECT_NEAR(autoComp.getLatencySamples(), 0.006 * c.hz, 0.5) << "fixed 6 ms";
        EXPECT_EQ(limiter.getLatencySamples(), 0);
    }
}

// With MIX at 50 % the dry half runs through the same look-ahead as the compressed half: an impulse comes
// out once, exactly one latency later, never twice (a comb).
TEST_F(DynamicsFacts, CompressorAndGateStayAlignedAtHalfMix)
{
    CompressorEffect comp(nullptr, nullptr);
    NoiseGateEffect gate(nullptr, nullptr);
    comp.lookahead->getParameter()->setValue(1.0f);
    gate.lookahead->getParameter()->setValue(1.0f);
    for (Effect* e : {static_cast<Effect*>(&comp), static_cast<Effect*>(&gate)})
    {
        settle(*e, 0.5f);
        // A new effect starts in a crossfade from its input, which would let the undelayed impulse
        // through at sample 0; going active at once skips that fade.
        e->setActiveImmediately(true);
        const int latency = e->getLatencySamples();
        ASSERT_EQ(latency, (int)(0.1 * rate));
        std::vector<float> out((size_t)latency + 10);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = e->processStereo(i == 0 ? StereoFrame{1.0f, 1.0f} : StereoFrame{}).left;
        // Exact zeros are required here: a dry path that bypassed the look-ahead would show up at
        // sample 0.
        for (int i = 0; i < latency; ++i)
            ASSERT_EQ(out[(size_t)i], 0.0f) << e->getId() << " sample " << i;
        EXPECT_NEAR(out[(size_t)latency], 1.0f, 1e-3f) << e->getId();
    }
}

TEST_F(DynamicsFacts, LimiterHoldsItsThresholdWhateverTheMix)
{
    // A mix of 0 is the telling case: an ordinary dry path would then pass the sine at its full
    // peak of 2 instead of the limited level.
    for (const float mix : {1.0f, 0.5f, 0.0f})
    {
        LimiterEffect limiter(nullptr, nullptr);
        settle(limiter, mix);
        limiter.setActiveImmediately(true);
        limiter.updateMix();
        float peak = 0.0f;
        for (int i = 0; i < (int)rate; ++i)
        {
            const float x = sineAt(i, 2.0f);
            const auto y = limiter.processStereo({x, x});
            // The first 50 ms are left out so that the limiter's onset does not count towards the
            // peak.
            if (i > (int)(0.05 * rate))
                peak = juce::jmax(peak, std::abs(y.left));
        }
        // The threshold is left at its default, -3 dB, which is a peak of about 0.708. The input
        // peaks at 2, roughly 6 dB above full scale, so the limiter has to take off about 9 dB.
        EXPECT_NEAR(peak, std::pow(10.0f, -3.0f / 20.0f), 0.02f) << "mix " << mix;
    }
}

TEST_F(DynamicsFacts, CompressorReducesLoudPassagesAndMakeupZeroSilences)
{
    CompressorEffect comp(nullptr, nullptr);
    comp.threshold->getParameter()->setValue(0.75f); // -20 dB
    comp.ratio->getParameter()->setValue(1.0f);      // 100:1
    settle(comp);
    comp.setActiveImmediately(true);
    float peak = 0.0f;
    for (int i = 0; i < (int)rate; ++i)
    {
        const float x = sineAt(i, 1.0f);
        const auto y = comp.processStereo({x, x});
        // Only the second half of the run is measured, after the attack has had half a second to
        // act.
        if (i > (int)(0.5 * rate))
            peak = juce::jmax(peak, std::abs(y.left));
    }
    // A full-scale sine lies 20 dB above the threshold, and 100:1 leaves about 0.2 dB of that, so
    // the ideal peak is near 0.102. The bound of 0.2 leaves room for ripple in the detector and
    // for the attack and release times.
    EXPECT_LT(peak, 0.2f) << "held near -20 dB";
    comp.updateParameters();
    EXPECT_LT(comp.gainChangeDb.load(), -10.0f) << "the meter shows the reduction";
    EXPECT_NEAR(comp.thresholdDb.load(), -20.0f, 1e-4f);

    comp.makeup->getParameter()->setValue(0.0f);
    comp.reset();
    // A makeup gain of 0 would give minus infinity in decibels; the published value stops at a
    // finite -120 while the audio below is still exactly silent.
    EXPECT_EQ(comp.makeupDb.load(), -120.0f) << "no logarithm of zero";
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(comp.processStereo({0.5f, 0.5f}).left, 0.0f);
}

// No sidechain exists: an "S" turned on changes nothing, and the switch stays hidden through layouts.
TEST_F(DynamicsFacts, TheSidechainSwitchStaysHiddenAndInert)
{
    CompressorEffect a(nullptr, nullptr), b(nullptr, nullptr);
    for (auto* c : {&a, &b})
    {
        // Both compressors get a low threshold and a steep ratio, so they are really compressing;
        // with no gain change, a sidechain that had an effect could go unnoticed.
        c->threshold->getParameter()->setValue(0.5f);
        c->ratio->getParameter()->setValue(0.8f);
    }
    b.sidechainButton->getParameter()->setValue(1.0f);
    settle(a);
    settle(b);
    // Folding the panel and opening it again runs the layout both ways, which is where a hidden
    // control could be made visible again.
    b.setMinimised(true, true);
    b.setMinimised(false, true);
    b.refreshControls();
    EXPECT_FALSE(b.sidechainButton->isVisible());
    // Excluding the switch from randomising keeps a random patch from turning on a control the
    // user cannot see.
    EXPECT_FALSE(b.sidechainButton->getParameter()->randomizable);
    for (int i = 0; i < 2000; ++i)
    {
        // The channels differ in level and frequency, so a mix-up between left and right would
        // also break the comparison. Equality is exact because both effects must run the same
        // arithmetic.
        const StereoFrame in{sineAt(i, 0.9f), sineAt(i, 0.3f, 97.0)};
        const auto ya = a.processStereoFrame(in);
        const auto yb = b.processStereoFrame(in);
        ASSERT_EQ(ya.left, yb.left) << i;
        ASSERT_EQ(ya.right, yb.right) << i;
    }
}

TEST_F(DynamicsFacts, PanelsCarryTheirControlsKeysAndMeters)
{
    CompressorEffect comp(nullptr, nullptr);
    LimiterEffect limiter(nullptr, nullptr);
    AutoCompressorEffect autoComp(nullptr, nullptr);
    NoiseGateEffect gate(nullptr, nullptr);
    // The list type is spelled out because the four pointers have different types and no common
    // one would be deduced.
    for (Effect* e : std::initializer_list<Effect*>{&comp, &limiter, &autoComp, &gate})
    {
        EXPECT_EQ(e->getOutputMeter().getWidth(), BaseDynamicsEffect::dynamicsMeterWidth) << e->getId();
        EXPECT_NE(e->getOutputMeter().meterC, nullptr) << e->getId();
        EXPECT_EQ(e->getCategory(), 2);
        EXPECT_EQ(e->layoutList.back(), &e->getMixSlider()) << "MIX stays last";
    }
    // Joins the slider keys and then the button keys in the order the effect lists them, so a
    // renamed, missing or reordered control changes the string. DryWet comes first here although
    // the mix slider is last in layoutList: the two orders are separate.
    auto keysOf = [](Effect& e)
    {
        juce::StringArray keys;
        for (auto* s : e.getSliders())
            keys.add(s->getParameter()->xmlKey);
        for (auto* b : e.getButtons())
            keys.add(b->getParameter()->xmlKey);
        return keys.joinIntoString(",");
    };
    EXPECT_EQ(keysOf(comp), "DryWet,Lookahead,Filter,Thresh,Ratio,Attack,Release,Knee,OutGain,S,P");
    EXPECT_EQ(keysOf(limiter), "DryWet,Thresh,Release,S");
    EXPECT_EQ(keysOf(autoComp), "DryWet,Filter,Thresh,Ratio,OutGain,S,A,P");
    EXPECT_EQ(keysOf(gate), "DryWet,Lookahead,Thresh,Attack,Hold,Release,Reduction,Hysteresis,S,F,P");
    EXPECT_EQ(autoComp.style->getParameter()->xmlKey, "StyleMode");

    EXPECT_FALSE(limiter.getMixSlider().isVisible());

    // Header switches: S then P, so P sits rightmost.
    ASSERT_EQ(comp.headerItems.size(), 2u);
    EXPECT_EQ(comp.headerItems[0], comp.sidechainButton.get());
    EXPECT_EQ(comp.headerItems[1], comp.peak.get());
    EXPECT_EQ(comp.peak->getParameter()->getValue(), 1.0f) << "the compressor starts in peak mode";
    EXPECT_EQ(gate.peak->getParameter()->getValue(), 0.0f);
    EXPECT_EQ(autoComp.autoThreshold->getY(), AutoCompressorEffect::autoButtonY);
    EXPECT_EQ(gate.flip->getY(), NoiseGateEffect::flipButtonY);
    EXPECT_EQ(autoComp.style->getColumns(), 1);
}

TEST_F(DynamicsFacts, AutoCompressorStylesSetAttackAndRelease)
{
    AutoCompressorEffect autoComp(nullptr, nullptr);
    // Attack and release in seconds, indexed by the style's item number.
    const double expected[][2] = {{0.006, 0.18}, {0.003, 0.06}, {0.2, 0.1}, {0.3, 0.8}};
    auto* style = autoComp.style->getParameter();
    for (int i = 0; i < 4; ++i)
    {
        style->setScaledValue((float)i, true);
        autoComp.updateParameters();
        EXPECT_DOUBLE_EQ(autoComp.core.attackTime, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(autoComp.core.releaseTime, expected[i][1]) << i;
    }
    // The loop leaves item 3 selected, so the values expected below are the ones that item set.
    style->setScaledValue(7.0f, false);
    autoComp.updateParameters();
    EXPECT_DOUBLE_EQ(autoComp.core.attackTime, 0.3) << "an item out of range changes nothing";
    EXPECT_DOUBLE_EQ(autoComp.core.releaseTime, 0.8);
    EXPECT_DOUBLE_EQ(autoComp.core.knee, 1.0);
}

// With AUTO on the threshold sits 85 % of the way from the user threshold to the programme level; off, it
// is the user threshold. At ratio 1:1 the levels pass unchanged.
TEST_F(DynamicsFacts, AutoThresholdFollowsTheProgrammeLevel)
{
    AutoCompressorEffect autoComp(nullptr, nullptr);
    autoComp.threshold->getParameter()->setValue(0.5f); // -40 dB
    settle(autoComp);
    const float level = 0.25f;
    float last = 0.0f;
    // Twenty seconds of a constant level give the slow programme measurement time to arrive, with
    // a parameter pass every 100 samples.
    for (int i = 0; i < 20 * (int)rate; ++i)
    {
        last = autoComp.processStereoFrame({level, level}).left;
        if (i % 100 == 0)
            autoComp.updateParameters();
    }
    EXPECT_NEAR(last, level, 1e-4f) << "1:1 leaves the level alone";
    const float programme = 20.0f * std::log10(level);
    // A level of 0.25 is -12.04 dB, 27.96 dB above the user threshold of -40. Stopping 15 % short
    // of it gives -12.04 - 4.19 = -16.23 dB.
    EXPECT_NEAR(autoComp.thresholdDb.load(), programme - 0.15f * (programme + 40.0f), 0.5f);
    autoComp.autoThreshold->getParameter()->setValue(0.0f);
    autoComp.updateParameters();
    EXPECT_FLOAT_EQ(autoComp.thresholdDb.load(), -40.0f);
}

TEST_F(DynamicsFacts, GateReductionFlipAndMeter)
{
    NoiseGateEffect gate(nullptr, nullptr);
    gate.threshold->getParameter()->setValue(0.75f);  // -20 dB
    gate.reduction->getParameter()->setValue(0.125f); // closed gain 1 - cbrt(0.125) = 0.5
    gate.hysteresis->getParameter()->setValue(0.5f);  // -10 dB
    settle(gate);
    // Holds a constant level for one second and returns the last output, so that attack, hold and
    // release have run their course before the gain is judged.
    auto settleOn = [&gate](float x)
    {
        float y = 0.0f;
        for (int i = 0; i < (int)rate; ++i)
            y = gate.processStereoFrame({x, x}).left;
        return y;
    };
    EXPECT_NEAR(settleOn(0.5f), 0.5f, 1e-3f) << "above the threshold it passes";
    // 0.01 is -40 dB, below both the threshold at -20 dB and the point 10 dB lower where the
    // hysteresis ends, so the gate closes even though it was open just before. The output is 0.01
    // x 0.5.
    EXPECT_NEAR(settleOn(0.01f), 0.005f, 1e-4f) << "below, it falls to the closed gain";
    gate.updateParameters();
    EXPECT_NEAR(gate.gainChangeDb.load(), 20.0f * std::log10(0.5f), 0.05f);
    EXPECT_FLOAT_EQ(gate.thresholdDb.load(), -20.0f);
    EXPECT_FLOAT_EQ(gate.hysteresisDb.load(), -10.0f);
    EXPECT_FALSE(gate.flipMeter.load());

    gate.flip->getParameter()->setValue(1.0f);
    gate.updateParameters();
    // Flipped, the closed gain of 0.5 applies to the loud signal, giving about 0.25.
    EXPECT_LT(settleOn(0.5f), 0.3f) << "flipped, loud passages are reduced";
    gate.updateParameters();
    EXPECT_TRUE(gate.flipMeter.load());
    // updateParameters() publishes the flip and the levels; this call then carries them to the
    // meter, so the order of the two matters.
    gate.refreshControls();
    const auto& meter = gate.getOutputMeter();
    EXPECT_TRUE(meter.markerAlternate) << "the blue bar";
    EXPECT_FLOAT_EQ(meter.thresholdLevel, -20.0f);
    // The span is the hysteresis, drawn downwards from the threshold: from -20 to -30 dB.
    EXPECT_FLOAT_EQ(meter.thresholdSpan, -10.0f);

    // A reduction of 0 makes the closed gain 1 - cbrt(0) = 1, so open and closed sound alike.
    gate.reduction->getParameter()->setValue(0.0f);
    gate.flip->getParameter()->setValue(0.0f);
    gate.updateParameters();
    EXPECT_NEAR(settleOn(0.01f), 0.01f, 1e-4f) << "no reduction leaves the gated signal alone";
}

// Flipping a gate while nothing plays turns its meter's band blue: the meter, at rest, repaints for it.
TEST_F(DynamicsFacts, FlippingAGateAtRestRepaintsItsMeter)
{
    NoiseGateEffect gate(nullptr, nullptr);
    gate.threshold->getParameter()->setValue(0.75f);  // -20 dB
    gate.reduction->getParameter()->setValue(0.125f); // closed gain 0.5: a band of -6 dB
    settle(gate);
    auto& meter = gate.getOutputMeter();
    // With the clock standing still, nothing the meter does below can be put down to elapsed time.
    meter.clock = []
    {
        return 0.0;
    };
    // A second of silence, after which the panel hands the gate's band to the meter.
    const auto silence = [&gate]
    {
        for (int i = 0; i < (int)rate; ++i)
            gate.processStereoFrame({0.0f, 0.0f});
        gate.updateParameters();
        gate.refreshControls();
    };
    silence();
    // Each turn clears the pending repaint and lets the timer ask for another; a few turns let the
    // meter come to rest.
    for (int tick = 0; tick < 3; ++tick)
    {
        meter.servicePendingRepaint();
        meter.timerCallback();
    }
    // Without this check the last expectation could pass on a request left over from before the
    // flip.
    ASSERT_FALSE(meter.isRepaintPending()) << "at rest";
    ASSERT_LT(meter.markerSpan, 0.0f) << "a band is drawn";
    gate.flip->getParameter()->setValue(1.0f);
    silence();
    ASSERT_TRUE(meter.markerAlternate);
    meter.timerCallback();
    EXPECT_TRUE(meter.isRepaintPending());
}
