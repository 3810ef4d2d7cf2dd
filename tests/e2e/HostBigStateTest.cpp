// States far larger than any the instrument writes, through the real module: each loads or is refused in
// time that grows with its size alone, a refusal keeps the sound that was there, and the same holds for
// preset files stepped to from the editor's preset bar. States saved with a byte-order mark, or in UTF-16
// with one, load and play as their plain text does.
#include "HostEditorFixture.h"
#include "MessagePump.h"
#include "PluginFixture.h"
#include "StateChunk.h"

#include <functional>
#include <string>

namespace zezi::e2e
{
using zezi::host::MessagePump;
using zezi::host::StateChunk;

namespace
{
// Each size loads or is refused within this bound. On the test machine a host's restore takes up to 170 ms
// (the 8 MB case, most of it the host unwrapping its copy of the chunk), the loads up to 90 ms, and a
// step of the preset bar up to 170 ms from the click on; before reading was linear, 40,000 attributes
// took 13.5 s and 200,000 over 120 s. The bound stays far above the figures, so that a busy machine does
// not fail it, and far below what quadratic reading takes at these sizes.
// Under AddressSanitizer, which checks every access and allocation, the same work takes up to twenty times
// as long (1.4 s measured for a step of the preset bar), under ThreadSanitizer about as long (4.3 s for the
// 8 MB restore): the bound grows with it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double boundMs = 10'000.0;
#else
constexpr double boundMs = 1000.0;
#endif

struct BigCase
{
    const char* what;
    int attributes, children;
    std::size_t padBytes; // a comment that makes the text this large
    bool loads;
};

// Within the reader's limits (16,384 attributes on one element, 32,768 elements, 4 MiB) or beyond them.
const BigCase bigCases[] = {
    {"10,000 attributes on the root", 10'000, 0, 0, true},
    {"40,000 attributes on the root", 40'000, 0, 0, false},
    {"200,000 attributes on the root", 200'000, 0, 0, false},
    {"20,000 children", 0, 20'000, 0, true},
    {"80,000 children", 0, 80'000, 0, false},
    {"300,000 children", 0, 300'000, 0, false},
    {"8 MB", 0, 0, 8'000'000, false},
};

// The state with the attributes and children of the case added, its "Attack" at 0.7 and its name "Big",
// so that a load shows.
std::string bigStateText(const juce::XmlElement& state, const BigCase& c)
{
    juce::XmlElement marked(state);
    marked.setAttribute("Attack", 0.7);
    marked.setAttribute("presetName", "Big");
    auto text = marked.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
    std::string attributes;
    for (int i = 0; i < c.attributes; ++i)
        attributes +=
            " extra" + std::to_string((i * 7919LL) % c.attributes) + "=\"" + std::to_string(i % 10) + "\"";
    std::string children;
    for (int i = 0; i < c.children; ++i)
        children += "<extra n=\"" + std::to_string(i) + "\"/>";
    if (c.padBytes > 0)
        children += "<!--" + std::string(c.padBytes, 'x') + "-->";
    const auto close = text.find('>');
    const bool empty = text[close - 1] == '/';
    const auto tagEnd = empty ? close - 1 : close;
    const auto rest = empty ? "</" + marked.getTagName().toStdString() + ">" : text.substr(close + 1);
    return text.substr(0, tagEnd) + attributes + ">" + children + rest;
}

juce::MemoryBlock chunkOf(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt(static_cast<int>(StateChunk::xmlMagic));
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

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
    if (!a.isEquivalentTo(&b, false) && lines.isEmpty())
        lines.add("the children differ");
    return lines.joinIntoString("\n");
}

// A known sound to start each case from: values off their defaults and a name.
std::unique_ptr<juce::XmlElement> baseState(zezi::host::PluginHost& plugin)
{
    auto xml = plugin.saveState();
    xml->setAttribute("presetName", "Base");
    xml->setAttribute("Attack", 0.3);
    xml->setAttribute("Decay", 0.4);
    xml->setAttribute("FiltMode", "MS LP");
    return xml;
}

class HostBigState : public PluginFixture
{
};
} // namespace

TEST_F(HostBigState, EachSizeLoadsOrIsRefusedWithinASecondAndARefusalKeepsTheSound)
{
    for (const auto& c : bigCases)
    {
        SCOPED_TRACE(c.what);
        const auto before = loadState(*baseState(host()));
        const auto hostState = StateChunk::hostStateFromComponentState(chunkOf(bigStateText(*before, c)));

        // The restore is complete once the state has been read back: on this (the message) thread the
        // plug-in finishes the rows' rebuild for the save.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        host().instance().setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
        const auto after = saveState();
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_LT(elapsedMs, boundMs);
        ASSERT_NE(after, nullptr);

        if (c.loads)
        {
            EXPECT_EQ(after->getStringAttribute("presetName"), "Big");
            EXPECT_FLOAT_EQ(static_cast<float>(after->getDoubleAttribute("Attack")), 0.7f);
            // What only the big text carried is not saved again.
            EXPECT_FALSE(after->hasAttribute("extra0"));
            EXPECT_EQ(after->getChildByName("extra"), nullptr);
        }
        else
            EXPECT_TRUE(after->isEquivalentTo(before.get(), false)) << differences(*after, *before);
    }
    startSession();
    playNote(60, 0.0, 0.3);
    const auto audio = renderBlocks(30);
    EXPECT_TRUE(allFinite(audio));
    EXPECT_GT(peak(audio, 0, audio.getNumSamples()), 1.0e-3f);
}

TEST_F(HostBigState, MarkedAndUtf16StatesLoadAndPlayAsTheirPlainText)
{
    auto state = baseState(host());
    // A name with characters of two, three and four UTF-8 bytes.
    state->setAttribute("presetName", juce::String::fromUTF8("F\xC3\xBCr \xE2\x82\xAC \xF0\x9D\x84\x9E"));
    const auto plain = state->toString().toStdString(); // with its XML declaration, as a file holds it
    const auto utf16 = [&](bool bigEndian)
    {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        const auto text = juce::String::fromUTF8(plain.data(), static_cast<int>(plain.size()));
        const auto units = text.toUTF16();
        for (auto p = units; !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            const auto unit = [&](juce::juce_wchar u)
            {
                const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
                out += bigEndian ? high : low;
                out += bigEndian ? low : high;
            };
            if (c < 0x10000)
                unit(c);
            else
            {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
        return out;
    };
    const std::pair<const char*, std::string> encodings[] = {
        {"plain", plain},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + plain},
        {"UTF-16 little endian with a mark", utf16(false)},
        {"UTF-16 big endian with a mark", utf16(true)},
    };

    // Each on a fresh instance drawing the same random values, rendered offline: the same samples.
    constexpr std::uint32_t seed = 58;
    std::unique_ptr<juce::XmlElement> plainState;
    juce::AudioBuffer<float> plainAudio;
    for (const auto& [what, bytes] : encodings)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(restartModuleSeeds(seed));
        zezi::host::PluginHost fresh(vst3Module());
        fresh.loadChunk(chunkOf(bytes));
        auto loaded = fresh.saveState();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getStringAttribute("presetName"), state->getStringAttribute("presetName"));
        EXPECT_FLOAT_EQ(static_cast<float>(loaded->getDoubleAttribute("Attack")), 0.3f);

        zezi::host::RenderSession session(fresh.instance(), 48000.0, 512, true);
        session.schedule(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
        session.schedule(juce::MidiMessage::noteOff(1, 60), 24000);
        auto audio = session.renderBlocks(80);
        ASSERT_TRUE(allFinite(audio));
        EXPECT_GT(peak(audio, 0, audio.getNumSamples()), 1.0e-3f);
        if (plainState == nullptr)
        {
            plainState = std::move(loaded);
            plainAudio = std::move(audio);
            continue;
        }
        EXPECT_TRUE(loaded->isEquivalentTo(plainState.get(), false)) << differences(*loaded, *plainState);
        ASSERT_EQ(audio.getNumSamples(), plainAudio.getNumSamples());
        float largestDifference = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                largestDifference = std::max(largestDifference,
                                             std::abs(audio.getSample(ch, i) - plainAudio.getSample(ch, i)));
        EXPECT_EQ(largestDifference, 0.0f);
    }
}

namespace
{
class HostEditorBigPreset : public HostEditorWithUserPresets
{
};
} // namespace

TEST_F(HostEditorBigPreset, EachPresetSteppedToLoadsOrIsRefusedWithinASecondAndARefusalKeepsTheSound)
{
    // The preset bar steps through the files in their names' order: before each case a small preset of a
    // name of its own, whose sound a refusal must keep. The first step from the start goes to the
    // second file.
    const auto base = baseState(host());
    auto presetForm = std::make_unique<juce::XmlElement>(*base);
    presetForm->removeAttribute("pluginWindowWidth");
    presetForm->removeAttribute("pluginWindowHeight");
    ASSERT_TRUE(userPresets().createDirectory());
    ASSERT_TRUE(presetForm->writeTo(userPresets().getChildFile("0 start.qmp")));
    int n = 1;
    for (const auto& c : bigCases)
    {
        presetForm->setAttribute("presetName", "Lead " + juce::String(n));
        ASSERT_TRUE(presetForm->writeTo(userPresets().getChildFile(juce::String(n) + " a lead.qmp")));
        const auto text = bigStateText(*presetForm, c);
        ASSERT_TRUE(userPresets()
                        .getChildFile(juce::String(n++) + " b " + c.what + ".qmp")
                        .replaceWithData(text.data(), text.size()));
    }

    // Made after the files, so that its preset list holds them.
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    const auto tree = settledTree();
    ASSERT_NE(tree, nullptr);
    const auto* next = findNamed(*tree, "Next Preset");
    ASSERT_NE(next, nullptr);
    const auto nextAt = boundsOf(*next).getCentre();

    // Steps to the next preset; returns the state once its name is no longer the one before, and the
    // time that took.
    const auto step = [&](const juce::String& nameBefore, double& elapsedMs)
    {
        MessagePump::runFor(100); // past the preset bar's pause after a load
        const auto clicked = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE(clickInWindow(window.nativeHandle(), nextAt.x, nextAt.y));
        std::unique_ptr<juce::XmlElement> state;
        do
        {
            MessagePump::runFor(5);
            state = plugin.saveState();
            elapsedMs = juce::Time::getMillisecondCounterHiRes() - clicked;
        } while (state->getStringAttribute("presetName") == nameBefore && elapsedMs < 10.0 * boundMs);
        parkPointer();
        return state;
    };

    n = 1;
    auto name = plugin.saveState()->getStringAttribute("presetName");
    for (const auto& c : bigCases)
    {
        SCOPED_TRACE(c.what);
        double elapsedMs = 0.0;
        const auto before = step(name, elapsedMs);
        ASSERT_EQ(before->getStringAttribute("presetName"), "Lead " + juce::String(n++));
        const auto after = step(before->getStringAttribute("presetName"), elapsedMs);
        // From the click on, through the pointer's way to the window: the load itself is a part of it.
        EXPECT_LT(elapsedMs, boundMs);
        name = after->getStringAttribute("presetName");
        if (c.loads)
        {
            EXPECT_EQ(name, "Big");
            EXPECT_FLOAT_EQ(static_cast<float>(after->getDoubleAttribute("Attack")), 0.7f);
        }
        else
        {
            EXPECT_EQ(name, "Error Loading Preset");
            auto kept = std::make_unique<juce::XmlElement>(*after);
            kept->setAttribute("presetName", before->getStringAttribute("presetName"));
            EXPECT_TRUE(kept->isEquivalentTo(before.get(), false)) << differences(*kept, *before);
        }
    }
}
} // namespace zezi::e2e
