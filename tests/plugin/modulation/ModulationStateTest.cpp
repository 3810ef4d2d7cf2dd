// The row's "modulation" element: a written row comes back with every frame and cable, and what is wrong
// in a saved row is skipped without touching the rest.
#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectRow.h"
#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationOutput.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulationViewport.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "modulation/modulators/SineModulator.h"
#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Saves the modulation row to XML, restores it and checks which frames, cables and values came
// back, for sound, damaged and unusual states alike. One processor serves the whole suite, so
// SetUp resets the row and adds a sine LFO, which gives five frames with sines at 3 and 4. The
// helpers turn frame and output indices into the pins that exist at that moment, because a restore
// may replace them. Tests change the saved XML between writeToXml() and restore(), then look the
// pins up again.
class ModulationState : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(48000.0, 512);
    }
    // Frees the processor when the suite ends; otherwise the static pointer would hold it until
    // static destruction at program exit.
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        row().freeze = false;
        row().resetModulators();
        // The reset row already has four frames, the last of them a sine, so this one becomes
        // frame 4.
        row().addModulator(ModulatorTypeTable::sineLfo);
        row().refreshAllFrames();
    }
    void TearDown() override
    {
        row().freeze = false;
        // No audio thread runs in these tests, so the clock side's beginBlock() is called by hand
        // before the sources that the test's edits retired are collected.
        row().beginBlock();
        row().collectRetiredSources();
    }

    static ModulationManager& row() { return *processor->modulationManager; }
    // The pointer is dereferenced unchecked, so i must be below getNumFrames().
    static ModulationComponent& frame(int i) { return *row().getFrame(i); }
    // The cast to a reference throws std::bad_cast if frame i holds another modulator type, so a
    // shifted index ends the test at once.
    static SineModulator& sineAt(int i) { return dynamic_cast<SineModulator&>(*frame(i).getModulator()); }
    // Finds the first named target that is neither a control pin, a modulator input nor an effect
    // parameter and that belongs to no frame. It searches anew on each call, so the result can be
    // compared before and after a restore; it is null if no pin qualifies.
    static PinComponent* parameterPin()
    {
        for (auto* pin : row().getPins())
            if (pin->isTarget && !pin->isControlPin && !pin->isModulatorInput && !pin->isEffectParameter &&
                pin->getParameterXmlName().isNotEmpty() && row().findModulatorIndexOfPin(pin) < 0)
                return pin;
        return nullptr;
    }
    // Output o of frame f must exist already. The result is null if the depth parameter's
    // modulation pin is not a PinComponent.
    static PinComponent* depthPin(int f, int o)
    {
        return dynamic_cast<PinComponent*>(frame(f).getOutput(o)->getDepthParameter().getModulationPin());
    }
    // Freezes, restores and unfreezes as the processor's deferred restore does.
    static void restore(const juce::XmlElement& state)
    {
        row().freeze = true;
        row().restoreFromXml(state);
        row().freeze = false;
        // Must follow the clearing of freeze: the output counts checked in the tests include the
        // spare that only an unfrozen layout adds.
        row().updateLayout(true);
    }
    // The four cables of the test row: to a synth parameter, a modulator's knob, a trigger input and an
    // output's depth.
    static void connectFour()
    {
        row().connectPins(frame(3).getOutputSource(0), parameterPin());
        row().connectPins(frame(1).getOutputSource(0), sineAt(3).getFrequencySlider().getPin());
        row().connectPins(frame(4).getOutputSource(0), &sineAt(3).getTrigger().getPin());
        // Frame 4's output 0 now has a cable. The refresh gives the frame its next spare, output
        // 1, which the fourth cable starts from.
        row().refreshAllFrames();
        row().connectPins(frame(4).getOutputSource(1), depthPin(3, 0));
        row().refreshAllFrames();
    }
    // Fetches the source from the frame on each call, so it also holds for frames rebuilt by a
    // restore.
    static bool sourcedBy(const PinComponent* target, int f, int o)
    {
        return row().areConnected(frame(f).getOutputSource(o), target);
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};
} // namespace

TEST_F(ModulationState, EveryFrameAndCableComesBack)
{
    connectFour();
    // Mute and the phase are changed before saving, so that their return can be told from a row
    // that was merely reset.
    row().mute = true;
    sineAt(4).getPhaseSlider().getParameter()->setValue(0.75f);
    ASSERT_EQ(row().getCables().size(), 4u);
    juce::XmlElement state("ZARNSETTINGS");
    row().writeToXml(state);
    const auto* element = state.getChildByName("modulation");
    ASSERT_NE(element, nullptr);
    // The fallback of -1 differs from the expected 0, so a missing attribute fails as well.
    EXPECT_EQ(element->getIntAttribute("footerMode", -1), 0);
    EXPECT_EQ(element->getChildByName("mods")->getNumChildElements(), 5);
    // Cables are written in the order they were connected, so child 3 is the depth cable. Its two
    // depth attributes name the owner of the knob, frame 3 and output 0, and not the cable's
    // source, which is frame 4 and output 1.
    const auto* depthCable = element->getChildByName("connections")->getChildElement(3);
    EXPECT_EQ(depthCable->getIntAttribute("depthModIndex", -1), 3);
    EXPECT_EQ(depthCable->getIntAttribute("depthOutIndex", -1), 0);

    // Drops the cables and the fifth frame and clears mute, so what is found after the restore can
    // only come from the saved state.
    row().resetModulators();
    row().mute = false;
    restore(state);

    EXPECT_TRUE(row().isMuted());
    ASSERT_EQ(row().getNumFrames(), 5);
    EXPECT_FLOAT_EQ(sineAt(4).getPhaseSlider().getParameter()->getValue(), 0.75f);
    EXPECT_EQ(row().getCables().size(), 4u);
    EXPECT_TRUE(sourcedBy(parameterPin(), 3, 0));
    EXPECT_TRUE(sourcedBy(sineAt(3).getFrequencySlider().getPin(), 1, 0));
    EXPECT_TRUE(sourcedBy(&sineAt(3).getTrigger().getPin(), 4, 0));
    EXPECT_TRUE(sourcedBy(depthPin(3, 0), 4, 1)) << "the depth cable stays on its own output";
    EXPECT_EQ(depthPin(4, 0)->getNumSources(), 0) << "and no other output's depth takes it";
    // The unfrozen layout gives every frame its spare.
    EXPECT_EQ(frame(4).getNumOutputComponents(), 3);
    // SetUp does not assign mute and the processor is shared, so it is cleared here for the next
    // test.
    row().mute = false;
}

TEST_F(ModulationState, ACableToAnEffectParameterComesBack)
{
    auto* effect = processor->effectRow->getFrame(0)->getEffect();
    ASSERT_NE(effect, nullptr);
    ASSERT_FALSE(effect->getSliders().empty());
    // Calling back() on an empty list is undefined, hence the assertion before it.
    auto* target = effect->getSliders().back()->getPin();
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isEffectParameter);
    row().connectPins(frame(3).getOutputSource(0), target);
    row().refreshAllFrames();
    ASSERT_TRUE(sourcedBy(target, 3, 0));
    juce::XmlElement state("ZARNSETTINGS");
    row().writeToXml(state);
    const auto* cable = state.getChildByName("modulation")->getChildByName("connections")->getChildElement(0);
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(cable->getIntAttribute("effectParameterInput"), 1);
    // Effect index 0 is a valid value, so the fallback is -1 to tell it from an absent attribute.
    EXPECT_EQ(cable->getIntAttribute("inputEffectIndex", -1), 0);

    row().resetModulators();
    // The target belongs to the effect and outlives the row's reset. Having no source here shows
    // that the cable found below was made by the restore.
    EXPECT_EQ(target->getNumSources(), 0);
    restore(state);
    EXPECT_TRUE(sourcedBy(target, 3, 0)) << "the cable finds the effect's own pin again";
    EXPECT_EQ(row().getCables().size(), 1u);
}

TEST_F(ModulationState, BadConnectionsAreSkippedAndTheRestStays)
{
    row().connectPins(frame(3).getOutputSource(0), parameterPin());
    juce::XmlElement good("ZARNSETTINGS");
    row().writeToXml(good);
    const auto name = parameterPin()->getParameterXmlName();

    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, juce::String>> attributes;
    };
    // Each case adds one connection to a row whose only cable runs from frame 3, output 0. Valid
    // frames are 0 to 4, so -1 and 2147483647 miss on either side, the latter being the largest
    // int. The last case repeats the good cable exactly and must not raise the count to two.
    const Case cases[] = {
        {"negative frame", {{"parameterXMLName", name}, {"modIndex", "-1"}, {"outIndex", "0"}}},
        {"negative output", {{"parameterXMLName", name}, {"modIndex", "4"}, {"outIndex", "-2"}}},
        {"no frame index", {{"parameterXMLName", name}, {"outIndex", "0"}}},
        {"output out of range", {{"parameterXMLName", name}, {"modIndex", "4"}, {"outIndex", "50"}}},
        {"huge frame", {{"parameterXMLName", name}, {"modIndex", "2147483647"}, {"outIndex", "0"}}},
        {"unknown target", {{"parameterXMLName", "NoSuchThing"}, {"modIndex", "4"}, {"outIndex", "0"}}},
        {"no target name", {{"modIndex", "4"}, {"outIndex", "0"}}},
        {"an output as target", {{"parameterXMLName", ""}, {"modIndex", "4"}, {"outIndex", "0"}}},
        {"knob of a frame that lacks it",
         {{"parameterXMLName", "FREQ"}, {"inputModIndex", "0"}, {"modIndex", "4"}, {"outIndex", "0"}}},
        {"depth of a missing output",
         {{"parameterXMLName", "AMP"},
          {"depthModIndex", "3"},
          {"depthOutIndex", "7"},
          {"modIndex", "4"},
          {"outIndex", "0"}}},
        {"negative depth owner",
         {{"parameterXMLName", "AMP"},
          {"depthModIndex", "-3"},
          {"depthOutIndex", "0"},
          {"modIndex", "4"},
          {"outIndex", "0"}}},
        {"the same cable again", {{"parameterXMLName", name}, {"modIndex", "3"}, {"outIndex", "0"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::XmlElement state(good);
        auto* connections = state.getChildByName("modulation")->getChildByName("connections");
        // The tag plays no part in the rejection: a later test restores a cable from an element
        // called "c". Only the attributes make this one bad.
        auto* bad = connections->createNewChildElement("anything");
        for (const auto& [key, value] : c.attributes)
            bad->setAttribute(key, value);
        restore(state);
        EXPECT_EQ(row().getNumFrames(), 5);
        // A failed ASSERT leaves the whole test, so the remaining cases do not run; the trace
        // names the case that stopped it.
        ASSERT_EQ(row().getCables().size(), 1u);
        EXPECT_TRUE(sourcedBy(parameterPin(), 3, 0));
    }
}

TEST_F(ModulationState, OddRowsRestoreWhatIsValid)
{
    // Gives the first restore below something to lose: five frames and one cable must still be
    // there afterwards.
    row().connectPins(frame(3).getOutputSource(0), parameterPin());

    // No "modulation" element: the row stays as it is.
    restore(juce::XmlElement("ZARNSETTINGS"));
    EXPECT_EQ(row().getNumFrames(), 5);
    EXPECT_EQ(row().getCables().size(), 1u);

    // Twenty frames saved: the row holds sixteen.
    juce::XmlElement many("ZARNSETTINGS");
    auto* mods = many.createNewChildElement("modulation")->createNewChildElement("mods");
    for (int i = 0; i < 20; ++i)
        mods->createNewChildElement("x")->setAttribute("type", i % 2 == 0 ? "sine" : "bogus");
    restore(many);
    // Only ten of the twenty entries are "sine", so reaching the maximum of sixteen takes frames
    // from "bogus" entries too.
    EXPECT_EQ(row().getNumFrames(), ModulationManager::maxFrames);
    // The saved row has no "connections" element, so the cable made at the start goes with the old
    // row.
    EXPECT_EQ(row().getCables().size(), 0u);

    // Thousands of broken cables, booleans as written, no hang and no crash.
    juce::XmlElement broken("ZARNSETTINGS");
    auto* element = broken.createNewChildElement("modulation");
    // The leading space is deliberate: the text must still read as true.
    element->setAttribute("mute", " yes");
    element->createNewChildElement("mods")->createNewChildElement("m")->setAttribute("type", "sine");
    auto* connections = element->createNewChildElement("connections");
    for (int i = 0; i < 5000; ++i)
    {
        auto* c = connections->createNewChildElement("c");
        // Cycles through -1, 0 and 1, of which only 0 names a frame in this row of one.
        c->setAttribute("modIndex", i % 3 - 1);
        c->setAttribute("outIndex", "1e99");
        c->setAttribute("parameterXMLName", "AMP");
    }
    restore(broken);
    EXPECT_TRUE(row().isMuted());
    EXPECT_EQ(row().getNumFrames(), 1);
    row().mute = false;
}

TEST_F(ModulationState, AnInstrumentParameterKeepsItsCableBesideAKnobOfTheSameName)
{
    // An ADSR before the row's own frames: its "Attack" knob comes before the Master ADSR's, which edits
    // the instrument's "Attack".
    constexpr int adsrType = 9;
    // Inserting at 0 moves the others up by one: the Master ADSR goes from 2 to 3 and the two
    // sines from 3 and 4 to 4 and 5.
    row().insertFrame(std::make_unique<ModulationComponent>(row(), adsrType), 0);
    row().refreshAllFrames();
    auto* instrument =
        dynamic_cast<PinComponent*>(processor->findParameterByXmlKey("Attack")->getModulationPin());
    PinComponent* knob = nullptr;
    for (auto* slider : frame(0).getModulator()->getSliders())
        if (slider->getPin() != nullptr && slider->getPin()->getParameterXmlName() == "Attack")
            knob = slider->getPin();
    ASSERT_NE(instrument, nullptr);
    ASSERT_NE(knob, nullptr);
    // The two targets share a name but get different sources, frame 4 and frame 5, so a swapped
    // cable shows up.
    row().connectPins(frame(4).getOutputSource(0), instrument);
    row().connectPins(frame(5).getOutputSource(0), knob);
    row().refreshAllFrames();

    juce::XmlElement state("ZARNSETTINGS");
    row().writeToXml(state);
    auto* connections = state.getChildByName("modulation")->getChildByName("connections");
    ASSERT_EQ(connections->getNumChildElements(), 2);
    auto* toInstrument = connections->getChildElement(0);
    EXPECT_EQ(toInstrument->getIntAttribute("inputModIndex", -1), 3) << "named with the Master ADSR's frame";
    EXPECT_FALSE(toInstrument->hasAttribute("modulationParameterInput"));

    // As written now, and as earlier versions wrote it: by its name alone.
    for (const bool bare : {false, true})
    {
        SCOPED_TRACE(bare ? "name alone" : "with its frame");
        // toInstrument points into state, so removing the attribute changes what the restore below
        // reads.
        if (bare)
            toInstrument->removeAttribute("inputModIndex");
        restore(state);
        // Looked up again because the restore may have replaced the pin found earlier.
        instrument =
            dynamic_cast<PinComponent*>(processor->findParameterByXmlKey("Attack")->getModulationPin());
        EXPECT_TRUE(sourcedBy(instrument, 4, 0));
        // One source only: the knob's cable from frame 5 must not land here as well.
        EXPECT_EQ(instrument->getNumSources(), 1);
        EXPECT_EQ(row().getCables().size(), 2u);
    }

    // A name alone that only knobs carry still reaches the first of them, as it always did.
    juce::XmlElement old("ZARNSETTINGS");
    row().writeToXml(old);
    auto* cable = old.getChildByName("modulation")->getChildByName("connections")->createNewChildElement("c");
    // No frame is named for the target. The sines at 4 and 5 both come into question, and the one
    // at 4 is expected because it comes first.
    cable->setAttribute("parameterXMLName", "FREQ");
    cable->setAttribute("modIndex", 5);
    cable->setAttribute("outIndex", 0);
    restore(old);
    EXPECT_TRUE(sourcedBy(sineAt(4).getFrequencySlider().getPin(), 5, 0));
}

TEST_F(ModulationState, AnOutputThatLosesItsCableToAGoneDepthGoesInTheSameRebuild)
{
    // Frame 3 saved with four outputs: the first and last feed the instrument, the second the depth of
    // the third, which feeds nothing. The third goes when the row is rebuilt, and with it the second's
    // cable: the second must go in that rebuild too, or the saved row reloads to another one.
    const auto name = parameterPin()->getParameterXmlName();
    juce::XmlElement state("ZARNSETTINGS");
    row().writeToXml(state);
    auto* outputs = state.getChildByName("modulation")
                        ->getChildByName("mods")
                        ->getChildElement(3)
                        ->getChildByName("outputs");
    // The saved outputs of frame 3 are replaced by four, so their indices match the cables below.
    outputs->deleteAllChildElements();
    for (int o = 0; o < 4; ++o)
        outputs->createNewChildElement("out_" + juce::String(o))->setAttribute("scale", 1.0);
    auto* connections = state.getChildByName("modulation")->getChildByName("connections");
    const std::vector<std::vector<std::pair<const char*, juce::String>>> cables{
        {{"parameterXMLName", name}, {"modIndex", "3"}, {"outIndex", "0"}},
        {{"parameterXMLName", "AMP"},
         {"depthModIndex", "3"},
         {"depthOutIndex", "2"},
         {"modIndex", "3"},
         {"outIndex", "1"}},
        {{"parameterXMLName", "Pan"}, {"modIndex", "3"}, {"outIndex", "3"}},
    };
    for (const auto& attributes : cables)
    {
        auto* c = connections->createNewChildElement("connection");
        for (const auto& [key, value] : attributes)
            c->setAttribute(key, value);
    }

    restore(state);
    juce::XmlElement first("ZARNSETTINGS");
    row().writeToXml(first);
    restore(first);
    juce::XmlElement second("ZARNSETTINGS");
    row().writeToXml(second);

    // Of outputs 0 to 3, output 2 feeds nothing and goes, output 1 loses its only cable with it
    // and goes too, and 0 and 3 stay. With the spare that makes three.
    EXPECT_EQ(frame(3).getNumOutputComponents(), 3) << "the two that feed the instrument and the spare";
    EXPECT_EQ(row().getCables().size(), 2u);
    // Passing false makes the order of attributes count in the comparison too.
    EXPECT_TRUE(second.isEquivalentTo(&first, false)) << first.toString() << "\n" << second.toString();
}

TEST_F(ModulationState, ARestoredRowShowsFromItsStart)
{
    row().setSize(1052, 300);
    for (int i = 0; i < 4; ++i)
        row().addModulator(ModulatorTypeTable::sineLfo);
    // Without a scrolled view to start from, the final check for position 0 would prove nothing.
    ASSERT_GT(row().getViewport().getViewPositionX(), 0) << "an added frame is scrolled into view";
    juce::XmlElement state("ZARNSETTINGS");
    row().writeToXml(state);
    restore(state);
    EXPECT_EQ(row().getViewport().getViewPositionX(), 0);
}
