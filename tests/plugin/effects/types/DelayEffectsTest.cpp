/*
 * Checks the delay effects on two levels: single effects whose core is read right after an update,
 * and a whole row run sample by sample with its mix and output stage. updateParameters turns the
 * controls into delay times, cutoffs, tap counts and pitch ratios, and refreshControls then shows,
 * hides or marks the knobs, so the tests call them in that order. Values that glide are checked by
 * their target, or after a reset that makes them jump. In the row, an added or restored effect is
 * fetched only after flush.
 */
#include "EffectTypesTestSupport.h"

#include "effects/types/InstantDelayEffect.h"
#include "effects/types/MultitapEffect.h"
#include "effects/types/PitchDelayEffect.h"
#include "effects/types/ReverseDelayEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectLinkButton.h"
#include "modulation/EffectTempoSyncButton.h"
#include "modulation/ModulationComboBox.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMParameterSumbraMultitapSetting.h"
#include "processor/parameters/QMTempoSync.h"
#include "processor/parameters/QMTimeParameters.h"
#include "processor/parameters/TempoRecordLookup.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace effects_test;

namespace
{
using DelayFacts = RateFixture;

// The free-running time law in seconds: a cube over ten seconds plus one millisecond. 0.5 gives
// 1.251 s, 0.2 gives 0.081 s, and 0 still leaves 0.001 s.
float unsynced(float x)
{
    return x * x * x * 10.0f + 0.001f;
}

// Counts host notifications of one parameter.
struct NotificationCounter : juce::AudioProcessorParameter::Listener
{
    // Only value changes are counted. Gestures have an empty handler because the listener
    // interface demands one.
    int count = 0;
    void parameterValueChanged(int, float) override { ++count; }
    void parameterGestureChanged(int, bool) override {}
};
} // namespace

TEST_F(DelayFacts, DelayTimesFollowSyncLinkAndSpread)
{
    // Link 0 copies the left time to the right, link 1 reads SPREAD as a time of its own, and link
    // 2 reads it as an offset from the left time, with no offset at the centre.
    struct Case
    {
        bool sync;
        int link;
        float spread, left, right;
        bool offsetMode;
    };
    // Synced DELAY 0.5 is an eighth note: 0.25 s at the default 120 BPM.
    const Case cases[] = {
        {true, 0, 0.1f, 0.25f, 0.25f, false},
        {false, 0, 0.1f, unsynced(0.5f), unsynced(0.5f), false},
        {false, 1, 0.2f, unsynced(0.5f), unsynced(0.2f), false},
        {true, 1, 0.5f, 0.25f, 0.25f, false},
        {false, 2, 0.5f, unsynced(0.5f), unsynced(0.5f), true},
        {false, 2, 0.25f, unsynced(0.5f), unsynced(0.5f) - 1.25f, true},
        {false, 2, 0.0f, unsynced(0.5f), unsynced(0.5f) - 10.0f, true},
        {true, 2, 0.75f, 0.25f, 0.5f, true},
        {true, 2, 0.25f, 0.25f, 0.0f, true},
    };
    // The free offset is ten seconds times the cube of the distance from the centre: 0.25 is
    // halfway down, so -10 * 0.125 = -1.25 s. Synced, 0.75 adds an eighth note, 0.25 + 0.25 = 0.5
    // s, and 0.25 takes one away. The effect keeps a negative sum such as 1.251 - 10, and the core
    // limits it later.
    for (const auto& c : cases)
    {
        // A fresh effect for each case, because link 0 overwrites SPREAD and would pass its value
        // on to the next case.
        InstantDelayEffect d(nullptr, nullptr);
        d.tempoSyncButton->getParameter()->setValue(c.sync ? 1.0f : 0.0f);
        d.link->getParameter()->setScaledValue((float)c.link, true);
        set(*d.spreadSlider, c.spread);
        d.updateDelayTimes();
        const auto* spread = dynamic_cast<QMParameterDelaySpread*>(d.spreadSlider->getParameter());
        SCOPED_TRACE(testing::Message() << "sync " << c.sync << " link " << c.link << " spread " << c.spread);
        EXPECT_NEAR(d.leftDelayTime, c.left, 1e-5f);
        EXPECT_NEAR(d.rightDelayTime, c.right, 1e-5f);
        EXPECT_EQ(spread->isBipolar(), c.offsetMode);
        EXPECT_EQ(d.getLinkMode(), c.link);
        if (c.link == 0)
        {
            EXPECT_EQ(spread->getValue(), d.delaySlider->getParameter()->getValue())
                << "SPREAD follows DELAY";
        }
    }
}

// In Linked mode an update writes DELAY's value into SPREAD. That write has to stay silent, or a
// host would see SPREAD change each time the user moves DELAY and could record it as automation.
TEST_F(DelayFacts, LinkedSpreadCopyNotifiesNoOne)
{
    InstantDelayEffect d(nullptr, nullptr);
    auto* spread = d.spreadSlider->getParameter();
    NotificationCounter counter;
    spread->addListener(&counter);
    set(*d.delaySlider, 0.8f);
    d.updateParameters();
    EXPECT_EQ(spread->getValue(), 0.8f);
    EXPECT_EQ(counter.count, 0);
    // The counter is declared after the effect and so is destroyed first. Left registered, it
    // would be a dangling pointer in a parameter that is still alive.
    spread->removeListener(&counter);
}

// Walks through link 1, 2 and 0 on one effect, so each check also shows that nothing of the mode
// before is left over.
TEST_F(DelayFacts, SwitchingBackToLinkedEqualisesAtOnceAndHidesSpread)
{
    InstantDelayEffect d(nullptr, nullptr);
    d.tempoSyncButton->getParameter()->setValue(0.0f);
    d.link->getParameter()->setScaledValue(1.0f, true);
    set(*d.spreadSlider, 0.2f);
    d.updateParameters();
    d.refreshControls();
    EXPECT_TRUE(d.spreadSlider->isVisible());
    EXPECT_FALSE(d.spreadSlider->knob->getDisplayFlag());
    d.link->getParameter()->setScaledValue(2.0f, true);
    d.updateParameters();
    d.refreshControls();
    EXPECT_TRUE(d.spreadSlider->knob->getDisplayFlag()) << "offset SPREAD is drawn from the centre";
    d.link->getParameter()->setScaledValue(0.0f, true);
    d.updateParameters();
    d.refreshControls();
    // Compared exactly, since Linked takes the same number for both sides. The right side stood at
    // 0.081 s in link 1.
    EXPECT_EQ(d.rightDelayTime, d.leftDelayTime);
    EXPECT_FALSE(d.spreadSlider->isVisible());
    EXPECT_FLOAT_EQ(d.core.rightDelay.target, d.core.leftDelay.target);
}

// An eighth note lasts 0.25 s at 120 BPM and 0.5 s at 60 BPM. No control moves, so the update has
// to look at the tempo itself.
TEST_F(DelayFacts, HostTempoChangeRederivesTheDelayTime)
{
    // Effects built with null pointers read the record that a null lookup returns, so writing to
    // it plays the part of the host.
    auto* record = findTempoRecord(nullptr);
    InstantDelayEffect d(nullptr, nullptr);
    d.updateParameters();
    EXPECT_NEAR(d.leftDelayTime, 0.25f, 1e-6f);
    record->tempo.store(60.0f);
    d.updateParameters();
    // The slow result is kept aside and the tempo put back before the checks, as the record is
    // shared with other effects built this way.
    const float slower = d.leftDelayTime;
    record->tempo.store(120.0f);
    d.updateParameters();
    EXPECT_NEAR(slower, 0.5f, 1e-6f);
    EXPECT_NEAR(d.leftDelayTime, 0.25f, 1e-6f);
}

// The core holds each time between 0 and 10 seconds, whatever the effect hands over, such as the
// negative sums of the offset mode.
TEST_F(DelayFacts, CoresHoldTimesOutsideTheirRange)
{
    ReverseDelayEffect d(nullptr, nullptr);
    d.core.setDelayTimes(-3.0f, 42.0f);
    EXPECT_EQ(d.core.leftDelay.target, 0.0f);
    EXPECT_EQ(d.core.rightDelay.target, 10.0f);
    // NaN compares false with both ends, so a plain range check would let it through. It has to be
    // turned into 0 explicitly.
    d.core.setDelayTime(std::nanf(""));
    EXPECT_EQ(d.core.leftDelay.target, 0.0f);
}

// One knob drives two filters: below the centre the low-pass closes while the high-pass stays at
// 20 Hz, above it the high-pass rises while the low-pass stays open. Both follow a cube: 0.75 is
// halfway up, so 20 + 1980 * 0.125 = 267.5 Hz, and 0.25 gives 20 + 19980 * 0.125 = 2517.5 Hz.
TEST_F(DelayFacts, FeedbackFilterHalves)
{
    struct Case
    {
        float x, lowPass, highPass;
    };
    // The two values beside 0.5 hold a small dead zone. By the cube alone 0.4991 would already
    // lower the low-pass to about 19892 Hz.
    const Case cases[] = {
        {0.5f, 20000.0f, 20.0f},   {0.5009f, 20000.0f, 20.0f}, {0.4991f, 20000.0f, 20.0f},
        {0.75f, 20000.0f, 267.5f}, {1.0f, 20000.0f, 2000.0f},  {0.25f, 2517.5f, 20.0f},
        {0.0f, 20.0f, 20.0f},
    };
    InstantDelayEffect d(nullptr, nullptr);
    for (const auto& c : cases)
    {
        set(*d.filterSlider, c.x);
        d.updateParameters();
        EXPECT_NEAR(d.feedbackLowPassHz, c.lowPass, 0.01f) << c.x;
        EXPECT_NEAR(d.feedbackHighPassHz, c.highPass, 0.01f) << c.x;
        // The filters glide to a new cutoff, so the target is compared and not the value they have
        // reached.
        EXPECT_EQ(d.core.loopFilters.lowPass.cutoffSmoother.target, d.feedbackLowPassHz);
        EXPECT_EQ(d.core.loopFilters.highPass.cutoffSmoother.target, d.feedbackHighPassHz);
    }
}

TEST_F(DelayFacts, EveryDelayStartsAtHalfMixWithFullLevelLawAndNoLatency)
{
    InstantDelayEffect instant(nullptr, nullptr);
    PitchDelayEffect pitch(nullptr, nullptr);
    MultitapEffect multitap(nullptr, nullptr);
    ReverseDelayEffect reverse(nullptr, nullptr);
    for (BaseDelayEffect* e : std::initializer_list<BaseDelayEffect*>{&instant, &pitch, &multitap, &reverse})
    {
        SCOPED_TRACE(e->getId());
        EXPECT_EQ(e->getCategory(), 0);
        EXPECT_EQ(e->getLatencySamples(), 0);
        EXPECT_EQ(e->getMixSlider().getParameter()->getValue(), 0.5f);
        EXPECT_EQ(e->getMixSlider().getParameter()->getDefaultValue(), 0.5f);
        EXPECT_TRUE(e->getDryWet().equalGain);
        // The mix law depends on whether the effect is active, so it is switched off and on again
        // to show that the equal-gain law returns.
        e->setActive(false);
        EXPECT_FALSE(e->getDryWet().equalGain) << "linear law while disabled";
        e->setActive(true);
        EXPECT_TRUE(e->getDryWet().equalGain);
        EXPECT_GT(e->getWidth(), e->getMixSlider().getRight());
    }
    EXPECT_EQ(reverse.getSliders().size(), 6u) << "the base's five and MIX";
}

// Each half of the knob is a cube away from 100 %: above the centre 1 + t cubed, below it 1 - t
// cubed / 2, with t the distance from the centre. So 0.75 gives 1 + 0.125 = 1.125, and 0.25 gives
// 1 - 0.0625 = 0.9375, shown rounded as 93.8%.
TEST_F(DelayFacts, MultitapSettingValueTextAndTypedEntry)
{
    QMParameterSumbraMultitapSetting p("Spread", "Spread");
    struct Case
    {
        float x, factor;
        const char* text;
    };
    for (const auto& c : {Case{0.0f, 0.5f, "50.0%"}, Case{0.5f, 1.0f, "100.0%"}, Case{1.0f, 2.0f, "200.0%"},
                          Case{0.75f, 1.125f, "112.5%"}, Case{0.25f, 0.9375f, "93.8%"}})
    {
        EXPECT_FLOAT_EQ(p.convertFrom0to1(c.x), c.factor) << c.x;
        EXPECT_EQ(p.getText(c.x, 100), c.text);
    }
    // The length limit cuts the finished text, so the decimal and the percent sign go first.
    EXPECT_EQ(p.getText(1.0f, 3), "200");
    struct Typed
    {
        const char* text;
        float x;
    };
    // Typing runs the law backwards: 112.5 is 0.125 above one, its cube root is 0.5, and that is
    // position 0.75. Numbers beyond 50 to 200 land on the nearer end of the knob.
    for (const auto& t : {Typed{"50", 0.0f}, Typed{"200", 1.0f}, Typed{"100", 0.5f}, Typed{"112.5 %", 0.75f},
                          Typed{"300", 1.0f}, Typed{"10", 0.0f}})
    {
        p.setValueFromText(t.text);
        EXPECT_NEAR(p.getValue(), t.x, 1e-6f) << t.text;
    }
}

// The tap count runs from 2 at the left end to 16 at the right, with 8 to begin with.
TEST_F(DelayFacts, MultitapPushesTapsAndShapes)
{
    MultitapEffect m(nullptr, nullptr);
    m.updateParameters();
    EXPECT_EQ(m.core.activeTaps, 8);
    EXPECT_EQ(m.core.space, 1.0f);
    EXPECT_EQ(m.core.amps, 1.0f);
    set(*m.taps, 0.0f);
    set(*m.amps, 1.0f);
    m.updateParameters();
    EXPECT_EQ(m.core.activeTaps, 2);
    EXPECT_EQ(m.core.amps, 2.0f);
    set(*m.taps, 1.0f);
    m.updateParameters();
    EXPECT_EQ(m.core.activeTaps, 16);
    // The gains glide towards new values, so without the reset the checks would read them partway.
    m.reset();
    EXPECT_EQ(m.core.tapGains[15].current, 1.0f) << "a reset snaps the tap gains: the last is loudest";
    // With an amps factor of 2 the first tap lies fifteen halvings below the last, 2 to the power
    // of -15.
    EXPECT_FLOAT_EQ(m.core.tapGains[0].current, std::pow(2.0f, -15.0f));
}

// The knob covers an octave each way: 1.0 is a ratio of 2, 0.5 is 1, 0.0 is 0.5. A new effect
// starts linked, so the 0.5 just set on the right is overwritten with the left value by the
// update.
TEST_F(DelayFacts, PitchLinkCopiesLeftIntoRight)
{
    PitchDelayEffect p(nullptr, nullptr);
    set(*p.shiftLeft, 1.0f);
    set(*p.shiftRight, 0.5f);
    p.updateParameters();
    p.refreshControls();
    EXPECT_EQ(p.shiftRight->getParameter()->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(p.shiftLeft->getParameter()->getModulatedValue(), 2.0f);
    EXPECT_FALSE(p.shiftRight->isVisible());
    // Unlinked before the right side is set, because an update while linked would replace the 0
    // with the left value again.
    p.linkButton->getParameter()->setValue(0.0f);
    set(*p.shiftRight, 0.0f);
    p.updateParameters();
    p.refreshControls();
    EXPECT_EQ(p.shiftRight->getParameter()->getValue(), 0.0f) << "independent while unlinked";
    EXPECT_FLOAT_EQ(p.shiftRight->getParameter()->getModulatedValue(), 0.5f);
    EXPECT_TRUE(p.shiftRight->isVisible());
}

// 0.52 lies 0.02 above the centre of a 24-semitone span, which is 0.48 semitones. Chromatic rounds
// that down to 0 and gives ratio 1, while item 0 leaves it alone and gives about 1.028.
TEST_F(DelayFacts, PitchQuantizeSnapsToTheScale)
{
    PitchDelayEffect p(nullptr, nullptr);
    set(*p.shiftLeft, 0.52f); // 0.48 semitones
    p.updateParameters();
    EXPECT_FLOAT_EQ(p.shiftLeft->getParameter()->getModulatedValue(), 1.0f) << "Chromatic snaps";
    p.quantize->getParameter()->setScaledValue(0.0f, true);
    p.updateParameters();
    EXPECT_NEAR(p.shiftLeft->getParameter()->getModulatedValue(), std::pow(2.0f, 0.48f / 12.0f), 1e-4f);
}

// An old state holds a button named Q where there is now a scale selector. Only a value that reads
// as the number 0 or 1, in an element of type pitchDelay, may move the selector.
TEST_F(DelayFacts, OldQuantizeSwitchUpgradesOnlyItsOwnType)
{
    struct Case
    {
        const char* type;
        const char* value; // nullptr: no value attribute
        int expectedItem;
    };
    // The scale starts at item 5, so an untouched selector stays there.
    const Case cases[] = {
        {"pitchDelay", "1", 1},     {"pitchDelay", "0", 0},   {"pitchDelay", "2", 5},
        {"pitchDelay", nullptr, 5}, {"pitchDelay", "abc", 5}, {"pitchDelay", "1.0", 1},
        {"granulator", "0", 5},
    };
    for (const auto& c : cases)
    {
        PitchDelayEffect p(nullptr, nullptr);
        auto* scale = p.quantize->getParameter();
        scale->setScaledValue(5.0f, true);
        juce::XmlElement e("effect_0");
        e.setAttribute("type", c.type);
        // The element holds nothing but this button, so a selector that moves can only have been
        // moved by the upgrade.
        auto* q = e.createNewChildElement("buttons")->createNewChildElement("button");
        q->setAttribute("name", "Q");
        if (c.value != nullptr)
            q->setAttribute("value", c.value);
        p.readFromXml(e);
        EXPECT_EQ((int)scale->getScaledValue(), c.expectedItem) << c.type << " " << (c.value ? c.value : "-");
    }
}

// Every slider goes to its top first, and then the times are made extreme: 0.01 gives a left delay
// of about one millisecond, and the offset of -10 s puts the right one below zero, where the core
// holds it at 0.
TEST_F(DelayFacts, DelaysRunFiniteUnderExtremeSettings)
{
    InstantDelayEffect instant(nullptr, nullptr);
    PitchDelayEffect pitch(nullptr, nullptr);
    MultitapEffect multitap(nullptr, nullptr);
    ReverseDelayEffect reverse(nullptr, nullptr);
    juce::Random random(7);
    for (BaseDelayEffect* e : std::initializer_list<BaseDelayEffect*>{&instant, &pitch, &multitap, &reverse})
    {
        for (auto* s : e->getSliders())
            s->getParameter()->setValue(1.0f);
        e->tempoSyncButton->getParameter()->setValue(0.0f);
        e->link->getParameter()->setScaledValue(2.0f, true);
        set(*e->delaySlider, 0.01f);
        set(*e->spreadSlider, 0.0f);
        e->updateParameters();
        for (int i = 0; i < 48000; ++i)
        {
            if (i % 100 == 0)
                e->updateParameters();
            const float x = random.nextFloat() * 2.0f - 1.0f;
            const auto y = e->processStereoFrame({x, -x});
            // A fatal check, so the first bad sample ends the test instead of reporting thousands
            // more.
            ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << e->getId() << " at " << i;
            ASSERT_LT(std::abs(y.left), 100.0f) << e->getId();
        }
    }
}

// The row as the processor runs it: the effect's mix and output stage included.
class DelayRowTest : public RowFixture
{
};

// Compares the output with the input twice, once in place and once shifted by the delay, and
// expects near silence everywhere else.
TEST_F(DelayRowTest, DefaultInstantDelayEchoesOnceAQuarterSecondLater)
{
    row().addEffectOfType(EffectTypeTable::instantDelay);
    flush();
    // The reset comes before the first sample, so that no old content and no unfinished glide
    // colours the comparison.
    effectAt(0)->reset();
    row().updateProcessingList();
    // A 4 ms burst at 1 kHz: well inside the loop filters' open band.
    const int burst = (int)(0.004 * rate);
    auto input = [burst](int i)
    {
        if (i >= burst)
            return 0.0f;
        // The window fades the burst in and out from zero. Hard edges would spread energy outside
        // the filters' open band, and the echo would no longer match the input.
        const double w = 0.5 - 0.5 * std::cos(juce::MathConstants<double>::twoPi * i / burst);
        return (float)(0.8 * w * std::sin(juce::MathConstants<double>::twoPi * 1000.0 * i / rate));
    };
    // 0.6 s is long enough to catch a second echo, which feedback would place near 0.5 s.
    const int n = (int)(0.6 * rate);
    // The core reads after it writes, so a delay of D samples answers D - 1 samples later.
    const int echo = (int)(0.25 * rate) - 1;
    // At the default MIX of 50 % the equal-gain law passes dry and echo both whole; the output stage takes
    // them to 0.95, so that the two never sum past the row's headroom of 1.9 (copies in series doubled it
    // each).
    constexpr float scale = 0.95f;
    float worstDry = 0.0f, worstEcho = 0.0f, elsewhere = 0.0f;
    // Each sample falls into one of three classes: the burst itself, the stretch of the echo, or
    // the rest, where next to nothing may sound.
    for (int i = 0; i < n; ++i)
    {
        if (i % 100 == 0)
            row().updateEffectParameters();
        const float x = input(i);
        const float y = row().processStereo({x, x}, 0.0f).left;
        if (i < burst)
            worstDry = std::max(worstDry, std::abs(y - scale * x));
        else if (i >= echo && i < echo + burst)
            worstEcho = std::max(worstEcho, std::abs(y - scale * input(i - echo)));
        else
            elsewhere = std::max(elsewhere, std::abs(y));
    }
    EXPECT_LT(worstDry, 0.005f) << "dry at 0.95, nothing else at first";
    EXPECT_LT(worstEcho, 0.02f) << "the echo at 0.95, 0.25 s later (the loop filters shade it)";
    EXPECT_LT(elsewhere, 0.005f) << "only one echo";
}

// The values are compared exactly, so each float has to survive the way through the XML without
// rounding.
TEST_F(DelayRowTest, RandomisedDelaysRoundTripTheirState)
{
    for (int type : {EffectTypeTable::instantDelay, EffectTypeTable::pitchDelay, EffectTypeTable::multitap,
                     EffectTypeTable::reverseDelay})
    {
        row().clearRow();
        row().addEffectOfType(type);
        flush();
        auto* e = effectAt(0);
        e->randomize();
        // The link is set to 1 after randomize. In Linked mode an update would overwrite SPREAD
        // with DELAY, and the saved and restored values could not show whether SPREAD itself had
        // been stored.
        if (auto* d = dynamic_cast<BaseDelayEffect*>(e))
            d->link->getParameter()->setScaledValue(1.0f, true);
        auto saved = state();
        std::vector<float> before;
        for (auto* s : e->getSliders())
            before.push_back(s->getParameter()->getValue());
        for (auto* b : e->getButtons())
            before.push_back(b->getParameter()->getValue());
        row().restoreFromXml(saved, -1);
        flush();
        auto* back = effectAt(0);
        ASSERT_NE(back, e);
        EXPECT_EQ(back->getId(), EffectTypeTable::find(type).id);
        // Collected in the same order as before, sliders and then buttons, since the two lists are
        // compared position by position.
        std::vector<float> after;
        for (auto* s : back->getSliders())
            after.push_back(s->getParameter()->getValue());
        for (auto* b : back->getButtons())
            after.push_back(b->getParameter()->getValue());
        EXPECT_EQ(before, after) << back->getId();
        EXPECT_EQ((int)dynamic_cast<BaseDelayEffect*>(back)->link->getParameter()->getScaledValue(), 1);
    }
}

// A host's prepare or reset empties the lines before it returns, so the next block neither hears the old
// echoes nor pays for emptying them. The tape delay and the reverse delay are only checked for the work
// left over: the tape feeds its last output back once more after a clear, and the reverse delay fades its
// window out.
TEST_F(DelayRowTest, PrepareAndResetEmptyTheLinesBeforeTheNextBlock)
{
    struct Case
    {
        const char* name;
        std::function<void()> call;
        bool emptied;
    };
    // The first case does nothing and must still sound afterwards. It shows that the lines really
    // were filled, without which the silence in the other two cases would mean nothing.
    const Case cases[] = {{"nothing", [] {}, false},
                          {"prepare", [] { processor->prepareToPlay(rate, 256); }, true},
                          {"reset", [] { processor->reset(); }, true}};
    const struct
    {
        int type;
        bool silentAfter;
    } types[] = {{EffectTypeTable::tapeDelay, false},   {EffectTypeTable::reverseDelay, false},
                 {EffectTypeTable::instantDelay, true}, {EffectTypeTable::pitchDelay, true},
                 {EffectTypeTable::multitap, true},     {EffectTypeTable::pitchShift, true}};
    for (const auto& t : types)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(EffectTypeTable::find(t.type).id) + ", " + c.name);
            row().clearRow();
            row().addEffectOfType(t.type);
            flush();
            // A 1 kHz square for half a second fills the lines.
            row().updateProcessingList();
            row().updateEffectParameters();
            for (int i = 0; i < (int)(0.5 * rate); ++i)
            {
                // The sign flips every 24 samples, so a period is 48 samples, which is 1 kHz at 48
                // kHz.
                const float x = (i / 24) % 2 == 0 ? 0.5f : -0.5f;
                row().processStereo({x, x}, 0.0f);
            }
            row().endBlock();

            c.call();
            // Asked before the row runs again, because the next block could carry out a waiting
            // request and hide that it had been left over.
            EXPECT_FALSE(row().hasPendingRequests()) << "nothing left for the next block";
            // Tape and reverse delay stop here only after a prepare or reset. With nothing called
            // they are listened to like the others and have to give an echo.
            if (!t.silentAfter && c.emptied)
                continue;
            row().updateProcessingList();
            float loudest = 0.0f;
            // Feeds silence for a full second, so whatever still sounds can only come from what
            // the effects have stored.
            for (int i = 0; i < (int)rate; ++i)
                loudest = std::max(loudest, std::abs(row().processStereo({}, 0.0f).left));
            row().endBlock();
            // Exactly zero and not merely quiet, since an emptied line has nothing at all to give
            // back.
            if (c.emptied)
                EXPECT_EQ(loudest, 0.0f);
            else
                EXPECT_GT(loudest, 0.01f) << "the lines held an echo to lose";
        }
}
