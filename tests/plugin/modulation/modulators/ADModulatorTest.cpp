// The AD envelope: its lengths for each TILT, free and synced durations, the row's note starts, cycling,
// a trigger cable taking over from the notes, the old-state upgrade and its panel.
#include "ModulatorTypeFixture.h"

#include "modulation/EffectButtonModulated.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ADModulator.h"

#include <cmath>

namespace
{
class ADEnvelope : public ModulatorTypeFixture
{
protected:
    ADModulator& ad() { return useType<ADModulator>(ADModulator::typeNumber); }

    // Mono ticks from a trigger until the envelope ends; the tick of its peak too.
    struct Run
    {
        int ticks = 0, peakTick = 0;
        float peak = 0.0f;
        bool inRange = true;
    };
    // Returns with ticks at the index of the tick that ended the envelope, because the break skips
    // the increment. If the envelope never ends, ticks equals the limit, so callers pass a limit
    // well above the length they expect.
    Run runMono(ADModulator& m, int limit)
    {
        Run run;
        m.retrigger(nullptr);
        for (; run.ticks < limit; ++run.ticks)
        {
            const float v = m.getNextValue(input);
            // Once false it stays false, so one bad value anywhere in the run is enough. The
            // finite check comes first and catches NaN as well as infinity.
            run.inRange = run.inRange && std::isfinite(v) && v >= 0.0f && v <= 1.0f;
            // The strict comparison keeps the first tick of the peak when later ticks have the
            // same value.
            if (v > run.peak)
            {
                run.peak = v;
                run.peakTick = run.ticks;
            }
            // Tested after the value has been taken, so the last value also counts for the range
            // and the peak.
            if (m.getMonoEnvelope().done)
                break;
        }
        return run;
    }
    // Called by the tests themselves and not the gtest hook of similar name. Mono mode is needed
    // because the mono envelope stands still in polyphonic mode and runMono would go on to its
    // limit. The refresh comes last, so that it picks up the values just set, and full amplitude
    // lets the peak reach 1.
    static void setUp(ADModulator& m, bool synced, float duration, float tilt)
    {
        m.setMono(true);
        m.setTempoSync(synced);
        m.getDurationSlider().getParameter()->setValue(duration);
        m.getTiltSlider().getParameter()->setValue(tilt);
        m.amplitudeSlider->getParameter()->setValue(1.0f);
        m.refreshParameters();
    }
};
} // namespace

TEST_F(ADEnvelope, AttackAndDecayShareTheDurationByTilt)
{
    struct Case
    {
        float tilt;
        double attack, decay;
    };
    // A tilt of 0 gives nearly all the time to the attack and 1 nearly all to the decay. Neither
    // stage drops below a hundredth: 2 s splits into 1.98 s and 0.02 s at the ends.
    const Case cases[] = {{0.0f, 0.99, 0.01}, {0.5f, 0.5, 0.5}, {1.0f, 0.01, 0.99}};
    for (const auto& c : cases)
    {
        const auto [attack, decay] = ADModulator::splitDuration(2.0f, c.tilt);
        EXPECT_NEAR(attack, 2.0 * c.attack, 1.0e-9) << c.tilt;
        EXPECT_NEAR(decay, 2.0 * c.decay, 1.0e-9) << c.tilt;
    }

    // Through the mono core: free DUR 2 s, one tick per 8 samples at 48 kHz = 6000 ticks per second.
    auto& m = ad();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tilt);
        setUp(m, false, 0.5f, c.tilt);
        const auto run = runMono(m, 20000);
        EXPECT_NEAR(run.ticks, 12000, 40);
        // The peak marks the end of the attack, so it is due at tick 11880, 6000 or 120 for the
        // three tilts, while the whole length stays at 12000.
        EXPECT_NEAR(run.peakTick, 12000 * c.attack, 40);
        EXPECT_NEAR(run.peak, 1.0f, 0.01f);
        EXPECT_TRUE(run.inRange);
    }
}

TEST_F(ADEnvelope, ANewEnvelopeIsAHalfNoteAndFullyRightIsEightBars)
{
    // The defaults are read before setUp changes any of them. A new modulator is synced and
    // polyphonic, and only the timed runs below switch it to mono.
    auto& m = ad();
    EXPECT_EQ(m.getId(), "admod");
    EXPECT_EQ(m.getName(), "AD");
    EXPECT_TRUE(m.isTempoSynced());
    EXPECT_EQ(m.getDurationSlider().getParameter()->getCurrentValueText(16), "1/2");
    EXPECT_FALSE(m.isMono());
    EXPECT_EQ(m.getTrigger().getPin().getParameterXmlName(), "ADTrigger");

    struct Case
    {
        float duration;
        double seconds;
    };
    // 120 BPM: a half note is 1 s; DUR fully clockwise 8 bars (16 s); fully left a sixteenth (0.125 s).
    for (const auto& c : {Case{0.5f, 1.0}, Case{1.0f, 16.0}, Case{0.0f, 0.125}})
    {
        SCOPED_TRACE(c.duration);
        setUp(m, true, c.duration, 0.5f);
        // The longest run is 16 s, or 96000 ticks, with 102 ticks of tolerance. The shortest is
        // 750 ticks with 6.75.
        const auto run = runMono(m, 200000);
        // The core's float phase gathers a little error over a long stage.
        EXPECT_NEAR(run.ticks, c.seconds * 6000.0, 6.0 + c.seconds * 6.0);
    }
}

TEST_F(ADEnvelope, ZeroDurationStillEndsWithinRange)
{
    auto& m = ad();
    // With no length at all the envelope must still reach its end, and a division by zero would
    // show up here as a value that is not finite.
    setUp(m, false, 0.0f, 0.5f);
    const auto run = runMono(m, 100);
    EXPECT_LT(run.ticks, 10);
    EXPECT_TRUE(run.inRange);
}

TEST_F(ADEnvelope, NoteStartsRestartTheVoiceAndTheMonoValueFollowsTheLastVoice)
{
    auto& m = ad();
    m.setTempoSync(false);
    m.amplitudeSlider->getParameter()->setValue(1.0f);
    // The note goes in through the row and not through the modulator, so this also covers the path
    // by which the row starts a voice. Voice 4 is made the display voice first, since that is the
    // one the mono value is compared with.
    row().beginBlock();
    row().setDisplayVoice(4);
    row().noteOnForVoice(4);
    for (int i = 0; i < 200; ++i)
        m.getNextValueForVoice(input, 4);
    EXPECT_GT(m.getVoiceEnvelope(4).output, 0.0f);
    // Voice 5 got no note, so its envelope must still be at rest.
    EXPECT_TRUE(m.getVoiceEnvelope(5).done);
    // Polyphonic: the mono value is the current voice's envelope, and the mono envelope stands still.
    EXPECT_NEAR(m.getNextValue(input), m.getVoiceEnvelope(4).output, 1.0e-6f);

    // A new note halfway attacks from where the envelope stands.
    const float level = m.getVoiceEnvelope(4).output;
    row().noteOnForVoice(4);
    // The first value after the new note stays within 0.01 of the old level, so a restart does not
    // jump down to zero.
    EXPECT_NEAR(m.getNextValueForVoice(input, 4), level, 0.01f);
}

TEST_F(ADEnvelope, ACableOnTheTriggerTakesOverFromTheNotes)
{
    auto& m = ad();
    // Any output will do as the source, because the test needs the cable to exist and not the
    // signal it carries.
    auto* lfoOut = row().getFrame(0)->getOutputSource(0);
    ASSERT_NE(lfoOut, nullptr);
    row().connectPins(lfoOut, &m.getTrigger().getPin());
    row().beginBlock();
    row().noteOnForVoice(2);
    m.getNextValueForVoice(input, 2);
    EXPECT_TRUE(m.getVoiceEnvelope(2).done) << "notes start nothing while the trigger has a cable";

    // A rising edge on the input starts it; the falling edge is ignored.
    m.getTrigger().getPin().setValue(1.0f);
    m.setMono(true);
    m.getNextValue(input);
    EXPECT_FALSE(m.getMonoEnvelope().done);
    m.getTrigger().getPin().setValue(0.0f);
    // Several reads give the falling edge time to be noticed, so an envelope that stopped on it
    // would be found done.
    for (int i = 0; i < 5; ++i)
        m.getNextValue(input);
    EXPECT_FALSE(m.getMonoEnvelope().done);
}

TEST_F(ADEnvelope, CycleRestartsAnEndedEnvelope)
{
    auto& m = ad();
    setUp(m, false, 0.01f, 0.5f); // 40 ms: 240 ticks
    m.getCycleButton().getParameter()->setValue(1.0f);
    // A changed parameter has no effect until the refresh, so the flag is still off here.
    EXPECT_FALSE(m.isMonoCycling());
    m.refreshParameters();
    EXPECT_TRUE(m.isMonoCycling());
    int starts = 0;
    // Starts as true so that the first start is counted too. Nothing retriggers the envelope in
    // this test: 1000 ticks at about 240 each leave room for at least four starts made by cycling
    // alone.
    bool wasDone = true;
    for (int i = 0; i < 1000; ++i)
    {
        m.getNextValue(input);
        const bool done = m.getMonoEnvelope().done;
        if (wasDone && !done)
            ++starts;
        wasDone = done;
    }
    EXPECT_GE(starts, 4);
    EXPECT_FALSE(m.getCycleButton().getParameter()->randomizable);
    EXPECT_FALSE(m.getCycleButton().getParameter()->lockable);
}

TEST_F(ADEnvelope, OldStatesWithoutTheSyncSwitchComeBackFree)
{
    auto& m = ad();
    juce::XmlElement saved("mod");
    m.writeToXml(saved);
    // The state written now must contain T. Otherwise the case that removes it would not differ
    // from the one that keeps it.
    ASSERT_NE(saved.getChildByName("buttons")->getChildByAttribute("name", "T"), nullptr);

    struct Case
    {
        const char* what;
        bool dropT, dropButtons;
        const char* type;
        bool synced;
    };
    // Sync is switched off only when the type is admod, the button list is there and T is missing
    // from it. With the list or the type absent, the setting stays as it was.
    const Case cases[] = {{"no T", true, false, "admod", false},
                          {"with T", false, false, "admod", true},
                          {"no buttons", true, true, "admod", true},
                          {"no type", true, false, "", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set again for each case, so a result of false can only come from reading the state.
        m.setTempoSync(true);
        // A deep copy, so the removals below leave the saved state whole for the next case.
        juce::XmlElement element(saved);
        element.setAttribute("type", c.type);
        auto* buttons = element.getChildByName("buttons");
        // T goes before the list that holds it, because the list is deleted along with its
        // children.
        if (c.dropT)
            buttons->removeChildElement(buttons->getChildByAttribute("name", "T"), true);
        if (c.dropButtons)
            element.removeChildElement(buttons, true);
        m.readFromXml(element);
        EXPECT_EQ(m.isTempoSynced(), c.synced);
    }
}

TEST_F(ADEnvelope, PanelPlacesItsControlsInARow)
{
    auto& m = ad();
    // Each control starts exactly where the one before it ends, with no gap, so a change of one
    // width moves all those to its right.
    EXPECT_EQ(m.getDurationSlider().getX(), m.amplitudeSlider->getRight());
    EXPECT_EQ(m.getTiltSlider().getX(), m.getDurationSlider().getRight());
    EXPECT_EQ(m.getShapeSlider().getX(), m.getTiltSlider().getRight());
    EXPECT_EQ(m.getCycleButton().getX(), m.getShapeSlider().getRight());
    EXPECT_EQ(m.getCycleButton().getY(), ADModulator::cycleY);
    EXPECT_EQ(m.getTrigger().getY(), ADModulator::triggerY);
    // The trigger takes no place in the row of knobs: it ends before the amplitude slider does.
    EXPECT_LT(m.getTrigger().getRight(), m.amplitudeSlider->getRight());
    EXPECT_FLOAT_EQ(m.getTiltSlider().getParameter()->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(m.getShapeSlider().getParameter()->getScaledValue(), 0.0f);
}
