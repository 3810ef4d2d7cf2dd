// The seven modulation effects: what their controls write into the cores, the Tremolo's LFO, their
// panels and their saved states.
#include "../EffectTestSupport.h"

#include "effects/types/FlangeEffect.h"
#include "effects/types/FrequencyShiftEffect.h"
#include "effects/types/LeslieEffect.h"
#include "effects/types/PhaserEffect.h"
#include "effects/types/RingModulatorEffect.h"
#include "effects/types/TremoloEffect.h"
#include "effects/types/VibratoEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectIconButton.h"
#include "processor/parameters/QMParameterComboBox.h"

#include "gam/Phase32.h"

#include <cmath>
#include <functional>
#include <map>

using namespace effects_test;

namespace
{
// One full turn of a 32-bit phase accumulator, 2 to the power 32.
constexpr double cycle = 4294967296.0;

// Converts a fraction of a cycle to accumulator units, so 0.25 becomes 0x40000000.
std::uint32_t phaseOf(double cycles)
{
    return gam::round32(cycles * cycle);
}

// GoogleTest builds a new fixture for each test, so the scope object exists before the test body
// creates an effect and is destroyed after it.
struct ModulationEffects : ::testing::Test
{
    RateScope scope;
};

// The labels of the panel's row, in layout order, and its header items, right-aligned.
std::vector<juce::String> rowLabels(const Effect& e)
{
    std::vector<juce::String> labels;
    // Sliders are named by their visible label and radio selectors by their XML key. Controls of
    // other kinds are skipped, so they would not show up in the order check.
    for (auto* c : e.layoutList)
        if (auto* s = dynamic_cast<ModulationSlider*>(c))
            labels.push_back(s->nameLabel.getText());
        else if (auto* r = dynamic_cast<QMRadioCombo*>(c))
            labels.push_back(r->getParameter()->xmlKey);
    return labels;
}

std::vector<juce::String> headerNames(const Effect& e)
{
    std::vector<juce::String> names;
    // Header items that are not modulation buttons are left out, so the expected lists hold button
    // keys only.
    for (auto* c : e.headerItems)
        if (auto* b = dynamic_cast<ModulationButton*>(c))
            names.push_back(b->getParameter()->xmlKey);
    return names;
}

// Every saved control of an effect by key: normalised value (sliders, buttons) or item (selectors).
std::map<juce::String, double> savedValues(const juce::XmlElement& e)
{
    std::map<juce::String, double> values;
    // The three lists share one map, so a name used twice would overwrite the earlier entry and
    // make the map smaller than the expected key list. A list that the element does not have is
    // skipped.
    for (const char* list : {"sliders", "buttons", "combos"})
        if (auto* l = e.getChildByName(list))
            for (auto* c : l->getChildIterator())
                values[c->getStringAttribute("name")] = c->getDoubleAttribute("value");
    return values;
}

using Maker = std::function<std::unique_ptr<Effect>()>;
// Wraps construction of one effect type as a function returning the base class, so a table row can
// build a fresh instance whenever the loop needs one.
template <class E> Maker maker()
{
    return []
    {
        return std::make_unique<E>(nullptr, nullptr);
    };
}
} // namespace

TEST_F(ModulationEffects, TremoloWaveAndPhaseGiveTheGainTarget)
{
    using T = TremoloEffect;
    struct Case
    {
        int wave;
        double phase;
        float gain;
    };
    // Gain is 1 at phase 0 and 0 at half a cycle for triangle and sine. The sine is a smoothed
    // triangle, not a true cosine: at 0.125 the triangle is 0.75, and 3t^2 - 2t^3 gives 0.84375.
    // The saw rises from 0, and the square is 1 in the first half cycle and 0 from exactly 0.5.
    // The wave numbers 7 and -1 lie outside the list and must still give a gain; the values asked
    // for fit both triangle and sine.
    const Case cases[] = {
        {T::triangle, 0.0, 1.0f},  {T::triangle, 0.25, 0.5f},  {T::triangle, 0.5, 0.0f},
        {T::triangle, 0.75, 0.5f}, {T::sine, 0.0, 1.0f},       {T::sine, 0.25, 0.5f},
        {T::sine, 0.5, 0.0f},      {T::sine, 0.125, 0.84375f}, {T::saw, 0.0, 0.0f},
        {T::saw, 0.75, 0.75f},     {T::square, 0.0, 1.0f},     {T::square, 0.4999, 1.0f},
        {T::square, 0.5, 0.0f},    {T::square, 0.9999, 0.0f},  {7, 0.25, 0.5f},
        {-1, 0.0, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(T::waveValue(c.wave, phaseOf(c.phase)), c.gain, 1e-6f) << c.wave << " at " << c.phase;
    // This is the largest phase there is. Converted to float it would round up to 2^32, and the
    // quotient would reach 1.
    EXPECT_LT(T::waveValue(T::saw, 0xffffffffu), 1.0f) << "the saw stays below 1";
}

TEST_F(ModulationEffects, TremoloReadsThenAdvancesAndPhaseMovesTheRunningLfo)
{
    TremoloEffect tremolo(nullptr, nullptr);
    // Item 0 of the range makes the default rate knob give the 10 Hz that the increment below is
    // worked out from.
    tremolo.range->getParameter()->setScaledValue(0.0f, true);
    tremolo.wave->getParameter()->setScaledValue(2.0f, true); // saw
    tremolo.updateParameters();
    // The accumulator step per sample: at 48000 Hz, 10 / 48000 of 2^32 is about 894785.
    const std::uint32_t increment = gam::round32(10.0 * cycle / rate);
    EXPECT_EQ(tremolo.lfo.incI(), increment);

    // Sets a known phase so the next read can be predicted. With the saw, phase 0 gives exactly 0,
    // whereas a read after the step would give a small positive value.
    tremolo.lfo.phaseI(0);
    EXPECT_EQ(tremolo.getLfoValue(), 0.0f) << "the first read is the phase before the step";
    EXPECT_EQ(tremolo.lfo.phaseI(), increment);

    // PHASE acts as an offset on the running LFO: an update adds the change since the last one.
    // The second update sees no change and adds nothing, so repeated updates do not make the LFO
    // drift. Clear is different, as it sets the phase outright and drops whatever had been run up.
    const std::uint32_t before = tremolo.lfo.phaseI();
    tremolo.phase->getParameter()->setValue(0.25f);
    tremolo.updateParameters();
    EXPECT_EQ(tremolo.lfo.phaseI(), before + phaseOf(0.25)) << "a quarter cycle at the next update";
    tremolo.updateParameters();
    EXPECT_EQ(tremolo.lfo.phaseI(), before + phaseOf(0.25)) << "once";
    tremolo.clear();
    EXPECT_EQ(tremolo.lfo.phaseI(), phaseOf(0.25)) << "clear restarts at PHASE";

    // At 20 Hz a cycle lasts 0.05 s and a tenth of it is 0.005 s. The smoothing has to shorten
    // with the cycle, or fast gating would be flattened.
    tremolo.range->getParameter()->setScaledValue(2.0f, true);
    tremolo.rate->getParameter()->setValue(std::sqrt(0.02f)); // 20 Hz in High
    tremolo.updateParameters();
    EXPECT_NEAR(tremolo.gain.time, 0.005f, 1e-6f) << "a tenth of a cycle above 10 Hz";
}

TEST_F(ModulationEffects, TremoloSquareGatesTheSignalWithSoftEdges)
{
    TremoloEffect tremolo(nullptr, nullptr);
    tremolo.range->getParameter()->setScaledValue(0.0f, true);
    // Item 3 is the square wave, so the gain target takes only the values 0 and 1 and the shape of
    // the edges comes from the smoothing.
    tremolo.wave->getParameter()->setScaledValue(3.0f, true);
    tremolo.rate->getParameter()->setValue(std::sqrt(0.5f)); // 5 Hz: 9600 samples a cycle
    // Starts the LFO and the smoothed gain from a defined state, so sample 0 is the start of a
    // cycle and the indices below can be counted from it.
    tremolo.reset();
    std::vector<float> out;
    // With a constant input of 1 the left output is the gain itself. Two cycles are run so that
    // the reopening can be seen as well.
    for (int i = 0; i < 9600 * 2; ++i)
        out.push_back(tremolo.processStereoFrame({1.0f, -1.0f}).left);
    // The open half covers samples 0 to 4799 and the shut half 4800 to 9599. The indices sit 100
    // samples before each switch, when the gain has had the longest time to settle.
    EXPECT_GT(out[4700], 0.999f) << "open through the first half";
    EXPECT_LT(out[9500], 0.001f) << "shut through the second";
    // 48 samples are 1 ms after the gate shuts, early enough that a smoothed gain is still well
    // above 0 while a hard edge would already read 0.
    EXPECT_GT(out[4800 + 48], 0.3f) << "the edge is softened over 10 ms";
    EXPECT_GT(out[9600 + 4700], 0.999f) << "and it opens again";
}

TEST_F(ModulationEffects, DefaultControlsReachTheCoresAsTheirLawsSay)
{
    // The effects in this test are checked straight after construction, so their constructors must
    // already have pushed the default controls into the cores. Smoothed settings are read through
    // target, since the current value may still be moving there.
    FlangeEffect flanger(nullptr, nullptr);
    EXPECT_NEAR(flanger.core.leftOscillator.freq(), 0.18f, 1e-6f);
    EXPECT_NEAR(flanger.core.feedback.target, 0.36f, 1e-6f);
    EXPECT_NEAR(flanger.core.depth.target, 0.007f, 1e-7f);
    EXPECT_NEAR(flanger.core.delayTime.target, 0.002f, 1e-7f);
    // The unsigned difference wraps, and half a cycle is its own negative, so the check holds
    // whichever oscillator is ahead and wherever the pair stands.
    EXPECT_EQ(flanger.core.rightOscillator.phaseI() - flanger.core.leftOscillator.phaseI(), 0x80000000u)
        << "the LFOs half a cycle apart";
    EXPECT_FLOAT_EQ(flanger.getMixSlider().getParameter()->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(flanger.getMixSlider().getParameter()->getValue(), 0.5f);

    PhaserEffect phaser(nullptr, nullptr);
    EXPECT_NEAR(phaser.core.leftOscillator.freq(), 0.45f, 1e-6f);
    EXPECT_NEAR(phaser.core.feedback.target, 0.475f, 1e-6f);
    EXPECT_FLOAT_EQ(phaser.core.depth.target, 0.5f);
    EXPECT_FLOAT_EQ(phaser.core.centre, 0.1f);
    EXPECT_FLOAT_EQ(phaser.core.stereoPhase, 0.25f);
    EXPECT_EQ(phaser.core.leftChain.getMaximumStages(), 48);
    EXPECT_FLOAT_EQ(phaser.stages->getParameter()->getScaledValue(), 12.0f);
    EXPECT_FLOAT_EQ(phaser.getMixSlider().getParameter()->getValue(), 0.5f);

    VibratoEffect vibrato(nullptr, nullptr);
    EXPECT_NEAR(vibrato.core.oscillator.freq(), 1.8f, 1e-5f);
    EXPECT_NEAR(vibrato.core.depth.target, 0.0015f, 1e-8f);
    EXPECT_FLOAT_EQ(vibrato.getMixSlider().getParameter()->getValue(), 1.0f);

    LeslieEffect rotary(nullptr, nullptr);
    EXPECT_FLOAT_EQ(rotary.core.speed.target, 5.0f);
    // The cutoff comes from a knob position through a frequency law, so it is matched to within 1
    // Hz and not exactly.
    EXPECT_NEAR(rotary.core.splitter.crossoverSmoother.target, 799.0f, 1.0f);
    // Here the knob is moved after construction, so an update is needed before the core shows it:
    // the root of 0.25 is 0.5.
    rotary.size->getParameter()->setValue(0.25f);
    rotary.updateParameters();
    EXPECT_FLOAT_EQ(rotary.core.depth.target, 0.5f) << "the square root of SIZE";
    auto* cutoff = rotary.cutoff->getParameter();
    EXPECT_EQ(cutoff->getText(0.0f, 64), "20.0Hz");
    EXPECT_EQ(cutoff->getText(1.0f, 64), "20.0kHz") << "in Hz at both ends, never OFF";

    RingModulatorEffect ring(nullptr, nullptr);
    EXPECT_FLOAT_EQ(ring.core.carrier.freq(), 250.0f) << "High at 0.5";
    EXPECT_EQ(ring.core.blend, 0.0f);

    FrequencyShiftEffect shifter(nullptr, nullptr);
    EXPECT_EQ(shifter.core.oscillator.freq(), 0.0f);
    EXPECT_EQ(shifter.core.feedback.target, 0.0f);
}

TEST_F(ModulationEffects, ControlsAtTheirEndsReachTheCores)
{
    PhaserEffect phaser(nullptr, nullptr);
    struct StageCase
    {
        float knob;
        int stages;
    };
    // The two ends of the knob give the smallest and largest stage counts. One instance is used
    // for both, so the second case is a change from 2 to 48 on a running chain.
    for (const auto& c : {StageCase{0.0f, 2}, StageCase{1.0f, 48}})
    {
        phaser.stages->getParameter()->setValue(c.knob);
        // The count changes once the chain has faded out.
        for (int i = 0; i < 2000; ++i)
        {
            // Updates come every 100 samples between the processing calls, the way a host would
            // deliver blocks. Both are needed: the update asks for the new count and the samples
            // carry the fade.
            if (i % 100 == 0)
                phaser.updateParameters();
            phaser.processStereoFrame({0.1f, 0.1f});
        }
        EXPECT_EQ(phaser.core.leftChain.getActiveStages(), c.stages);
        EXPECT_EQ(phaser.core.rightChain.getActiveStages(), c.stages);
    }
    // Checks that the invert button has a picture for each of its two states.
    EXPECT_NE(phaser.invert->images.onImage, nullptr);
    EXPECT_NE(phaser.invert->images.offImage, nullptr);
    phaser.invert->getParameter()->setValue(1.0f);
    phaser.updateParameters();
    EXPECT_EQ(phaser.core.invertFader.lastSwitch, 1.0f);
    phaser.phase->getParameter()->setValue(1.0f);
    phaser.tune->getParameter()->setValue(1.0f);
    phaser.updateParameters();
    EXPECT_FLOAT_EQ(phaser.core.phase, 1.0f);
    EXPECT_FLOAT_EQ(phaser.core.leftChain.tune, 1.0f);

    FrequencyShiftEffect shifter(nullptr, nullptr);
    struct ShiftCase
    {
        float rate, feedback, hz, amount;
    };
    // Feedback at its ends: the core holds the loop at 0.99, below ringing for ever.
    for (const auto& c : {ShiftCase{0.0f, 0.0f, -1000.0f, -0.99f}, ShiftCase{1.0f, 1.0f, 1000.0f, 0.99f}})
    {
        shifter.rate->getParameter()->setValue(c.rate);
        shifter.feedback->getParameter()->setValue(c.feedback);
        shifter.updateParameters();
        EXPECT_FLOAT_EQ(shifter.core.oscillator.freq(), c.hz);
        EXPECT_FLOAT_EQ(shifter.core.feedback.target, c.amount);
        // The comparison below is exact, so the angle has to be computed with the same float
        // factors in the same order; doubles or another grouping could round differently. At 1000
        // Hz and 48000 samples a second it is about 0.131 radians.
        const float w = c.hz * float(1.0 / rate) * 6.2831854820251465f;
        EXPECT_EQ(shifter.core.oscillator.mul, std::complex<float>(std::cos(w), std::sin(w)))
            << "the rotation in single precision";
    }

    RingModulatorEffect ring(nullptr, nullptr);
    ring.analog->getParameter()->setValue(1.0f);
    ring.updateParameters();
    EXPECT_EQ(ring.core.blend, 1.0f);
}

TEST_F(ModulationEffects, PanelsListTheirControlsInOrderWithMixLast)
{
    struct Case
    {
        Maker make;
        std::vector<juce::String> row;
        std::vector<juce::String> header;
    };
    const std::vector<juce::String> midi{"MIDI"};
    // The row names mix slider labels and selector keys, as rowLabels returns them. The phaser is
    // the one effect with a second header button.
    const Case cases[] = {
        {maker<FlangeEffect>(), {"RATE", "Range", "DELAY", "DEPTH", "FEEDBACK", "STEREO", "MIX"}, midi},
        {maker<PhaserEffect>(),
         {"RATE", "Range", "STAGES", "DEPTH", "CENTER", "TUNE", "FEEDBACK", "PHASE", "STEREO", "MIX"},
         {"MIDI", "I"}},
        {maker<VibratoEffect>(), {"RATE", "Range", "DEPTH", "MIX"}, midi},
        {maker<LeslieEffect>(), {"RATE", "Range", "SIZE", "CUTOFF", "MIX"}, midi},
        {maker<TremoloEffect>(), {"RATE", "Range", "Wave", "PHASE", "MIX"}, midi},
        {maker<RingModulatorEffect>(), {"RATE", "Range", "ANALOG", "MIX"}, midi},
        {maker<FrequencyShiftEffect>(), {"RATE", "Range", "FEEDBK", "MIX"}, midi},
    };
    for (const auto& c : cases)
    {
        const auto e = c.make();
        EXPECT_EQ(rowLabels(*e), c.row) << e->getId();
        EXPECT_EQ(headerNames(*e), c.header) << e->getId();
        EXPECT_EQ(e->getCategory(), 6);
        EXPECT_EQ(e->getLatencySamples(), 0);
        int right = 0;
        // Walks the row keeping the right edge of the last control checked, so a control that
        // overlaps its neighbour or is out of order fails. Hidden controls and those marked
        // customSpacing are placed by other rules and are passed over.
        for (auto* c2 : e->layoutList)
            if (c2->isVisible() && !(bool)c2->getProperties().getWithDefault("customSpacing", false))
            {
                EXPECT_GE(c2->getX(), right) << e->getId() << " controls run left to right";
                right = c2->getRight();
            }
        EXPECT_GE(e->getWidth(), right);
        const auto* base = dynamic_cast<BaseModulationEffect*>(e.get());
        // An assertion and not an expectation, because the lines after it dereference the pointer.
        ASSERT_NE(base, nullptr);
        EXPECT_NE(base->followMidi->images.offImage, nullptr) << "the keyboard pictures parse";
        EXPECT_NE(base->followMidi->images.onImage, nullptr);
        EXPECT_EQ(base->followMidi->getParameter()->getValue(), 0.0f);
        // Paints at an empty, a tiny and a very wide size. Nothing is compared: the point is that
        // layout and painting cope with sizes where widths and margins can collapse.
        for (const auto size : {juce::Point<int>{0, 0}, {1, 1}, {10000, 20}})
        {
            e->setSize(size.x, size.y);
            juce::Image image(juce::Image::ARGB, 64, 64, true);
            juce::Graphics g(image);
            e->paintEntireComponent(g, false);
        }
        // The help text opens with the display name and a colon, except for the effect shown as
        // Rotary, whose help says Rotary Speaker.
        EXPECT_TRUE(e->getHelpText().startsWith(e->getDisplayName() == "Rotary" ? "Rotary Speaker:"
                                                                                : e->getDisplayName() + ":"));
    }
}

TEST_F(ModulationEffects, RandomSettingsRoundTripThroughTheSavedElement)
{
    struct Case
    {
        Maker make;
        std::vector<juce::String> keys;
    };
    // The four keys that each of the seven effects saves. Saved keys are not the visible labels:
    // FEEDBACK on the panel is saved as Feedback, and MIX as DryWet.
    const std::vector<juce::String> base{"DryWet", "Freq", "MIDI", "Range"};
    const Case cases[] = {
        {maker<FlangeEffect>(), {"DELAY", "DEPTH", "Feedback", "Stereo"}},
        {maker<PhaserEffect>(), {"STAGES", "DEPTH", "CENTER", "TUNE", "Feedback", "I", "PHASE", "Stereo"}},
        {maker<VibratoEffect>(), {"DEPTH"}},
        {maker<LeslieEffect>(), {"Size", "Cutoff"}},
        {maker<TremoloEffect>(), {"Wave", "Phase"}},
        {maker<RingModulatorEffect>(), {"Analog"}},
        {maker<FrequencyShiftEffect>(), {"Feedback"}},
    };
    for (const auto& c : cases)
    {
        const auto original = c.make();
        // Random settings make it unlikely that a control which is not restored matches by chance,
        // as it would if everything stayed at its default.
        original->randomize();
        juce::XmlElement saved("effect_0");
        original->writeToXml(saved);
        const auto values = savedValues(saved);
        auto keys = base;
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        // The count together with the check of each key makes the two sets equal: a missing key
        // fails the loop below and an extra one fails here.
        EXPECT_EQ(values.size(), keys.size()) << original->getId();
        for (const auto& k : keys)
            EXPECT_EQ(values.count(k), 1u) << original->getId() << " saves " << k;

        const auto copy = c.make();
        copy->readFromXml(saved);
        juce::XmlElement again("effect_0");
        copy->writeToXml(again);
        // The values are compared exactly, so writing, reading and writing again must not lose
        // digits.
        EXPECT_EQ(savedValues(again), values) << original->getId();
        // Compares the whole element, beyond the values: tags, children and attributes, with false
        // meaning that attribute order counts too.
        EXPECT_TRUE(saved.isEquivalentTo(&again, false)) << original->getId();
    }
}
