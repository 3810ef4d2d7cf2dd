// The rate of the modulation effects: RANGE modes, tempo, Follow MIDI, the refresh of the rate's text,
// the start ranges and Reset to Defaults.
#include "../EffectTestSupport.h"

#include "effects/types/FlangeEffect.h"
#include "effects/types/FrequencyShiftEffect.h"
#include "effects/types/PhaserEffect.h"
#include "effects/types/TremoloEffect.h"
#include "effects/types/VibratoEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectIconButton.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMTempoSync.h"
#include "support/AllocationCounter.h"
#include "synth/QMInstrument.h"

#include <cmath>
#include <random>

using namespace effects_test;

namespace
{
// The knob position and the RANGE item of an effect, then its rate.
float rateFor(BaseModulationEffect& e, int mode, float knob)
{
    // The flags come from the RANGE item, so applyRangeMode has to run after the item is set and
    // before getRateHz. A rate read earlier would still use the range of the previous case.
    e.range->getParameter()->setScaledValue((float)mode, true);
    e.rate->getParameter()->setValue(knob);
    e.applyRangeMode();
    return e.getRateHz();
}

// Gives the index of the first lit button, or -1 when none is lit, so a group with nothing
// selected can never pass for item 0.
int shownItem(const QMRadioCombo& combo)
{
    for (int i = 0; i < combo.buttons.size(); ++i)
        if (combo.buttons[i]->getToggleState())
            return i;
    return -1;
}

struct ModulationBase : ::testing::Test
{
    RateScope scope;
};

// Effects of the processor's row, so the tempo, the transpose and the last note are the processor's.
struct ModulationBaseInRow : RowFixture
{
    // The new effect is appended, so after the flush it sits in the last frame. The type number
    // has to belong to the class E, since the cast checks exactly that.
    template <class E> E& add(int type)
    {
        row().addEffectOfType(type);
        flush();
        auto* e = dynamic_cast<E*>(effectAt(row().getNumFrames() - 1));
        EXPECT_NE(e, nullptr);
        return *e;
    }

    // Plays the note to its end: note-on in one block of 64 samples, note-off in the next. A rate
    // read after this call therefore depends on the last note played, not on a key still held.
    static void playNote(int note)
    {
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
        processor->processBlock(buffer, midi);
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOff(1, note), 0);
        processor->processBlock(buffer, midi);
    }

    // The tempo, the note ratio and the transpose belong to the processor and outlive the single
    // test, so they go back to 120 BPM, ratio 1 and the default here. Otherwise a later test would
    // start from the rates this one left behind.
    void TearDown() override
    {
        processor->tempoSync->tempo.store(120.0f);
        processor->instrument->lastNoteRatio.store(1.0f);
        if (auto* t = processor->findParameterByXmlKey("Transpose"))
            t->setValue(t->getDefaultValue());
    }
};
} // namespace

// The pair reads as synced first, high second. The items run from 0 to 3, and a number on either
// side of that, such as 4 or -1, falls back to both flags off.
TEST(ModulationRange, EachItemSetsBothFlagsAndOthersReadAsLow)
{
    using B = BaseModulationEffect;
    EXPECT_EQ(B::flagsForRangeMode(B::low), (B::RangeFlags{false, false}));
    EXPECT_EQ(B::flagsForRangeMode(B::synced), (B::RangeFlags{true, false}));
    EXPECT_EQ(B::flagsForRangeMode(B::high), (B::RangeFlags{false, true}));
    EXPECT_EQ(B::flagsForRangeMode(B::quantized), (B::RangeFlags{true, true}));
    EXPECT_EQ(B::flagsForRangeMode(4), (B::RangeFlags{false, false}));
    EXPECT_EQ(B::flagsForRangeMode(-1), (B::RangeFlags{false, false}));
}

// In Low and High the rate is the top of the range times the square of the knob. The flanger at
// 0.3 gives 2 * 0.09 = 0.18 Hz, and the vibrato in High at 0.5 gives 1000 * 0.25 = 250 Hz. Mode 9
// is no item and reads as Low.
TEST_F(ModulationBase, RangeModeAndKnobGiveTheRateInHertz)
{
    VibratoEffect vibrato(nullptr, nullptr);        // low range up to 20 Hz
    FlangeEffect flanger(nullptr, nullptr);         // 2 Hz
    PhaserEffect phaser(nullptr, nullptr);          // 5 Hz
    TremoloEffect tremolo(nullptr, nullptr);        // 10 Hz
    FrequencyShiftEffect shifter(nullptr, nullptr); // bipolar
    struct Case
    {
        BaseModulationEffect* effect;
        int mode;
        float knob, hz;
    };
    // Note 63 lies six semitones below A4 (note 69, 440 Hz), which makes about 311.127 Hz.
    const float note63 = 440.0f * std::pow(2.0f, -6.0f / 12.0f);
    // The bipolar shifter squares the distance from the centre and keeps its sign: 0.75 is halfway
    // up, so 20 * 0.25 = 5 Hz, and 0.25 gives -5 Hz. In quantized mode it reads the knob as the
    // vibrato does, and 0.5 is note 63 for both.
    const Case cases[] = {
        {&vibrato, 0, 0.5f, 5.0f},    {&vibrato, 2, 0.5f, 250.0f},   {&vibrato, 3, 0.5f, note63},
        {&vibrato, 1, 1.0f, 8.0f},    {&vibrato, 9, 0.5f, 5.0f},     {&vibrato, 0, 0.0f, 0.0f},
        {&flanger, 0, 0.3f, 0.18f},   {&phaser, 0, 0.3f, 0.45f},     {&tremolo, 0, 1.0f, 10.0f},
        {&tremolo, 2, 1.0f, 1000.0f}, {&shifter, 0, 0.5f, 0.0f},     {&shifter, 2, 0.5f, 0.0f},
        {&shifter, 0, 0.75f, 5.0f},   {&shifter, 0, 0.25f, -5.0f},   {&shifter, 2, 0.0f, -1000.0f},
        {&shifter, 2, 1.0f, 1000.0f}, {&shifter, 2, 0.25f, -250.0f}, {&shifter, 3, 0.5f, note63},
    };
    // The tolerance is a thousandth of the expected rate, but never less than 0.001 Hz, so cases
    // that expect 0 Hz still have some room.
    for (const auto& c : cases)
        EXPECT_NEAR(rateFor(*c.effect, c.mode, c.knob), c.hz, 1e-3f * std::max(1.0f, std::abs(c.hz)))
            << c.effect->getId() << " mode " << c.mode << " knob " << c.knob;
}

// Item 3 needs both flags. If they were switched in separate updates, the oscillator would run for
// a while at a rate that belongs to neither the old nor the new mode.
TEST_F(ModulationBase, OneUpdateSwitchesBothFlagsAndTheKnobKeepsItsPlace)
{
    VibratoEffect vibrato(nullptr, nullptr);
    auto& p = vibrato.getRateParameter();
    vibrato.rate->getParameter()->setValue(0.5f);
    vibrato.range->getParameter()->setScaledValue(3.0f, true);
    vibrato.updateParameters();
    EXPECT_TRUE(p.isQuantised());
    EXPECT_TRUE(p.isAudioRate());
    EXPECT_TRUE(vibrato.isRateSynced() && vibrato.isRateHigh());
    EXPECT_NEAR(vibrato.core.oscillator.freq(), 311.127f, 0.01f) << "note 63 within one update";
    // A mode change alters only how the position is read. The stored 0.5 stays, which is why going
    // back to Low gives 20 * 0.25 = 5 Hz again.
    EXPECT_FLOAT_EQ(p.getValue(), 0.5f);

    vibrato.range->getParameter()->setScaledValue(0.0f, true);
    vibrato.updateParameters();
    EXPECT_FALSE(p.isQuantised() || p.isAudioRate());
    EXPECT_FLOAT_EQ(vibrato.core.oscillator.freq(), 5.0f);
}

// The text and the centre mark are redrawn by refreshControls from the flags that updateParameters
// has set, so each change below runs the two in that order.
TEST_F(ModulationBase, AModeChangeRewritesTheRateTextAndTheShifterCentreMark)
{
    FrequencyShiftEffect shifter(nullptr, nullptr);
    shifter.refreshControls();
    EXPECT_TRUE(shifter.rate->knob->getDisplayFlag()) << "High draws from the centre";
    const auto highText = shifter.rate->valueLabel.getText();

    // Synced has no negative side even on the bipolar shifter, so the mark has to go although the
    // effect stays the same.
    shifter.range->getParameter()->setScaledValue(1.0f, true);
    shifter.updateParameters();
    shifter.refreshControls();
    EXPECT_FALSE(shifter.rate->knob->getDisplayFlag()) << "Synced does not";
    EXPECT_NE(shifter.rate->valueLabel.getText(), highText);
    // The label holds the parameter's own text cut to valueTextLength, so the expected string has
    // to be asked for with the same limit.
    EXPECT_EQ(shifter.rate->valueLabel.getText(),
              shifter.getRateParameter().getCurrentValueText(QMParameterLabel::valueTextLength));

    shifter.range->getParameter()->setScaledValue(0.0f, true);
    shifter.updateParameters();
    shifter.refreshControls();
    EXPECT_TRUE(shifter.rate->knob->getDisplayFlag());
    // The knob was not touched, and in Low its centre position means no shift at all.
    EXPECT_EQ(shifter.rate->valueLabel.getText(), "0.00Hz");

    VibratoEffect vibrato(nullptr, nullptr);
    vibrato.range->getParameter()->setScaledValue(1.0f, true);
    vibrato.updateParameters();
    vibrato.refreshControls();
    EXPECT_FALSE(vibrato.rate->knob->getDisplayFlag()) << "a unipolar rate never gets the mark";
}

// The start item and the parameter's default are two separate things: a new Tremolo stands on item
// 1 while its default is 0. The saved state has to carry the start item, or an effect nobody
// touched would come back in another range.
TEST_F(ModulationBase, StartRangesAreSavedWhileResetToDefaultsGivesLow)
{
    TremoloEffect tremolo(nullptr, nullptr);
    FrequencyShiftEffect shifter(nullptr, nullptr);
    struct Case
    {
        BaseModulationEffect* effect;
        int start;
    };
    VibratoEffect vibrato(nullptr, nullptr);
    for (const auto& c : {Case{&tremolo, 1}, Case{&shifter, 2}, Case{&vibrato, 0}})
    {
        auto& e = *c.effect;
        auto* range = e.range->getParameter();
        EXPECT_EQ((int)range->getScaledValue(), c.start) << e.getId();
        EXPECT_EQ(shownItem(*e.range), c.start) << e.getId();
        EXPECT_EQ(range->getDefaultValue(), 0.0f) << e.getId();

        // Saved before the reset, so the element still holds the start item and can bring it back
        // after the reset has moved the selector to 0.
        juce::XmlElement saved("effect_0");
        e.writeToXml(saved);
        EXPECT_EQ(
            saved.getChildByName("combos")->getChildByAttribute("name", "Range")->getIntAttribute("value"),
            c.start)
            << e.getId();

        e.resetToDefaults();
        EXPECT_EQ((int)range->getScaledValue(), 0) << e.getId();
        // The lit button is checked beside the value, because a reset that moved only the
        // parameter would leave the panel showing the old range.
        EXPECT_EQ(shownItem(*e.range), 0) << e.getId();
        e.readFromXml(saved);
        EXPECT_EQ((int)range->getScaledValue(), c.start) << "read back " << e.getId();
        EXPECT_EQ(shownItem(*e.range), c.start) << e.getId();
    }
    // The loop ended with the Tremolo read back to item 1, so it is reset once more before its Low
    // rate is checked: 10 * 1.0 squared = 10 Hz.
    tremolo.resetToDefaults();
    tremolo.updateParameters();
    EXPECT_FLOAT_EQ(tremolo.lfo.freq(), 10.0f) << "Low at RATE 1.0";
    EXPECT_EQ(shownItem(*tremolo.wave), 0);
}

// Infinity and 1e10 do not fit into an int, and converting them in C++ is undefined, so the item
// has to be range-checked while it is still a float. -3 and 4 do convert but name no item.
TEST_F(ModulationBase, UnreadableItemsReadAsLowAndTheRateStaysFinite)
{
    VibratoEffect vibrato(nullptr, nullptr);
    TremoloEffect tremolo(nullptr, nullptr);
    for (const float item : {std::numeric_limits<float>::infinity(), 1.0e10f, -3.0f, 4.0f})
    {
        // Every round starts from item 3 with both flags on. The flags found off afterwards were
        // thus cleared by the unreadable item and are not left over from the round before.
        vibrato.range->getParameter()->setScaledValue(3.0f, false);
        vibrato.updateParameters();
        vibrato.range->getParameter()->setScaledValue(item, false);
        vibrato.updateParameters();
        EXPECT_FALSE(vibrato.isRateSynced() || vibrato.isRateHigh()) << item;
        EXPECT_TRUE(std::isfinite(vibrato.getRateHz())) << item;

        tremolo.wave->getParameter()->setScaledValue(item, false);
        tremolo.updateParameters();
        tremolo.lfo.phase(0.125);
        // An eighth of a cycle into the wave, 0.84375 is 0.5 + 0.5 * 0.6875. A true cosine would
        // give about 0.8536 there, so the check holds the oscillator's own curve.
        EXPECT_FLOAT_EQ(tremolo.getLfoValue(), 0.84375f) << "as Sine: " << item;
    }
}

TEST_F(ModulationBaseInRow, SyncedRatesFollowTheHostTempoWithoutAControlMoving)
{
    auto& tremolo = add<TremoloEffect>(39);
    tremolo.updateParameters();
    EXPECT_FLOAT_EQ(tremolo.lfo.freq(), 8.0f) << "a new Tremolo: a sixteenth at 120 BPM";
    EXPECT_FLOAT_EQ(tremolo.gain.time, 0.01f);
    // The phase counter wraps at 2 to the 32nd, so the step per sample is that span times 8 Hz
    // over the sample rate. This shows that the new frequency has reached the running oscillator
    // too.
    EXPECT_EQ(tremolo.lfo.incI(), gam::round32(8.0 * 4294967296.0 / rate));
    processor->tempoSync->tempo.store(90.0f);
    tremolo.updateParameters();
    EXPECT_FLOAT_EQ(tremolo.lfo.freq(), 6.0f);
}

// The note ratio is taken against A4: note 81 is twelve semitones up and gives 2, note 57 is
// twelve down and gives 0.5. No updateParameters runs after the first check, so getRateHz has to
// read the switch, the note and the transpose at each call.
TEST_F(ModulationBaseInRow, FollowMidiScalesTheRateByTheLastNoteAndTheTranspose)
{
    auto& vibrato = add<VibratoEffect>(40);
    vibrato.rate->getParameter()->setValue(0.5f);
    vibrato.updateParameters();
    ASSERT_FLOAT_EQ(vibrato.getRateHz(), 5.0f);

    vibrato.followMidi->getParameter()->setValue(1.0f);
    EXPECT_FLOAT_EQ(vibrato.getRateHz(), 5.0f) << "no note yet: ratio 1";
    playNote(81);
    EXPECT_FLOAT_EQ(processor->instrument->lastNoteRatio.load(), 2.0f);
    EXPECT_FLOAT_EQ(vibrato.getRateHz(), 10.0f) << "an octave above A4 doubles";
    playNote(57);
    EXPECT_FLOAT_EQ(vibrato.getRateHz(), 2.5f) << "the most recent note counts";

    auto* transpose = processor->findParameterByXmlKey("Transpose");
    ASSERT_NE(transpose, nullptr);
    // The transpose is set in semitones but its modulated value is a ratio: 12 becomes 2. The rate
    // is then 5 * 0.5 * 2 = 5 Hz.
    transpose->setValue(transpose->convertTo0to1(12.0f));
    EXPECT_NEAR(transpose->getModulatedValue(), 2.0f, 1e-4f);
    EXPECT_NEAR(vibrato.getRateHz(), 5.0f, 1e-3f) << "an octave of transpose doubles again";

    vibrato.followMidi->getParameter()->setValue(0.0f);
    EXPECT_FLOAT_EQ(vibrato.getRateHz(), 5.0f) << "off: the knob's rate alone";
}

// Runs the seven effects in series through changing settings while heap use is counted. One
// allocation or one free on the processing side is enough to fail.
TEST_F(ModulationBaseInRow, RangeSwitchesTempoAndNotesNeitherAllocateNorBreakTheOutput)
{
    const int types[] = {34, 35, 36, 37, 38, 39, 40};
    for (const int t : types)
        row().addEffectOfType(t);
    flush();
    std::vector<BaseModulationEffect*> effects;
    for (int i = 0; i < row().getNumFrames(); ++i)
        effects.push_back(dynamic_cast<BaseModulationEffect*>(effectAt(i)));
    ASSERT_EQ(effects.size(), std::size(types));

    // The fixed seed makes the knob positions drawn here the same on each run.
    std::mt19937 random(26);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float tempos[] = {20.0f, 120.0f, 999.0f};
    float peak = 0.0f;
    bool finite = true;
    std::size_t allocations = 0;
    // The remainders by 2, 3, 4 and 5 fall out of step with each other, so modes, tempos, note
    // ratios and knob ends meet in changing combinations over the 40 rounds.
    for (int round = 0; round < 40; ++round)
    {
        // Message thread: random settings, extreme ends included, Follow MIDI on a high note.
        for (auto* e : effects)
        {
            e->randomize();
            e->range->getParameter()->setScaledValue((float)(round % 4), true);
            // Every fifth round puts RATE on one end: 0 in round 0, 1 in round 5, 0 again in round
            // 10. The range and the rate are set after randomize, which would otherwise overwrite
            // them.
            e->rate->getParameter()->setValue(round % 5 == 0 ? (float)(round % 2) : unit(random));
            e->followMidi->getParameter()->setValue(round % 3 == 0 ? 1.0f : 0.0f);
        }
        processor->tempoSync->tempo.store(tempos[round % 3]);
        processor->instrument->lastNoteRatio.store(round % 2 == 0 ? 28.5f : 0.01f);

        // Counting starts only after the settings are made, so what the control changes allocate
        // is left out. Building the processing list, the parameter updates and the samples are all
        // counted.
        const ScopedAllocationCounter counter;
        float phase = 0.0f;
        row().updateProcessingList();
        for (int i = 0; i < 2048; ++i)
        {
            // Parameters are refreshed every 100 samples, the first sample included, so the new
            // settings are in force from the start of the round.
            if (i % 100 == 0)
                row().updateEffectParameters();
            phase += 0.05f;
            const auto y = row().processStereo({std::sin(phase), -std::sin(phase)}, 0.0f);
            finite = finite && std::isfinite(y.left) && std::isfinite(y.right);
            peak = std::max({peak, std::abs(y.left), std::abs(y.right)});
        }
        // Frees count as well as allocations, since releasing memory on the audio thread can block
        // just as an allocation can.
        allocations += counter.allocations() + counter.frees();
    }
    EXPECT_TRUE(finite);
    EXPECT_LT(peak, 100.0f);
    EXPECT_EQ(allocations, 0u);
}
