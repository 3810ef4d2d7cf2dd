// The LFO, AD, Macro and MIDI Input modulators through the real VST3 module: outputs cabled by the state
// to "OutGain" and measured in renders, the bend ranges heard, and every saved attribute of these types
// through a round trip, bad values refused.
#include "HostModulatorFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zezi::e2e
{
namespace
{
// Measures modulators through the sound they change. For the square LFO and the AD, a state is
// rendered without a cable, then cabled to "OutGain" and rendered again, and gainRatios divides
// the two so that the modulation is left. The other audio tests compare the sound with itself a
// bar later, with a render whose gain is set directly, or with an expected pitch. The last test
// plays nothing and follows attributes through loadState. Each state starts as a copy of
// initialState, so edits do not carry over between tests.
constexpr int window = 100;
// Frame 3 is the one to retype: the tests below need frame 0 as the macro and frame 1 as the MIDI
// Input.
constexpr int testFrame = 3;

class HostModulatorTypes : public HostModulatorFixture
{
protected:
    // The first state with a sine on oscillator 1 and frame 3 turned into `type`.
    static juce::XmlElement stateWith(const char* type)
    {
        juce::XmlElement state(*initialState);
        for (const auto& [key, value] : sine())
            state.setAttribute(key, value);
        // The same start phases in every render, so two renders compare window by window.
        state.setAttribute("RandUniPhz", "0");
        auto* frame = frameElement(state, testFrame);
        // Only the type changes; the frame's saved controls and outputs stay as the first state
        // had them.
        frame->setAttribute("type", type);
        return state;
    }
    static std::vector<double> windowLevels(const juce::AudioBuffer<float>& audio, int from, int size)
    {
        std::vector<double> level;
        // An incomplete window at the end is dropped, so each level covers the same number of
        // samples.
        for (int start = from; start + size <= audio.getNumSamples(); start += size)
            level.push_back(audio.getRMSLevel(0, start, size));
        return level;
    }
    // The level of a render over that of a reference render, window by window: the voice's own envelope
    // cancels and only the modulated gain is left.
    static std::vector<double> gainRatios(const juce::AudioBuffer<float>& audio,
                                          const juce::AudioBuffer<float>& reference, int from)
    {
        // 100 samples are less than one 440 Hz period (about 109), so a single level depends on
        // the phase. The division works because both renders run through the same phases.
        const auto a = windowLevels(audio, from, window);
        const auto b = windowLevels(reference, from, window);
        std::vector<double> ratio;
        // A reference window at or below 1e-6 gives 1, the ratio at rest, so silence neither
        // divides by zero nor looks like a dip.
        for (size_t k = 0; k < a.size() && k < b.size(); ++k)
            ratio.push_back(b[k] > 1.0e-6 ? a[k] / b[k] : 1.0);
        return ratio;
    }
    // Seconds for which the level stays below `share` of the level before the note's envelope moved it.
    static double secondsBelow(const std::vector<double>& level, double base, double share)
    {
        int count = 0;
        for (double l : level)
            count += l < base * share ? 1 : 0;
        // The levels must come from windows of `window` samples: 240 of them below the limit make
        // 24000 samples, or 0.5 s. They are counted wherever they lie, not only in one run.
        return count * window / rate;
    }
    static double meanLevel(const juce::AudioBuffer<float>& audio, double from, double to)
    {
        return audio.getRMSLevel(0, (int)(from * rate), (int)((to - from) * rate));
    }
    static double zeroCrossingHz(const juce::AudioBuffer<float>& audio, double from, double to)
    {
        const auto* x = audio.getReadPointer(0);
        int first = -1, last = -1, rises = 0;
        // Starts one sample late because each step also reads the sample before it.
        for (int i = (int)(from * rate) + 1; i < (int)(to * rate); ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // The first rise only marks the start; each later one closes a period. 100 periods
                // over 10000 samples give 480 Hz, and fewer than two rises give 0.
                if (first < 0)
                    first = i;
                else
                    ++rises;
                last = i;
            }
        return rises > 0 ? rate * rises / double(last - first) : 0.0;
    }
};
} // namespace

TEST_F(HostModulatorTypes, AFreeSquareLfoOnOutGainRepeatsEvery2400SamplesHighHalfTheTime)
{
    auto state = stateWith("square");
    auto* frame = frameElement(state, testFrame);
    // The rate is 20 * FREQ^3 Hz, so 1.0 means 20 Hz, or 2400 samples a cycle.
    slider(*frame, "FREQ", 1.0);
    slider(*frame, "AMP", 0.75);
    button(*frame, "T", 0.0);
    button(*frame, "B", 1.0);
    loadState(state);
    // The reference has to be rendered before the cable is added to the same state; the second
    // loadState then brings the cable in.
    const auto reference = play(1.2, {{0.0, on(1, 69)}}, rate, 480);
    cableToOutGain(state, testFrame, 0);
    loadState(state);
    const auto audio = play(1.2, {{0.0, on(1, 69)}}, rate, 480);
    ASSERT_TRUE(allFinite(audio));

    // High: 0.7 + 0.25 on the gain's 0..1 scale, (0.95 / 0.7)^3 = 2.5 times the rest; low (0.45 / 0.7)^3.
    const auto ratio = gainRatios(audio, reference, (int)(0.2 * rate));
    // Halfway between the two gains, about 2.50 and 0.27, so about 1.38.
    const double threshold = 0.5 * (std::pow(0.95 / 0.7, 3.0) + std::pow(0.45 / 0.7, 3.0));
    std::vector<bool> isHigh;
    for (double r : ratio)
        isHigh.push_back(r > threshold);
    // 24 windows a cycle; the half-cycle check below shifts by 12.
    const int perCycle = 2400 / window;
    int same = 0, highs = 0, n = 0;
    for (size_t k = 0; k + perCycle < isHigh.size(); ++k, ++n)
    {
        same += isHigh[k] == isHigh[k + perCycle] ? 1 : 0;
        highs += isHigh[k] ? 1 : 0;
    }
    // One window in twenty may differ, which allows for windows that straddle an edge of the
    // pulse.
    EXPECT_GE(same, n - n / 20);
    EXPECT_NEAR(double(highs) / n, 0.5, 0.05);
    int halfSame = 0;
    for (size_t k = 0; k + perCycle / 2 < isHigh.size(); ++k)
        halfSame += isHigh[k] == isHigh[k + perCycle / 2] ? 1 : 0;
    // This rules out a pulse at twice the rate, which would also repeat after 2400 samples and be
    // high half the time.
    EXPECT_LT(halfSame, n / 10) << "half a cycle on, the pulse is inverted";
}

TEST_F(HostModulatorTypes, ANewSineLfoCyclesOncePerBarAtTheHostTempo)
{
    auto state = stateWith("sine");
    // No control of the frame is set, so the cycle length is the one a new LFO starts with. No
    // reference render is needed either, as the level is compared with itself.
    cableToOutGain(state, testFrame, 0);
    loadState(state);
    const auto audio = play(7.0, {{0.0, on(1, 69)}}, rate, 480);
    ASSERT_TRUE(allFinite(audio));
    // The lag, in 10 ms steps, at which the level best repeats itself: one bar at 120 BPM is 2 s.
    const auto level = windowLevels(audio, (int)(1.0 * rate), 480);
    int best = 0;
    double bestScore = -1.0e300;
    // Searches 1.5 s to 2.5 s only: very short lags and whole multiples such as 4 s would match
    // well too.
    for (int lag = 150; lag <= 250; ++lag)
    {
        double score = 0.0;
        for (size_t k = 0; k + (size_t)lag < level.size(); ++k)
            score -= std::abs(level[k] - level[k + (size_t)lag]);
        // Longer lags compare fewer pairs, so the sum becomes a mean. Scores are negative
        // differences, and 0 would be a perfect repeat.
        score /= double(level.size() - (size_t)lag);
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    // The tolerance is 480 samples, one lag step either side of 200.
    EXPECT_NEAR(best * 480.0, 2.0 * rate, 0.01 * rate);
}

TEST_F(HostModulatorTypes, AnAdLastsAHalfNoteSyncedAndItsDurationFree)
{
    struct Case
    {
        const char* what;
        bool synced;
        double duration, seconds;
    };
    // The gain dips below 0.9 of its rest while the envelope is above 0.0245: 97.5 % of the length.
    const Case cases[] = {{"synced", true, 0.5, 1.0}, {"free", false, 0.125, 0.5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto state = stateWith("admod");
        auto* frame = frameElement(state, testFrame);
        // AMP at 0 makes the envelope pull the gain down, which is the direction secondsBelow
        // counts.
        slider(*frame, "AMP", 0.0);
        slider(*frame, "DUR", c.duration);
        button(*frame, "T", c.synced ? 1.0 : 0.0);
        loadState(state);
        // 1.5 s is longer than either envelope, so the return to rest lies inside the render.
        const auto reference = play(1.5, {{0.0, on(1, 69)}}, rate, 480);
        cableToOutGain(state, testFrame, 0);
        loadState(state);
        const auto audio = play(1.5, {{0.0, on(1, 69)}}, rate, 480);
        ASSERT_TRUE(allFinite(audio));
        // Counting starts at sample 0, together with the note. The synced case expects 0.976 s, a
        // half note at 120 BPM being 1 s, and the free one 0.488 s.
        EXPECT_NEAR(secondsBelow(gainRatios(audio, reference, 0), 1.0, 0.9), c.seconds * 0.976,
                    c.seconds * 0.03);
    }
}

TEST_F(HostModulatorTypes, AMacroOutputAddsItsMacroValueToOutGain)
{
    auto reference = juce::XmlElement(*initialState);
    for (const auto& [key, value] : sine())
        reference.setAttribute(key, value);
    // The gain the cabled render should reach: 0.7 at rest plus the macro's 0.2. That is (0.9 /
    // 0.7)^3, about 2.1 times the rest, so a missing cable falls far outside the 3 % tolerance.
    reference.setAttribute("OutGain", 0.9);
    loadState(reference);
    const double expected = meanLevel(play(0.6, {{0.0, on(1, 69)}}, rate, 480), 0.3, 0.6);

    juce::XmlElement state(*initialState);
    for (const auto& [key, value] : sine())
        state.setAttribute(key, value);
    auto* macro = frameElement(state, 0);
    ASSERT_EQ(macro->getStringAttribute("type"), "macro");
    // The macro value is stored twice in a state, as a top-level attribute and as the frame's
    // slider, and both are given the same number.
    state.setAttribute("ModControl1", 0.2);
    slider(*macro, "ModControl1", 0.2);
    cableToOutGain(state, 0, 0);
    loadState(state);
    const double got = meanLevel(play(0.6, {{0.0, on(1, 69)}}, rate, 480), 0.3, 0.6);
    EXPECT_NEAR(got, expected, expected * 0.03);
}

TEST_F(HostModulatorTypes, BendRangesFromTheMidiInputAreHeard)
{
    struct Case
    {
        const char* up;
        const char* down;
        int wheel;
        double hz;
    };
    // The saved numbers are one above the semitones: "25" is 24 and "3" is 2. Note 57 is 220 Hz.
    // Wheel 16383 is 8191/8192 of the way up, so it ends 24/8192 of a semitone short of 880 Hz;
    // wheel 0 reaches the full 2 semitones down, about 196 Hz.
    const Case cases[] = {{"25", "13", 16383, 880.0 * std::pow(2.0, -24.0 / 12.0 / 8192.0)},
                          {"13", "3", 0, 220.0 * std::pow(2.0, -2.0 / 12.0)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.up);
        juce::XmlElement state(*initialState);
        for (const auto& [key, value] : sine())
            state.setAttribute(key, value);
        auto* settings = frameElement(state, 1)->getChildByName("midiSettings");
        ASSERT_NE(settings, nullptr);
        settings->setAttribute("pbUp", c.up);
        settings->setAttribute("pbDown", c.down);
        loadState(state);
        // The wheel comes 10 ms before the note, so the note starts already bent; the pitch is
        // read from 0.4 s on.
        const auto audio =
            play(1.0, {{0.0, juce::MidiMessage::pitchWheel(1, c.wheel)}, {0.01, on(1, 57)}}, rate, 480);
        EXPECT_NEAR(zeroCrossingHz(audio, 0.4, 0.9), c.hz, c.hz * 0.01);
    }
}

TEST_F(HostModulatorTypes, SavedAttributesRoundTripAndBadOnesAreRefused)
{
    juce::XmlElement state(*initialState);
    auto* xy = frameElement(state, testFrame);
    xy->setAttribute("type", "xyMod");
    xy->setAttribute("x", "0.25");
    // One good and one bad coordinate side by side: x has to survive while y is replaced.
    xy->setAttribute("y", "nan");
    auto* outputs = xy->getChildByName("outputs");
    if (outputs != nullptr)
        if (auto* first = outputs->getChildElement(0))
            first->setAttribute("scale", 0.4);
    auto* midi = frameElement(state, 1)->getChildByName("midiSettings");
    midi->setAttribute("pbUp", "7");
    midi->setAttribute("pbDown", "60");
    auto* macro = frameElement(state, 0);
    auto* titles = macro->getChildByName("macroTitles");
    if (titles == nullptr)
        titles = macro->createNewChildElement("macroTitles");
    titles->setAttribute("macro3", "Drive");
    slider(*macro, "ModControl2", 0.35);
    state.setAttribute("ModControl2", 0.35);
    auto* macroOutputs = macro->getChildByName("outputs");
    // An output pointing at macro 40, outside the 32 the check below allows.
    macroOutputs->createNewChildElement("out_" + juce::String(macroOutputs->getNumChildElements()))
        ->setAttribute("macroIndex", 40);
    // A frame saved before the AD had a sync switch.
    auto* mods = state.getChildByName("modulation")->getChildByName("mods");
    auto* ad = mods->createNewChildElement("mod_" + juce::String(mods->getNumChildElements()));
    ad->setAttribute("type", "admod");
    ad->createNewChildElement("buttons");
    // Taken after the new frame is added, so it is that frame's own index.
    const int adFrame = mods->getNumChildElements() - 1;

    auto back = loadState(state);
    ASSERT_NE(back, nullptr);
    auto* xyBack = frameElement(*back, testFrame);
    EXPECT_NEAR(xyBack->getDoubleAttribute("x"), 0.25, 1.0e-6);
    // The fallback of -1 tells a missing attribute from a y that really came back as 0.
    EXPECT_EQ(xyBack->getDoubleAttribute("y", -1.0), 0.0);
    if (outputs != nullptr)
    {
        EXPECT_NEAR(xyBack->getChildByName("outputs")->getChildElement(0)->getDoubleAttribute("scale"), 0.4,
                    1.0e-6);
    }
    auto* midiBack = frameElement(*back, 1)->getChildByName("midiSettings");
    EXPECT_EQ(midiBack->getStringAttribute("pbUp"), "7");
    // The restore builds the row afresh: a refused "60" leaves the new MIDI Input's own 12.
    EXPECT_EQ(midiBack->getStringAttribute("pbDown"), "13");
    auto* macroBack = frameElement(*back, 0);
    EXPECT_EQ(macroBack->getChildByName("macroTitles")->getStringAttribute("macro3"), "Drive");
    EXPECT_NEAR(back->getDoubleAttribute("ModControl2"), 0.35, 1.0e-6);
    for (auto* out : macroBack->getChildByName("outputs")->getChildIterator())
        EXPECT_LT(out->getIntAttribute("macroIndex", -1), 32);
    auto* adBack = frameElement(*back, adFrame);
    ASSERT_NE(adBack, nullptr);
    EXPECT_EQ(adBack->getStringAttribute("type"), "admod");
    auto* syncEntry = adBack->getChildByName("buttons")->getChildByAttribute("name", "T");
    // The saved frame had an empty button list, so this entry has to be added by the module.
    ASSERT_NE(syncEntry, nullptr);
    EXPECT_EQ(syncEntry->getDoubleAttribute("value", -1.0), 0.0) << "an old AD keeps its free duration";

    // And once more: what the module saved reads back as itself.
    auto again = loadState(*back);
    // With false, even the order of the attributes has to match.
    EXPECT_TRUE(
        again->getChildByName("modulation")->isEquivalentTo(back->getChildByName("modulation"), false));
}
} // namespace zezi::e2e
