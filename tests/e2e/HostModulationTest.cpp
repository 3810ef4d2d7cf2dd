// The modulation row through the real VST3 module: cables saved in a state come back with the state, bad
// ones are dropped, and a Sine LFO cabled to a voice parameter moves it at the LFO's exact period, for
// polyphonic and mono LFOs and oversampled voices.
#include "HostNoteFixture.h"

#include <cmath>
#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int sineFrame = 3;
constexpr float lfoHz = 4.0f;

class HostModulation : public HostNoteFixture
{
protected:
    static juce::XmlElement* frameElement(juce::XmlElement& state, int index)
    {
        auto* mods = state.getChildByName("modulation")->getChildByName("mods");
        return mods != nullptr ? mods->getChildElement(index) : nullptr;
    }
    // Sets a control entry ("sliders" or "buttons") of a saved frame by its XML key.
    static void setControl(juce::XmlElement& frame, const char* list, const char* key, double value)
    {
        if (auto* entries = frame.getChildByName(list))
            for (auto* entry : entries->getChildIterator())
                if (entry->getStringAttribute("name") == key)
                    entry->setAttribute("value", value);
    }
    static juce::XmlElement* connections(juce::XmlElement& state)
    {
        auto* modulation = state.getChildByName("modulation");
        auto* list = modulation->getChildByName("connections");
        return list != nullptr ? list : modulation->createNewChildElement("connections");
    }
    static void addConnection(juce::XmlElement& state,
                              const std::vector<std::pair<const char*, juce::String>>& a)
    {
        auto* c = connections(state)->createNewChildElement(
            "connection_" + juce::String(connections(state)->getNumChildElements()));
        for (const auto& [key, value] : a)
            c->setAttribute(key, value);
    }
    // The first state with a sine on oscillator 1 and the row's Sine LFO free at lfoHz, full depth.
    static juce::XmlElement lfoState(bool mono)
    {
        juce::XmlElement state(*initialState);
        for (const auto& [key, value] : sine())
            state.setAttribute(key, value);
        auto* frame = frameElement(state, sineFrame);
        setControl(*frame, "sliders", "FREQ", std::cbrt(lfoHz / 20.0f));
        setControl(*frame, "sliders", "AMP", 1.0);
        setControl(*frame, "buttons", "T", 0.0);
        setControl(*frame, "buttons", "M", mono ? 1.0 : 0.0);
        return state;
    }
    // The output's level in windows of four carrier periods; the period of its swing, in samples.
    static double swingPeriod(const juce::AudioBuffer<float>& audio, int from)
    {
        constexpr int window = 436; // four periods of 440 Hz at 48 kHz, near enough
        std::vector<double> level;
        for (int start = from; start + window <= audio.getNumSamples(); start += window)
            level.push_back(audio.getRMSLevel(0, start, window));
        if (level.size() < 8)
            return 0.0;
        double mean = 0.0;
        for (double l : level)
            mean += l;
        mean /= double(level.size());
        std::vector<double> rises;
        for (size_t k = 1; k < level.size(); ++k)
            if (level[k - 1] < mean && level[k] >= mean)
                rises.push_back((double(k - 1) + (mean - level[k - 1]) / (level[k] - level[k - 1])) * window);
        if (rises.size() < 3)
            return 0.0;
        return (rises.back() - rises.front()) / double(rises.size() - 1);
    }
};
} // namespace

TEST_F(HostModulation, CablesComeBackWithTheState)
{
    auto state = lfoState(false);
    addConnection(state, {{"parameterXMLName", "Gain1"}, {"modIndex", "3"}, {"outIndex", "0"}});
    addConnection(state, {{"parameterXMLName", "FREQ"},
                          {"modulationParameterInput", "1"},
                          {"inputModIndex", "3"},
                          {"modIndex", "1"},
                          {"outIndex", "0"}});
    addConnection(state, {{"parameterXMLName", "ResetTrigger"},
                          {"modulationParameterInput", "1"},
                          {"inputModIndex", "3"},
                          {"modIndex", "2"},
                          {"outIndex", "0"}});
    // Bad ones: none of these may appear in what the module gives back.
    addConnection(state, {{"parameterXMLName", "Gain1"}, {"modIndex", "-1"}, {"outIndex", "0"}});
    addConnection(state, {{"parameterXMLName", "Gain1"}, {"modIndex", "3"}, {"outIndex", "-1"}});
    addConnection(state, {{"parameterXMLName", "Gain1"}, {"modIndex", "40"}, {"outIndex", "0"}});
    addConnection(state, {{"parameterXMLName", "NoSuchParameter"}, {"modIndex", "3"}, {"outIndex", "0"}});
    addConnection(
        state, {{"parameterXMLName", "FREQ"}, {"inputModIndex", "0"}, {"modIndex", "3"}, {"outIndex", "0"}});
    addConnection(state, {{"parameterXMLName", "Gain1"}, {"modIndex", "3"}, {"outIndex", "0"}});

    const auto result = loadState(state);
    ASSERT_NE(result, nullptr);
    const auto* back = result->getChildByName("modulation")->getChildByName("connections");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->getNumChildElements(), 3);
    const auto* synth = back->getChildElement(0);
    EXPECT_EQ(synth->getStringAttribute("parameterXMLName"), "Gain1");
    EXPECT_EQ(synth->getIntAttribute("modIndex", -1), 3);
    EXPECT_EQ(synth->getIntAttribute("outIndex", -1), 0);
    EXPECT_FALSE(synth->hasAttribute("modulationParameterInput"));
    const auto* knob = back->getChildElement(1);
    EXPECT_EQ(knob->getStringAttribute("parameterXMLName"), "FREQ");
    EXPECT_EQ(knob->getIntAttribute("inputModIndex", -1), 3);
    EXPECT_EQ(knob->getIntAttribute("modIndex", -1), 1);
    const auto* trigger = back->getChildElement(2);
    EXPECT_EQ(trigger->getStringAttribute("parameterXMLName"), "ResetTrigger");
    EXPECT_EQ(trigger->getIntAttribute("inputModIndex", -1), 3);
    EXPECT_EQ(trigger->getIntAttribute("modIndex", -1), 2);

    // And once more: what the module saved reads back as itself.
    const auto again = loadState(*result);
    EXPECT_TRUE(
        again->getChildByName("modulation")->isEquivalentTo(result->getChildByName("modulation"), false));
}

TEST_F(HostModulation, ACabledSineLfoMovesAVoiceAtItsExactPeriod)
{
    struct Case
    {
        const char* what;
        bool mono;
        const char* quality;
    };
    const Case cases[] = {{"polyphonic", false, "1x"}, {"mono", true, "1x"}, {"oversampled", false, "4x"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto state = lfoState(c.mono);
        state.setAttribute("OnlineQuality", c.quality);
        addConnection(state, {{"parameterXMLName", "Gain1"}, {"modIndex", "3"}, {"outIndex", "0"}});
        loadState(state);
        const auto audio = play(2.2, {{0.0, on(1, 69)}}, rate, 480);
        ASSERT_TRUE(allFinite(audio));
        const double period = swingPeriod(audio, static_cast<int>(0.1 * rate));
        EXPECT_NEAR(period, rate / lfoHz, rate / lfoHz * 0.01);
    }
}
} // namespace zezi::e2e
