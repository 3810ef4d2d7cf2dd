// MIDI Input: its nine outputs from a played voice (whole instrument and per voice), the gate pulse per
// counted note-on, the bend ranges through the selectors and the saved element (bad ids refused), the
// latch follower, and outputs with value indices beyond its table dropped on restore.
#include "ModulatorTypeFixture.h"

#include "gui/QMKeyboardManager.h"
#include "gui/controls/QMComboBox.h"
#include "modulation/EffectIconButton.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/MidiInModulator.h"
#include "synth/QMInstrument.h"
#include "synth/QMTuningManager.h"

namespace
{
// Fixture for MIDI Input. Notes go through the whole processor, while most outputs are read by
// evaluating the modulator directly with the fixture's input record.
class MidiIn : public ModulatorTypeFixture
{
protected:
    // The row's own MIDI Input, frame 1.
    MidiInModulator& midiIn()
    {
        row().resetModulators();
        row().beginBlock();
        auto* m = dynamic_cast<MidiInModulator*>(row().getFrame(1)->getModulator());
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // Sends one message at the first sample of a 256-sample block. The audio is thrown away; what
    // remains is the instrument's voice and note state, which the tests read afterwards.
    static void play(const juce::MidiMessage& message)
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.addEvent(message, 0);
        processor->processBlock(buffer, midi);
    }
    // All-notes-off lets notes go into their release, where they still count as active. Clearing
    // the voices afterwards ends them, so the next test starts without any.
    static void silence()
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        processor->processBlock(buffer, midi);
        processor->instrument->clearAllVoices();
    }
    static QMTuningManager& tuning() { return *processor->tuningManager; }
};
} // namespace

TEST_F(MidiIn, NoVoiceGivesZeroOnEveryOutput)
{
    auto& m = midiIn();
    EXPECT_EQ(m.getNumOutputs(), 9);
    // With no voice to read from, the evaluation has to give zeros instead of following the
    // pointer.
    input.mostRecentVoice = nullptr;
    EXPECT_EQ(m.getNextValue(input), 0.0f);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.getOutputValue(i), 0.0f) << i;
    // In output index order, so this also pins which value sits at which index.
    const char* labels[] = {"N", "V", "MW", "PB", "A", "T", "#", "G", "R"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.getOutputName(i), labels[i]);
}

TEST_F(MidiIn, OutputsFollowTheMostRecentNote)
{
    auto& m = midiIn();
    // Full amplitude passes the values through unscaled, so they can be compared with the raw
    // note, velocity and wheel.
    m.amplitudeSlider->getParameter()->setValue(1.0f);
    // The instrument stamps its first note 0, as unused voices are: a second note is the clear latest.
    play(juce::MidiMessage::noteOn(1, 10, (juce::uint8)30));
    play(juce::MidiMessage::noteOff(1, 10));
    play(juce::MidiMessage::noteOn(1, 127, (juce::uint8)100));
    input.mostRecentVoice = processor->instrument->getMostRecentVoice();
    input.modWheel = 0.25f;
    ASSERT_NE(input.mostRecentVoice.load(), nullptr);

    m.getNextValue(input);
    // Note 127 is the top of the range, so 127 / 127 gives 1.
    EXPECT_NEAR(m.getOutputValue(MidiInModulator::noteOutput), 1.0f, 1.0e-6f);
    // Velocity is held on the 14-bit scale, so the expected value takes the same conversion; a
    // plain 100 / 127 could miss the tight tolerance.
    const float velocity = (float)juce::MPEValue::from7BitInt(100).as14BitInt() / 16383.0f;
    EXPECT_NEAR(m.getOutputValue(MidiInModulator::velocityOutput), velocity, 1.0e-6f);
    EXPECT_NEAR(m.getOutputValue(MidiInModulator::modWheelOutput), 0.25f, 1.0e-6f);
    // The bend at centre is a hair above 0, as the 14-bit scale gives it.
    EXPECT_NEAR(m.getOutputValue(MidiInModulator::bendOutput), 8192.0f / 16383.0f - 0.5f, 1.0e-7f);
    EXPECT_GT(m.getOutputValue(MidiInModulator::bendOutput), 0.0f);
    // The first note still sounds in its release: two voices.
    const float voices = 0.0625f * (float)processor->instrument->getNumActiveVoices();
    EXPECT_NEAR(m.getOutputValue(MidiInModulator::voiceOutput), voices, 1.0e-6f);
    EXPECT_GE(voices, 0.0625f);

    // "#" is not scaled by the amplitude; the note is.
    m.amplitudeSlider->getParameter()->setValue(0.75f);
    m.getNextValue(input);
    EXPECT_NEAR(m.getOutputValue(MidiInModulator::noteOutput), 0.5f, 1.0e-6f);
    EXPECT_NEAR(m.getOutputValue(MidiInModulator::voiceOutput), voices, 1.0e-6f);
    silence();
}

TEST_F(MidiIn, TheGatePulsesOnceForEachTickTheNoteCounterMoved)
{
    auto& m = midiIn();
    input.mostRecentVoice = processor->instrument->getMostRecentVoice();
    std::vector<float> gate;
    const std::int32_t counters[] = {0, 0, 1, 1, 1, 2, 3, 3};
    // Evaluating once with the counter at 0 gives the modulator its starting point, so an earlier
    // count cannot cause a pulse on the first checked tick.
    input.noteCounter = 0;
    m.getNextValue(input);
    for (auto c : counters)
    {
        input.noteCounter = c;
        m.getNextValue(input);
        gate.push_back(m.getOutputValue(MidiInModulator::gateOutput));
    }
    // Traced through: 0 to 1 pulses on the third tick, the repeated 1s give 0, then 1 to 2 and 2
    // to 3 pulse on two ticks running, and the repeated 3 ends it.
    EXPECT_EQ(gate, (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 0}));
}

TEST_F(MidiIn, InABlockTheVoiceOutputCountsTheVoicesThatBlockLeftSounding)
{
    auto& m = midiIn();
    processor->instrument->clearAllVoices();
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    // The three notes start at the same sample, so all of them are sounding when the block ends.
    for (int note : {60, 64, 67})
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
    processor->processBlock(buffer, midi);
    ASSERT_EQ(processor->instrument->getNumActiveVoices(), 3);
    // Read without calling getNextValue: the block itself must have evaluated the modulator, after
    // its notes had started.
    EXPECT_EQ(m.getOutputValue(MidiInModulator::voiceOutput), 3 * MidiInModulator::voiceStep);

    // Outside a block the modulator counts for itself, and sees voices cleared since.
    input.mostRecentVoice = processor->instrument->getMostRecentVoice();
    m.getNextValue(input);
    EXPECT_EQ(m.getOutputValue(MidiInModulator::voiceOutput), 3 * MidiInModulator::voiceStep);
    processor->instrument->clearAllVoices();
    m.getNextValue(input);
    EXPECT_EQ(m.getOutputValue(MidiInModulator::voiceOutput), 0.0f);
    // The buffer still holds the three earlier notes; without clearing they would be played again
    // and the count would not be 1.
    midi.clear();
    midi.addEvent(juce::MidiMessage::noteOn(1, 72, (juce::uint8)100), 0);
    processor->processBlock(buffer, midi);
    EXPECT_EQ(m.getOutputValue(MidiInModulator::voiceOutput), MidiInModulator::voiceStep);
    silence();
}

TEST_F(MidiIn, PerVoiceRowsCarryTheVoiceNumberAndNoGate)
{
    auto& m = midiIn();
    m.amplitudeSlider->getParameter()->setValue(1.0f);
    play(juce::MidiMessage::noteOn(1, 64, (juce::uint8)127));
    auto* voice = processor->instrument->getMostRecentVoice();
    ASSERT_NE(voice, nullptr);
    ModulationInput record;
    record.mostRecentVoice = voice;
    // The voice number is passed separately from the voice pointer, so one played note is enough
    // to fill rows 0, 3 and 15.
    for (int v : {0, 3, 15})
    {
        m.getNextValueForVoice(record, v);
        EXPECT_NEAR(m.getGridValue(MidiInModulator::noteOutput, v), 64.0f / 127.0f, 1.0e-6f) << v;
        // The voice number in sixteenths: row 3 gives 0.1875 and row 15 gives 0.9375. For the
        // whole instrument the same output carries the voice count instead.
        EXPECT_NEAR(m.getGridValue(MidiInModulator::voiceOutput, v), 0.0625f * (float)v, 1.0e-6f) << v;
        EXPECT_EQ(m.getGridValue(MidiInModulator::gateOutput, v), 0.0f);
    }
    // A voice without a valid note keeps its row.
    record.mostRecentVoice = nullptr;
    m.getNextValueForVoice(record, 3);
    // Still 3 / 16 from the loop above: the call without a voice wrote nothing to the row.
    EXPECT_NEAR(m.getGridValue(MidiInModulator::voiceOutput, 3), 0.1875f, 1.0e-6f);
    silence();
}

TEST_F(MidiIn, BendRangesFromTheSelectorsAndTheSavedElement)
{
    auto& m = midiIn();
    // Selector ids are the range plus one, because a JUCE combo box uses id 0 for no selection. Id
    // 25 therefore bends 24 semitones.
    m.getBendUpSelector().setSelectedId(25, juce::sendNotificationSync);
    EXPECT_EQ(tuning().bendRangeUp.load(), 24);
    juce::XmlElement saved("mod");
    m.writeToXml(saved);
    const auto* settings = saved.getChildByName("midiSettings");
    ASSERT_NE(settings, nullptr);
    // The element stores ids, not semitones: the untouched downward selector saves 13 for its
    // range of 12.
    EXPECT_EQ(settings->getStringAttribute("pbUp"), "25");
    EXPECT_EQ(settings->getStringAttribute("pbDown"), "13");

    // A null up stands for an element without that attribute, unlike an empty string, which is
    // present but selects nothing.
    struct Case
    {
        const char* up;
        const char* down;
        int rangeUp, rangeDown;
    };
    // Ids 1..49 select; anything else keeps the selection, and both ranges are applied again.
    const Case cases[] = {{"5", "1", 4, 0},     {"0", "49", 4, 48},     {"50", "-3", 4, 48},
                          {"abc", "2.5", 4, 1}, {nullptr, "13", 4, 12}, {"1000000", "", 4, 12}};
    // The cases share one modulator, so a refused value shows what an earlier case left. "0" and
    // "50" keep the 4 that "5" selected, "-3" keeps the 48, and "2.5" is read as id 2, a range of
    // 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.up != nullptr ? c.up : "absent");
        juce::XmlElement element(saved);
        auto* s = element.getChildByName("midiSettings");
        // The copy starts with the saved "25", which would otherwise still be there in the case
        // that wants the attribute absent.
        s->removeAttribute("pbUp");
        if (c.up != nullptr)
            s->setAttribute("pbUp", c.up);
        s->setAttribute("pbDown", c.down);
        // No selector can give 99, so a correct range afterwards proves that it was applied again
        // even when the selection did not change.
        tuning().bendRangeUp = 99;
        m.readFromXml(element);
        EXPECT_EQ(tuning().bendRangeUp.load(), c.rangeUp);
        EXPECT_EQ(tuning().bendRangeDown.load(), c.rangeDown);
    }

    // Without the child the current selections are applied again; a reset goes back to 12 each way.
    juce::XmlElement bare("mod");
    // Moved behind the selector's back; reading an element without settings must bring back the 12
    // that is still selected.
    tuning().bendRangeDown = 7;
    m.readFromXml(bare);
    EXPECT_EQ(tuning().bendRangeDown.load(), 12);
    m.resetToDefaults();
    EXPECT_EQ(m.getBendUpSelector().getSelectedId(), 13);
    EXPECT_EQ(tuning().bendRangeUp.load(), 12);
}

TEST_F(MidiIn, ANewInstanceBendsTwoSemitonesWhileTheSelectorsShowTwelve)
{
    // A processor of its own is needed, because the shared one may already have had its ranges set
    // by other tests.
    ZeziAudioProcessor fresh;
    auto* m = dynamic_cast<MidiInModulator*>(fresh.modulationManager->getFrame(1)->getModulator());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getBendUpSelector().getText(), "12");
    EXPECT_EQ(m->getBendDownSelector().getText(), "12");
    // Building the selectors does not apply their ranges. The tuning keeps 2 until a selection, a
    // read or a reset applies the selectors.
    EXPECT_EQ(fresh.tuningManager->bendRangeUp.load(), 2);
    EXPECT_EQ(fresh.tuningManager->bendRangeDown.load(), 2);
}

TEST_F(MidiIn, TheLatchSwitchReachesTheKeyboardOnTheMessageThread)
{
    auto& m = midiIn();
    auto& keys = row().getKeyboardManager();
    keys.setLatchMode(false);
    m.getLatchButton().getParameter()->setValue(1.0f);
    // Here the switch is only turned into a request; the keyboard changes its latch mode later, in
    // applyRequests.
    m.refreshParameters();
    EXPECT_FALSE(keys.isLatchMode()) << "the audio thread only asks";
    keys.applyRequests();
    EXPECT_TRUE(keys.isLatchMode());
    m.getLatchButton().getParameter()->setValue(0.0f);
    m.refreshParameters();
    keys.applyRequests();
    EXPECT_FALSE(keys.isLatchMode());
}

TEST_F(MidiIn, OutputsBeyondTheTableAreDroppedOnRestore)
{
    midiIn();
    juce::XmlElement element("mod_1");
    row().getFrame(1)->writeToXml(element);
    auto* outputs = element.getChildByName("outputs");
    ASSERT_NE(outputs, nullptr);
    // 8 is the last output in the table, 9 the first beyond it and 40 far outside.
    for (int index : {8, 9, 40})
        outputs->createNewChildElement("out_" + juce::String(outputs->getNumChildElements()))
            ->setAttribute("macroIndex", index);
    row().getFrame(1)->restoreFromXml(element);
    for (auto* output : row().getFrame(1)->getOutputs())
        EXPECT_LT(output->getMacroIndex(), MidiInModulator::numOutputs);
    // Index 8 must still be there, so a restore that dropped every output would not pass.
    EXPECT_GT(row().getFrame(1)->countOutputsWithIndex(8), 0);
}

TEST_F(MidiIn, ThePanelShowsTheKeyboardLatchAndBendSelectors)
{
    auto& m = midiIn();
    auto& holder = m.getKeyboardHolder();
    EXPECT_EQ(holder.getParentComponent(), &m);
    EXPECT_EQ(holder.getWidth(), MidiInModulator::keyboardWidth);
    EXPECT_EQ(holder.getHeight(), MidiInModulator::keyboardHeight);
    EXPECT_TRUE(holder.isVisible());
    EXPECT_EQ(m.getLatchButton().getWidth(), 20);
    for (auto* box : {&m.getBendUpSelector(), &m.getBendDownSelector()})
    {
        // The ranges 0 to 48 make 49 items with ids 1 to 49, so the item at position 48 has id 49.
        EXPECT_EQ(box->getNumItems(), 49);
        EXPECT_EQ(box->getItemText(0), "0");
        EXPECT_EQ(box->getItemId(48), 49);
        EXPECT_EQ(box->getText(), "12");
        EXPECT_EQ(box->getWidth(), MidiInModulator::selectorWidth);
    }
    m.setMinimised(true, false);
    EXPECT_FALSE(holder.isVisible());
    EXPECT_FALSE(m.getBendUpSelector().isVisible());
    m.setMinimised(false, false);
    EXPECT_TRUE(holder.isVisible());

    // Drawn headless: white keys across the keyboard's lower half.
    juce::Image image(juce::Image::ARGB, holder.getWidth(), holder.getHeight(), true);
    juce::Graphics g(image);
    holder.paintEntireComponent(g, false);
    float white = 0.0f;
    // Takes 52 samples, from x = 20 to x = 377. The check uses their average, so a few samples
    // that land on the dark lines between keys do not fail it.
    for (int x = 20; x < 380; x += 7)
        white += image.getPixelAt(x, 65).getBrightness();
    EXPECT_GT(white / 52.0f, 0.8f);
}

TEST_F(MidiIn, ANoteFromTheScreenKeyboardSounds)
{
    midiIn();
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer none;
    processor->instrument->clearAllVoices();
    auto& keys = row().getKeyboardManager();
    // The note enters through the on-screen keyboard's state while the MIDI buffer stays empty, so
    // any sound must have come by that path.
    keys.keyboardState.noteOn(1, 60, 1.0f);
    float peak = 0.0f;
    // Eight blocks are 4096 samples, and the peak is kept over all of them, so the note need not
    // be loud in the first block.
    for (int block = 0; block < 8; ++block)
    {
        processor->processBlock(buffer, none);
        peak = juce::jmax(peak, buffer.getMagnitude(0, 0, 512));
    }
    EXPECT_GT(peak, 0.01f);
    EXPECT_NE(processor->instrument->getNumActiveVoices(), 0);
    // Releases the key in the shared keyboard state as well; clearing the voices alone would leave
    // it held for later tests.
    keys.keyboardState.noteOff(1, 60, 0.0f);
    silence();
}
