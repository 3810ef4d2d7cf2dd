// The Pitch Shifter: the latency it reports, the grain window and dry delay from SIZE, BLUR, the link,
// the older "Q" switch in saved states, and the octave it plays.
#include "EffectTypesTestSupport.h"

#include "effects/types/PitchShiftEffect.h"
#include "modulation/EffectLinkButton.h"
#include "modulation/ModulationComboBox.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

using namespace effects_test;

namespace
{
using PitchShiftFacts = RateFixture;

// Gives the chosen scale by its display text, so the tests do not depend on item numbers.
juce::String scaleName(PitchShiftEffect& e)
{
    auto* p = e.quantize->getParameter();
    return p->getText(p->getValue(), 64);
}

// Upward zero crossings per second of the left channel.
double crossingsPerSecond(const std::vector<float>& x, double sampleRate)
{
    // Counts steps from below zero to zero or above. A sample of exactly 0 counts once, since the
    // pair after it does not start below zero. The vector must not be empty, as its size is the
    // divisor.
    int n = 0;
    for (size_t i = 1; i < x.size(); ++i)
        n += x[i - 1] < 0.0f && x[i] >= 0.0f ? 1 : 0;
    return n * sampleRate / (double)x.size();
}
} // namespace

TEST_F(PitchShiftFacts, LatencyFollowsStoredSizeAtTheShiftersRate)
{
    struct Case
    {
        double sampleRate;
        float size;
        int latency;
    };
    // The latency is 0.1 * size^2 seconds in whole samples, rounded down: at size 0.5 that is
    // 0.025 s, so 1102.5 becomes 1102 at 44100 Hz and 1200 at 48000 Hz.
    const Case cases[] = {{44100.0, 0.0f, 0}, {44100.0, 0.5f, 1102}, {44100.0, 1.0f, 4410},
                          {48000.0, 0.0f, 0}, {48000.0, 0.5f, 1200}, {48000.0, 1.0f, 4800}};
    for (const auto& c : cases)
    {
        // Each case has its own domain, so the effect is measured at that rate and not at the
        // fixture's. It is declared before the effect and so outlives it, and it is attached
        // before the update that works out the latency.
        gam::Domain domain;
        domain.spu(c.sampleRate);
        PitchShiftEffect e(nullptr, nullptr);
        e.setDomain(domain);
        set(*e.size, c.size);
        e.updateParameters();
        EXPECT_EQ(e.getLatencySamples(), c.latency) << c.sampleRate << " " << c.size;
        const float w = 0.1f * c.size * c.size;
        // The window is held to at least 1 ms, so at size 0 the shifter still has a window while
        // the reported latency is 0 and the dry signal is not delayed.
        EXPECT_NEAR(e.leftShifter.windowSeconds, std::max(w, 0.001f), 1e-7f);
        EXPECT_EQ(e.getDryWet().compensate, w > 0.0f) << "the dry signal waits for the window";
    }
}

TEST_F(PitchShiftFacts, BlurAndLinkReachTheShifters)
{
    PitchShiftEffect e(nullptr, nullptr);
    EXPECT_GT(e.linkButton->getParameter()->getValue(), 0.0f) << "linked from the start";
    EXPECT_EQ(scaleName(e), "Chromatic");
    set(*e.blur, 0.5f);
    set(*e.shiftLeft, 0.75f); // +12 semitones
    set(*e.shiftRight, 0.25f);
    e.updateParameters();
    EXPECT_NEAR(e.leftShifter.windowRandomness, 0.0625f, 1e-6f);
    // 0.75 is 12 semitones above the centre and 0.25 is 12 below, so the right ratio of 2 shows
    // that its own setting was overruled.
    EXPECT_NEAR(e.leftShifter.pitchRatio, 2.0f, 1e-4f);
    EXPECT_NEAR(e.rightShifter.pitchRatio, 2.0f, 1e-4f) << "linked: both follow SHIFT L";
    // Linking overwrites the stored right value, not just the ratio in use: the 0.25 set above is
    // gone.
    EXPECT_EQ(e.shiftRight->getParameter()->getValue(), 0.75f);
    e.refreshControls();
    EXPECT_FALSE(e.shiftRight->isVisible());

    // The order matters: the link goes off before the right slider is set, because a linked update
    // would replace 0.25 with the left value again.
    e.linkButton->getParameter()->setValue(0.0f);
    set(*e.shiftRight, 0.25f);
    e.updateParameters();
    EXPECT_NEAR(e.rightShifter.pitchRatio, 0.5f, 1e-4f);
    e.refreshControls();
    EXPECT_TRUE(e.shiftRight->isVisible());
}

TEST_F(PitchShiftFacts, OlderQuantizeSwitchSelectsTheScaleOnlyForThisType)
{
    struct Case
    {
        const char* type;
        const char* value; // nullptr: no value attribute
        const char* scale;
    };
    // Only "1" and "0" on a pitchShift element choose a scale. Other numbers, text, a missing
    // value or another effect type leave the saved Major in place.
    const Case cases[] = {
        {"pitchShift", "1", "Chromatic"}, {"pitchShift", "0", "No Quantization"},
        {"pitchShift", "2", "Major"},     {"pitchShift", "0.5", "Major"},
        {"pitchShift", "abc", "Major"},   {"pitchShift", nullptr, "Major"},
        {"pitchDelay", "0", "Major"},
    };
    for (const auto& c : cases)
    {
        PitchShiftEffect e(nullptr, nullptr);
        auto* scale = e.quantize->getParameter();
        // Major is neither of the scales the switch can select, so a result of Major means that
        // the switch was ignored.
        scale->setValue(scale->getValueForItemText("Major"));
        juce::XmlElement element("effect_0");
        // Starts from a real saved state, which already carries the Major setting, then adds the
        // older button to it. The type is overwritten afterwards so that a row can pose as another
        // effect.
        e.writeToXml(element);
        element.setAttribute("type", c.type);
        auto* buttons = element.getChildByName("buttons");
        if (buttons == nullptr)
            buttons = element.createNewChildElement("buttons");
        auto* q = buttons->createNewChildElement("button");
        q->setAttribute("name", "Q");
        if (c.value != nullptr)
            q->setAttribute("value", c.value);
        e.readFromXml(element);
        EXPECT_EQ(scaleName(e), c.scale) << c.type << " " << (c.value ? c.value : "(none)");
    }
}

TEST_F(PitchShiftFacts, UpAnOctaveDoublesTheFrequency)
{
    PitchShiftEffect e(nullptr, nullptr);
    set(*e.shiftLeft, 0.75f);
    e.updateParameters();
    // A fixed seed makes the shifter's random choices, and so the crossing count, the same on
    // every run.
    e.leftShifter.seed(3);
    std::vector<float> out;
    const double hz = 220.0;
    for (int i = 0; i < (int)rate; ++i)
    {
        const float x = (float)std::sin(2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        const float y = e.processStereoFrame({x, x}).left;
        // The first quarter second is left out, so the start-up of the shifter does not lower the
        // count.
        if (i >= (int)rate / 4)
            out.push_back(y);
    }
    // The tolerance is 11 Hz around 440, which allows for crossings gained or lost where grains
    // overlap but excludes the unshifted 220.
    EXPECT_NEAR(crossingsPerSecond(out, rate), 2.0 * hz, 0.05 * hz);
}
