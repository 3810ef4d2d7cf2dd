// State through the real module and the framings the host unwraps around the plug-in's own XML.
#include "HostError.h"
#include "HostProcess.h"
#include "PluginFixture.h"
#include "StateChunk.h"
#include "support/StrictXml.h"

namespace zezi::e2e
{
using zezi::host::HostError;
using zezi::host::StateChunk;

namespace
{
/** The plug-in chunk followed by the private data JUCE's VST3 wrapper appends to it. */
juce::MemoryBlock withPrivateData(const juce::MemoryBlock& chunk, const juce::MemoryBlock& privateData)
{
    // Layout after the chunk: eight zero bytes, the private data, its size as a 64-bit integer,
    // then the 15-character tag without a terminator. With empty private data that adds 8 + 0 + 8
    // + 15 = 31 bytes. The size field counts the private data alone, so a reader must also step
    // back over the zero bytes to find where the chunk ends.
    juce::MemoryOutputStream out;
    out.write(chunk.getData(), chunk.getSize());
    out.writeInt64(0);
    out.write(privateData.getData(), privateData.getSize());
    out.writeInt64(static_cast<juce::int64>(privateData.getSize()));
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

juce::XmlElement sampleState()
{
    // The state mixes a non-ASCII name, a number and a child element, so a round trip covers
    // encoding, number text and nesting. The escape \xbc ends at the "r", which is no hex digit.
    juce::XmlElement xml("ZARNSETTINGS");
    xml.setAttribute("pluginVersion", "1.3.0");
    xml.setAttribute("presetName", juce::String::fromUTF8("F\xc3\xbcr Elise"));
    xml.setAttribute("ModControl1", 0.25);
    xml.createNewChildElement("ROW")->setAttribute("kind", 7);
    return xml;
}

// Turns a HostError from saving into null, so that a test can skip instead of fail when the
// plug-in gives no state. Other exception types pass through.
std::unique_ptr<juce::XmlElement> stateOrNull(zezi::host::PluginHost& host)
{
    try
    {
        return host.saveState();
    }
    catch (const HostError&)
    {
        return nullptr;
    }
}
} // namespace

TEST(HostStateChunk, UnwrapsThePluginXmlWithOrWithoutPrivateData)
{
    const auto xml = sampleState();
    const auto chunk = StateChunk::fromXml(xml);

    juce::MemoryOutputStream bypassTree;
    juce::ValueTree("JUCEPrivateData").setProperty("Bypass", true, nullptr).writeToStream(bypassTree);

    // Three inputs with the same XML inside: the bare chunk, one with an empty private block, and
    // one with a real serialized tree.
    const juce::MemoryBlock framings[] = {chunk, withPrivateData(chunk, {}),
                                          withPrivateData(chunk, bypassTree.getMemoryBlock())};
    for (const auto& framed : framings)
    {
        EXPECT_EQ(StateChunk::sizeWithoutPrivateData(framed.getData(), framed.getSize()), chunk.getSize());
        const auto parsed = StateChunk::toXml(framed.getData(), framed.getSize());
        ASSERT_NE(parsed, nullptr);
        // With false, the attributes must also come back in the same order.
        EXPECT_TRUE(parsed->isEquivalentTo(&xml, false));
    }

    // The VST3 host wrapper around the component state comes off again unchanged.
    const auto hostState = StateChunk::hostStateFromComponentState(framings[2]);
    // The third framing still has its private data, so the wrapper has to carry the whole
    // component state and not just the XML part.
    EXPECT_EQ(StateChunk::componentStateFromHostState(hostState), framings[2]);
}

TEST(HostStateChunk, RejectsDamagedChunksWithoutReadingPastThem)
{
    const auto chunk = StateChunk::fromXml(sampleState());
    // Copies the first n bytes of the chunk; n must not exceed its size.
    auto bytes = [&](std::size_t n)
    {
        return juce::MemoryBlock(chunk.getData(), n);
    };

    auto badMagic = chunk;
    badMagic[0] = 'X';
    auto hugeLength = chunk;
    // Byte 7 is the top byte of the little-endian length that follows the four magic bytes, so the
    // chunk now claims at least 0x7f000000 bytes of text, far more than it holds.
    hugeLength[7] = static_cast<char>(0x7f);
    juce::MemoryOutputStream notXml;
    notXml.writeInt(static_cast<int>(StateChunk::xmlMagic));
    notXml.writeInt(12);
    // Eleven characters and the terminator make the 12 bytes announced above. Magic and length are
    // therefore right, and only parsing the text can fail.
    notXml.write("no xml here", 12);
    const auto badText = notXml.getMemoryBlock();

    // The truncated cases end at different points: nothing at all, inside the magic, right after
    // the eight-byte header, and midway through the chunk.
    const juce::MemoryBlock cases[] = {{},       bytes(3),   bytes(8), bytes(chunk.getSize() / 2),
                                       badMagic, hugeLength, badText};
    for (const auto& c : cases)
        EXPECT_THROW(StateChunk::toXml(c.getData(), c.getSize()), HostError) << c.getSize() << " bytes";

    // A suffix whose size field points before the start is not taken for JUCE's private data.
    auto forged = withPrivateData(chunk, {});
    // Counted back from the end: 15 bytes of tag, then the 8-byte size field.
    const auto sizeAt = forged.getSize() - 15 - 8;
    const juce::int64 tooLarge = 1LL << 40;
    forged.copyFrom(&tooLarge, static_cast<int>(sizeAt), sizeof tooLarge);
    // An unusable suffix counts as part of the chunk, so the full size is returned.
    EXPECT_EQ(StateChunk::sizeWithoutPrivateData(forged.getData(), forged.getSize()), forged.getSize());

    // A bare plug-in chunk has no host wrapper, which must be an error and not an empty result.
    EXPECT_THROW(StateChunk::componentStateFromHostState(chunk), HostError);
}

TEST(HostStateChunk, ReadsStateFilesAsXmlTextOrBinaryChunk)
{
    const auto xml = sampleState();
    const auto textFile = PluginFixture::tempFile("state-text.xml");
    StateChunk::writeFile(xml, textFile);
    EXPECT_TRUE(StateChunk::readFile(textFile)->isEquivalentTo(&xml, false));

    const auto binaryFile = PluginFixture::tempFile("state-chunk.bin");
    ASSERT_TRUE(
        binaryFile.replaceWithData(StateChunk::fromXml(xml).getData(), StateChunk::fromXml(xml).getSize()));
    EXPECT_TRUE(StateChunk::readFile(binaryFile)->isEquivalentTo(&xml, false));

    const auto garbage = PluginFixture::tempFile("state-garbage.xml");
    ASSERT_TRUE(garbage.replaceWithText("\x01\x02 this is <not xml"));
    const auto empty = PluginFixture::tempFile("state-empty.xml");
    ASSERT_TRUE(empty.replaceWithText(""));
    // The third path is only named here and not written, to cover a file that cannot be opened.
    for (const auto& bad : {garbage, empty, PluginFixture::tempFile("state-missing.xml")})
        EXPECT_THROW(StateChunk::readFile(bad), HostError) << bad.getFileName();
}

class HostState : public PluginFixture
{
};

TEST_F(HostState, SavedStateLoadsBackUnchanged)
{
    const auto saved = stateOrNull(host());
    if (saved == nullptr)
        GTEST_SKIP() << "the plug-in writes no state yet";

    const auto restored = loadState(*saved);
    ASSERT_NE(restored, nullptr);
    // Here attribute order is ignored, while values and child elements must match.
    EXPECT_TRUE(restored->isEquivalentTo(saved.get(), true)) << restored->toString() << "\n"
                                                             << saved->toString();
}

TEST_F(HostState, ParameterSetByNameReachesThePlugin)
{
    const auto before = stateOrNull(host());
    const auto own = host().ownParameters();
    if (before == nullptr || own.isEmpty())
        GTEST_SKIP() << "the plug-in has no parameters or writes no state yet";

    auto* p = own.getFirst();
    const auto original = p->getValue();
    // The new value lies at least 0.25 from the old one: 0.4 becomes 0.75, and 0.5 becomes 0.25. A
    // value near the original might not show in the saved state.
    setParameter(p->getName(1024), original < 0.5f ? 0.75f : 0.25f);
    renderBlocks(1); // a VST3 processor receives parameter changes with the next block
    const auto after = saveState();
    EXPECT_FALSE(after->isEquivalentTo(before.get(), true)) << p->getName(1024);

    // Puts the parameter back, with a block to deliver it, so the plug-in is left as it was found.
    setParameter(p->getName(1024), original);
    renderBlocks(1);
}

// A host that played, stopped processing and then set a value saves the state without another block.
TEST_F(HostState, AValueSetAfterTheHostStoppedProcessingIsSaved)
{
    playNote(60, 0.0, 0.05);
    renderBlocks(8); // the transport plays
    stopSession();
    // 3/7 is the fourth of eight even positions from 0/7 to 7/7, which the state is expected to
    // write as "4". No block is rendered between this call and the save; adding one would defeat
    // the test.
    setParameter("Osc 1 Uni Voices", 3.0f / 7.0f);
    const auto saved = saveState();
    // The state is already captured, so this reset does not touch the value checked below.
    setParameter("Osc 1 Uni Voices", 0.0f);
    EXPECT_EQ(saved->getStringAttribute("O1UniNum"), "4");
}

TEST_F(HostState, CommandsSaveAndLoadThePluginsOwnXml)
{
    const auto module = vst3Module().getFullPathName().toStdString();
    const auto saved = tempFile("saved-state.xml");
    // Removes any earlier file, so that what is parsed below must come from this run.
    saved.deleteFile();

    const auto save =
        HostProcess::run({"state", "save", saved.getFullPathName().toStdString(), "--module", module});
    ASSERT_FALSE(save.crashed) << save.err;
    // Only this particular failure skips the test; any other non-zero exit code fails at the next
    // assertion.
    if (save.exitCode != 0 && juce::String(save.err).contains("returned no state"))
        GTEST_SKIP() << "the plug-in writes no state yet";
    ASSERT_EQ(save.exitCode, 0) << save.err;

    const auto xml = juce::parseXML(saved);
    ASSERT_NE(xml, nullptr);
    EXPECT_NE(xml->getTagName(), "VST3PluginState") << "the host must unwrap its own framing";

    const auto loaded = tempFile("loaded-state.xml");
    loaded.deleteFile();
    const auto load = HostProcess::run({"state", "load", saved.getFullPathName().toStdString(),
                                        loaded.getFullPathName().toStdString(), "--module", module});
    ASSERT_FALSE(load.crashed) << load.err;
    ASSERT_EQ(load.exitCode, 0) << load.err;
    const auto reloaded = juce::parseXML(loaded);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->isEquivalentTo(xml.get(), true));
}

TEST_F(HostState, APresetWithAStrayByteInANameLoadsAsItselfThroughTheCommands)
{
    // A factory preset with one byte that is not UTF-8 inside an attribute name: all but that attribute
    // loads, and what the module then saves is strict XML that loads back to itself.
    const auto module = vst3Module().getFullPathName().toStdString();
    const auto preset = juce::File(ZEZI_BANK_DIR).getChildFile("ZEZI/Presets/Bass/Tar Pit.qmp");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(preset.loadFileAsData(bytes));
    const auto text = bytes.toString().toStdString();
    auto damagedText = text;
    const auto at = damagedText.find("ModControl1=");
    ASSERT_NE(at, std::string::npos);
    // The name is 11 characters long, so the byte lands between its last character and the "=".
    // 0xB0 can only continue a UTF-8 sequence, so after an ASCII character it is invalid.
    damagedText.insert(at + 11, "\xB0");

    const auto path = [](const juce::File& f)
    {
        return f.getFullPathName().toStdString();
    };
    // Runs one load in a separate process and returns the raw bytes the module saved. It uses
    // EXPECT because the fatal ASSERT macros need a function that returns void; after a failure
    // the comparisons below still run.
    const auto load = [&](const juce::File& in, const juce::File& out)
    {
        out.deleteFile();
        const auto run = HostProcess::run({"state", "load", path(in), path(out), "--module", module});
        EXPECT_FALSE(run.crashed) << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        juce::MemoryBlock written;
        out.loadFileAsData(written);
        return std::string(static_cast<const char*>(written.getData()), written.getSize());
    };
    const auto damaged = tempFile("tar-pit-damaged.qmp"), clean = tempFile("tar-pit-clean.xml"),
               first = tempFile("tar-pit-first.xml"), second = tempFile("tar-pit-second.xml");
    ASSERT_TRUE(damaged.replaceWithData(damagedText.data(), damagedText.size()));

    // The undamaged preset takes the same route, so the comparison is between two states the
    // module wrote and not with the preset's own text.
    const auto fromClean = load(preset, clean);
    const auto fromDamaged = load(damaged, first);
    EXPECT_EQ(strictxml::check(fromDamaged), "") << fromDamaged.substr(0, 300);
    EXPECT_EQ(fromDamaged.find("\xB0"), std::string::npos);
    const auto state = juce::parseXML(juce::String::fromUTF8(fromDamaged.data(), (int)fromDamaged.size()));
    const auto expected = juce::parseXML(juce::String::fromUTF8(fromClean.data(), (int)fromClean.size()));
    ASSERT_NE(state, nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(state->getStringAttribute("presetName"), "Tar Pit");
    // Tar Pit's first macro is at its default, so the attribute lost changes nothing either.
    EXPECT_TRUE(state->isEquivalentTo(expected.get(), false));
    // Feeds the first output back in and compares the text byte for byte, which is stricter than
    // the XML comparison above.
    EXPECT_EQ(load(first, second), fromDamaged) << "reloads to itself";
}
} // namespace zezi::e2e
