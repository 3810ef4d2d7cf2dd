// The Gate Sequencer through the real VST3 module: its "sequencerSettings" come back with the state, and
// cabled to "OutGain" its gates switch the output level step by step.
#include "HostNoteFixture.h"

#include <cmath>
#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int frameIndex = 3;
constexpr float stepsPerSecond = 4.0f;

class HostSequencer : public HostNoteFixture
{
protected:
    // The row's fourth frame turned into a free-running mono Gate Sequencer over steps 1-4.
    static juce::XmlElement gateState(const juce::String& values, int movement)
    {
        juce::XmlElement state(*initialState);
        for (const auto& [key, value] : sine())
            state.setAttribute(key, value);
        state.setAttribute("OutGain", "0");
        auto* frame = state.getChildByName("modulation")->getChildByName("mods")->getChildElement(frameIndex);
        frame->setAttribute("type", "gateSeq");
        frame->deleteAllChildElementsWithTagName("sequencerSettings");
        auto* sliders = frame->getChildByName("sliders");
        auto* buttons = frame->getChildByName("buttons");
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
        if (list == nullptr)
            list = state.getChildByName("modulation")->createNewChildElement("connections");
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
    for (int start = (int)(0.2 * rate); start + window <= audio.getNumSamples(); start += window)
        level.push_back(audio.getRMSLevel(0, start, window));
    ASSERT_GT(level.size(), 50u);
    const auto [low, high] = std::minmax_element(level.begin(), level.end());
    EXPECT_GT(*high, 1.3 * *low + 1e-6);
    const double mid = 0.5 * (*low + *high);
    int changes = 0;
    for (size_t k = 1; k < level.size(); ++k)
        changes += (level[k - 1] < mid) != (level[k] < mid) ? 1 : 0;
    // Two seconds at four steps per second: about eight level changes.
    EXPECT_GE(changes, 6);
    EXPECT_LE(changes, 10);
}
} // namespace zezi::e2e
