// The plug-in's state rules through the real VST3 module: round trip, restore rules, offline restore and
// damaged chunks.
#include "HostError.h"
#include "MessagePump.h"
#include "PluginFixture.h"
#include "StateChunk.h"

#include <functional>
#include <random>

namespace zezi::e2e
{
using zezi::host::MessagePump;
using zezi::host::StateChunk;

namespace
{
// The attributes in which two states differ, as "key: a | b".
juce::String differences(const juce::XmlElement& a, const juce::XmlElement& b)
{
    juce::StringArray keys, lines;
    for (const auto* x : {&a, &b})
        for (int i = 0; i < x->getNumAttributes(); ++i)
            keys.addIfNotAlreadyThere(x->getAttributeName(i));
    for (const auto& key : keys)
        if (a.getStringAttribute(key) != b.getStringAttribute(key) ||
            a.hasAttribute(key) != b.hasAttribute(key))
            lines.add(key + ": " + a.getStringAttribute(key) + " | " + b.getStringAttribute(key));
    if (a.getNumChildElements() != b.getNumChildElements())
        lines.add("children: " + juce::String(a.getNumChildElements()) + " | " +
                  juce::String(b.getNumChildElements()));
    return lines.joinIntoString("\n");
}

class HostStateRules : public PluginFixture
{
protected:
    // A known state to start every case from: some values off their defaults, a name and a size.
    std::unique_ptr<juce::XmlElement> baseState()
    {
        auto xml = saveState();
        xml->setAttribute("presetName", "Base");
        xml->setAttribute("Attack", 0.3);
        xml->setAttribute("Decay", 0.4);
        xml->setAttribute("FiltMode", "MS LP");
        xml->setAttribute("pluginWindowWidth", 700);
        xml->setAttribute("pluginWindowHeight", 500);
        return xml;
    }

    // Sets every own parameter: discrete ones to one of their steps, continuous ones anywhere.
    void scramble(std::uint32_t seed)
    {
        std::mt19937 draws(seed);
        for (auto* p : host().ownParameters())
        {
            if (p->getName(100) == "StateChanged") // the project-changed pulse, not part of the state
                continue;
            const int steps = p->getNumSteps();
            float v;
            if (steps > 1 && steps < 1000)
                v = static_cast<float>(static_cast<int>(draws() % static_cast<std::uint32_t>(steps))) /
                    static_cast<float>(steps - 1);
            else
                v = std::uniform_real_distribution<float>(0.0f, 1.0f)(draws);
            p->setValueNotifyingHost(v);
        }
        renderBlocks(1); // a VST3 processor takes parameter changes with the next block
    }

    // Hands the plug-in raw bytes as its own chunk, below the host's framing.
    void loadRawChunk(const juce::MemoryBlock& chunk)
    {
        const auto hostState = StateChunk::hostStateFromComponentState(chunk);
        host().instance().setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
        MessagePump::runFor(50);
    }
};
} // namespace

TEST_F(HostStateRules, ARoundTripGivesEveryValueAndTextBackExactly)
{
    scramble(1);
    const auto saved = saveState();
    juce::StringArray texts;
    for (auto* p : host().ownParameters())
        texts.add(p->getCurrentValueAsText());

    scramble(2);
    ASSERT_FALSE(saveState()->isEquivalentTo(saved.get(), false));
    loadState(*saved);
    // A tune's scaled value follows its scale selector, which the block after the restore re-applies.
    renderBlocks(1);
    const auto restored = saveState();
    ASSERT_NE(restored, nullptr);
    // Values are written with every digit a float needs, so equal text is an equal value.
    EXPECT_TRUE(restored->isEquivalentTo(saved.get(), false)) << differences(*restored, *saved);
    int i = 0;
    for (auto* p : host().ownParameters())
        if (p->getName(100) != "StateChanged")
            EXPECT_EQ(p->getCurrentValueAsText(), texts[i++]) << p->getName(100);
        else
            ++i;
}

TEST_F(HostStateRules, RestoreRules)
{
    using Edit = std::function<void(juce::XmlElement&)>;
    struct Case
    {
        const char* what;
        Edit edit;
        std::vector<std::pair<const char*, const char*>> expected; // attribute of the resulting state
    };
    const auto set = [](const char* key, const char* value) -> Edit
    {
        return [=](juce::XmlElement& x)
        {
            x.setAttribute(key, value);
        };
    };
    const auto remove = [](const char* key) -> Edit
    {
        return [=](juce::XmlElement& x)
        {
            x.removeAttribute(key);
        };
    };
    const auto both = [](Edit a, Edit b) -> Edit
    {
        return [=](juce::XmlElement& x)
        {
            a(x);
            b(x);
        };
    };

    const Case cases[] = {
        {"combo by item text", set("FiltMode", "Acid LP"), {{"FiltMode", "Acid LP"}}},
        {"unknown item text is the first item", set("FiltMode", "acid lp"), {{"FiltMode", "LP12"}}},
        {"missing combo is the first item", remove("FiltMode"), {{"FiltMode", "LP12"}}},
        {"root tag in any case",
         both(set("Attack", "0.75"), [](juce::XmlElement& x) { x.setTagName("zarnSettings"); }),
         {{"Attack", "0.75"}}},
        {"foreign root changes nothing",
         both(both(set("Attack", "0.75"), set("presetName", "Other")),
              [](juce::XmlElement& x) { x.setTagName("KELDOSETTINGS"); }),
         {{"Attack", "0.3"}, {"presetName", "Base"}, {"FiltMode", "MS LP"}}},
        {"-1 keeps the value", set("Attack", "-1"), {{"Attack", "0.3"}}},
        {"missing value keeps it", remove("Attack"), {{"Attack", "0.3"}}},
        {"damaged numbers keep or clamp",
         both(both(set("Attack", "nan"), set("Decay", "5")), set("Sustain", "-3")),
         {{"Attack", "0.3"}, {"Decay", "1.0"}, {"Sustain", "0.0"}}},
        {"the scaled form is never read",
         set("AttackScaled", "123"),
         {{"Attack", "0.3"}, {"AttackScaled", "="}}},
        {"a lock mark comes back", set("AttackLocked", "1"), {{"AttackLocked", "1"}, {"DecayLocked", ""}}},
        {"the current version changes nothing",
         both(set("pluginVersion", "1.3.0"), set("SoftClip", "0")),
         {{"SoftClip", "0.0"}}},
        {"no version changes nothing",
         both(remove("pluginVersion"), set("SoftClip", "0")),
         {{"SoftClip", "0.0"}}},
        {"preset name", set("presetName", "Song A"), {{"presetName", "Song A"}}},
        {"missing preset name is empty", remove("presetName"), {{"presetName", ""}}},
        {"window size needs both sides positive",
         set("pluginWindowWidth", "0"),
         {{"pluginWindowWidth", "700"}, {"pluginWindowHeight", "500"}}},
        {"window size taken",
         both(set("pluginWindowWidth", "1000"), set("pluginWindowHeight", "800")),
         {{"pluginWindowWidth", "1000"}, {"pluginWindowHeight", "800"}}},
    };

    const auto base = baseState();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto start = loadState(*base);
        ASSERT_EQ(start->getStringAttribute("presetName"), "Base");
        auto edited = std::make_unique<juce::XmlElement>(*base);
        c.edit(*edited);
        const auto result = loadState(*edited);
        ASSERT_NE(result, nullptr);
        for (const auto& [key, value] : c.expected)
        {
            // Numbers compare as the floats they stand for; "=" names the starting state's value.
            const juce::String expected = juce::String(value) == "=" ? start->getStringAttribute(key) : value;
            const auto got = result->getStringAttribute(key);
            if (expected.containsOnly("0123456789.-e") && expected.isNotEmpty())
                EXPECT_EQ(static_cast<float>(got.getDoubleValue()),
                          static_cast<float>(expected.getDoubleValue()))
                    << key << " = " << got;
            else
                EXPECT_EQ(got, expected) << key;
        }
    }
}

TEST_F(HostStateRules, AnOfflineRestoreIsCompleteBeforeTheHostRendersAgain)
{
    // The offline quality is a global setting, applied by the restore's message-thread stage; the block
    // rendered right after the call reports the oversampler's latency only if that stage already ran.
    // The latency reaches the host through the plug-in's message thread, later on a loaded machine or in
    // an instrumented build, so each check waits for it (up to 10 s) with no further block rendered.
    const auto latencyOnce = [this](const std::function<bool(int)>& arrived)
    {
        int latency = host().instance().getLatencySamples();
        for (int waited = 0; !arrived(latency) && waited < 10000; waited += 20)
        {
            MessagePump::runFor(20);
            latency = host().instance().getLatencySamples();
        }
        return latency;
    };
    auto xml = baseState();
    xml->setAttribute("OfflineQuality", "8x");
    startSession(48000.0, 512, true);
    host().loadState(*xml);
    renderBlocks(1);
    const int offlineLatency = latencyOnce([](int latency) { return latency > 0; });
    EXPECT_GT(offlineLatency, 0);

    // Back to 1x, then the same quality as the online setting: applied soon, not necessarily at once.
    xml->setAttribute("OfflineQuality", "1x");
    host().loadState(*xml);
    renderBlocks(1);
    EXPECT_EQ(latencyOnce([](int latency) { return latency == 0; }), 0);

    xml->setAttribute("OnlineQuality", "8x");
    startSession(48000.0, 512, false);
    loadState(*xml);
    renderBlocks(1);
    EXPECT_EQ(latencyOnce([&](int latency) { return latency == offlineLatency; }), offlineLatency);
}

TEST_F(HostStateRules, DamagedChunksLeaveTheStateAsItWas)
{
    const auto before = loadState(*baseState());
    const auto good = StateChunk::fromXml(*before);

    juce::MemoryOutputStream deep;
    deep.writeInt(static_cast<int>(StateChunk::xmlMagic));
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<ZARNSETTINGS>";
    deep.writeInt(static_cast<int>(nested.size()));
    deep.write(nested.data(), nested.size());
    auto truncatedAtATag = good;
    truncatedAtATag.setSize(good.getSize() - 3);
    auto badMagic = good;
    badMagic[1] = 'x';

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        {"empty", {}},
        {"garbage", juce::MemoryBlock("\x01\x02 this is <not xml", 20)},
        {"half", juce::MemoryBlock(good.getData(), good.getSize() / 2)},
        {"cut at a closing tag", truncatedAtATag},
        {"bad magic", badMagic},
        {"deeply nested", deep.getMemoryBlock()},
    };
    for (const auto& [what, chunk] : cases)
    {
        SCOPED_TRACE(what);
        loadRawChunk(chunk);
        const auto after = saveState();
        EXPECT_TRUE(after->isEquivalentTo(before.get(), false)) << differences(*after, *before);
    }
    startSession();
    EXPECT_TRUE(allFinite(renderBlocks(4)));
}

// Enabled once the synthesizer processor forwards upgradeState to ZeziStateUpgrade.
TEST_F(HostStateRules, OldVersionsTurnSoftClipOnAndTheRandomSwitchesOff)
{
    auto xml = baseState();
    xml->setAttribute("pluginVersion", "1.0.1");
    xml->setAttribute("SoftClip", 0.0);
    xml->setAttribute("RandUniPhz", 1.0);
    xml->setAttribute("LegatoMod", 1.0);
    const auto result = loadState(*xml);
    EXPECT_EQ(result->getDoubleAttribute("SoftClip"), 1.0);
    EXPECT_EQ(result->getDoubleAttribute("RandUniPhz"), 0.0);
    EXPECT_EQ(result->getDoubleAttribute("LegatoMod"), 0.0);
}
} // namespace zezi::e2e
