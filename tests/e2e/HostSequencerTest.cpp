// The Gate Sequencer through the real VST3 module: its "sequencerSettings" come back with the state, and
// cabled to "OutGain" its gates switch the output level step by step.
#include "HostNoteFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
// Zero-based position among the children of "mods". The cable's "modIndex" uses the same constant,
// so the frame that becomes the sequencer is also the cable's source.
constexpr int frameIndex = 3;
// gateState writes this as the cube root of 4 / 20, about 0.585, which cubed and multiplied by 20
// gives 4 again. At 48 kHz one step then lasts 12000 samples.
constexpr float stepsPerSecond = 4.0f;

// gateState builds a complete state and the tests pass it to loadState before playing; only the
// gate pattern and the movement type differ between calls.
class HostSequencer : public HostNoteFixture
{
protected:
    // The row's fourth frame turned into a free-running mono Gate Sequencer over steps 1-4.
    static juce::XmlElement gateState(const juce::String& values, int movement)
    {
        // A copy, so the edits below never reach the shared initial state.
        juce::XmlElement state(*initialState);
        for (const auto& [key, value] : sine())
            state.setAttribute(key, value);
        // Set after the sine() attributes so that this value wins: with a base of 0, the level
        // comes from the cable alone.
        state.setAttribute("OutGain", "0");
        auto* frame = state.getChildByName("modulation")->getChildByName("mods")->getChildElement(frameIndex);
        frame->setAttribute("type", "gateSeq");
        // Old settings go first, because getChildByName returns the first match and would find
        // them instead of the ones added below.
        frame->deleteAllChildElementsWithTagName("sequencerSettings");
        auto* sliders = frame->getChildByName("sliders");
        auto* buttons = frame->getChildByName("buttons");
        // Overwrites the entry with this name, or adds one if the list has none, so a name is
        // never entered twice.
        const auto set = [](juce::XmlElement* list, const char* tag, const char* key, double v)
        {
            auto* entry = list->getChildByAttribute("name", key);
            if (entry == nullptr)
            {
                entry = list->createNewChildElement(tag);
                entry->setAttribute("name", key);
            }
            entry->setAttribute("value", v);
        };
        set(sliders, "slider", "FREQ", std::cbrt(stepsPerSecond / 20.0f));
        set(sliders, "slider", "AMP", 1.0);
        set(sliders, "slider", "LENGTH", 3.0 / 15.0);
        set(buttons, "button", "T", 0.0);
        set(buttons, "button", "M", 1.0);
        set(buttons, "button", "B", 0.0);
        auto* settings = frame->createNewChildElement("sequencerSettings");
        settings->setAttribute("values", values);
        settings->setAttribute("movementType", movement);
        auto* list = state.getChildByName("modulation")->getChildByName("connections");
        // A state without cables may have no list yet.
        if (list == nullptr)
            list = state.getChildByName("modulation")->createNewChildElement("connections");
        // The count is taken before the new child is attached, so a list of two cables gets
        // "connection_2".
        auto* c = list->createNewChildElement("connection_" + juce::String(list->getNumChildElements()));
        c->setAttribute("parameterXMLName", "OutGain");
        c->setAttribute("modIndex", frameIndex);
        c->setAttribute("outIndex", 0);
        return state;
    }
};
} // namespace

TEST_F(HostSequencer, SettingsComeBackWithTheState)
{
    // The last gate lies outside the four played steps, so this also covers values the sequencer
    // does not reach.
    const auto result = loadState(gateState("1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1", 4));
    ASSERT_NE(result, nullptr);
    auto* frame = result->getChildByName("modulation")->getChildByName("mods")->getChildElement(frameIndex);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getStringAttribute("type"), "gateSeq");
    auto* settings = frame->getChildByName("sequencerSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getStringAttribute("values"), "1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1");
    EXPECT_EQ(settings->getIntAttribute("movementType"), 4);
}

TEST_F(HostSequencer, GatesSwitchTheOutputLevelStepByStep)
{
    loadState(gateState("1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0", 1));
    const auto audio = play(2.2, {{0.0, on(1, 69)}}, rate, 480);
    ASSERT_TRUE(allFinite(audio));
    // Levels in 20 ms windows after the attack: two clearly different levels, alternating every step.
    constexpr int window = 960;
    std::vector<double> level;
    // Starts at sample 9600; a step spans 12.5 windows, so some windows straddle a gate edge.
    for (int start = (int)(0.2 * rate); start + window <= audio.getNumSamples(); start += window)
        level.push_back(audio.getRMSLevel(0, start, window));
    // Also guarantees that the iterators dereferenced below are valid.
    ASSERT_GT(level.size(), 50u);
    const auto [low, high] = std::minmax_element(level.begin(), level.end());
    // The small constant makes complete silence fail, where both levels are 0.
    EXPECT_GT(*high, 1.3 * *low + 1e-6);
    const double mid = 0.5 * (*low + *high);
    int changes = 0;
    // Counts crossings of the midpoint. A window straddling an edge has a level in between and
    // falls on one side, so the edge still counts once.
    for (size_t k = 1; k < level.size(); ++k)
        changes += (level[k - 1] < mid) != (level[k] < mid) ? 1 : 0;
    // Two seconds at four steps per second: about eight level changes.
    EXPECT_GE(changes, 6);
    EXPECT_LE(changes, 10);
}

TEST_F(HostSequencer, MovementsPlayTheirStepOrdersOverTheWindow)
{
    // Three seconds: three passes of the four-step loops, two full cycles of Ping Pong 1 (six
    // slots) and one and a half of Ping Pong 2 (eight).
    constexpr int slots = 12;
    struct Case
    {
        const char* what;
        int movement;
        int order[slots];
    };
    // Steps 0-3: Ping Pong 1 plays each end step once per pass, Ping Pong 2 twice.
    const Case cases[] = {
        {"Forward", 1, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
        {"Reverse", 2, {3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0}},
        {"Ping Pong 1", 3, {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1}},
        {"Ping Pong 2", 4, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3}},
    };
    const double slot = 1.0 / stepsPerSecond;
    // 40 ms centred in a 250 ms slot, away from the gate edges: slot 0 is measured over samples
    // 5040 to 6959.
    constexpr int window = 1920;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One render per step of the window with only that step's gate on: together they give the step
        // played in every slot.
        std::vector<std::vector<double>> level(4);
        for (int step = 0; step < 4; ++step)
        {
            juce::StringArray gates;
            for (int i = 0; i < 16; ++i)
                gates.add(i == step ? "1" : "0");
            loadState(gateState(gates.joinIntoString(", "), c.movement));
            const auto audio = play(slots * slot, {{0.0, on(1, 69)}}, rate, 480);
            ASSERT_TRUE(allFinite(audio));
            for (int k = 0; k < slots; ++k)
                level[(size_t)step].push_back(
                    audio.getRMSLevel(0, (int)((k + 0.5) * slot * rate) - window / 2, window));
        }
        for (int k = 0; k < slots; ++k)
        {
            SCOPED_TRACE(k);
            double loudest = 0.0;
            for (const auto& l : level)
                loudest = std::max(loudest, l[(size_t)k]);
            // The threshold below is relative to the loudest render, so a slot silent in all four
            // must stop here.
            ASSERT_GT(loudest, 1.0e-4);
            // -1 matches no entry in the order tables, so a slot without a step cannot pass as
            // step 0.
            int played = -1, count = 0;
            for (int step = 0; step < 4; ++step)
            {
                // A gate off leaves "OutGain" at 0: silence.
                const double l = level[(size_t)step][(size_t)k];
                if (l > 1.0e-3 * loudest)
                {
                    played = step;
                    ++count;
                }
            }
            EXPECT_EQ(count, 1) << "one step plays at a time";
            EXPECT_EQ(played, c.order[k]);
        }
    }
}
} // namespace zezi::e2e
