/*
 * Feeds damaged saved states to the plugin processor and checks that it survives them with sane
 * values. Damage is built by hand or drawn from generators with fixed seeds: mutate edits raw
 * bytes, mutateModulation edits a parsed element. The two tests that use mutate first ask the XML
 * reader and the root tag check whether the input still counts as a state, then restore it; if it
 * does not count, the parameter values must stay as they were. Each random test keeps one
 * processor throughout, so a round starts from what the last one left.
 */
#include "plugin/processor/state/StateTestSupport.h"

#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/state/QMXmlReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using namespace statetest;

namespace
{
// Every value a host or the DSP can see stays finite and in range.
void expectSane(const QMPluginProcessor& p)
{
    // An ASSERT here ends only this function, not the test that called it; the failure is recorded
    // and the caller goes on.
    for (const auto* q : p.parameters)
    {
        const float v = q->getValue();
        ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << q->xmlKey << " = " << v;
        ASSERT_TRUE(std::isfinite(q->getScaledValue())) << q->xmlKey;
    }
    ASSERT_GE(p.storedWindowWidth, 0);
    ASSERT_LE(p.storedWindowWidth, QMPluginProcessor::maxWindowSize);
    ASSERT_GE(p.storedWindowHeight, 0);
    ASSERT_LE(p.storedWindowHeight, QMPluginProcessor::maxWindowSize);
}

// Decides what a test may demand: a chunk that does not parse, or whose root tag the processor
// rejects, must change no value. It relies on QMXmlReader itself, so it does not test the reader's
// verdict.
bool readsAsState(const QMPluginProcessor& p, const juce::MemoryBlock& chunk)
{
    const auto xml = QMXmlReader::fromChunk(chunk.getData(), chunk.getSize());
    return xml != nullptr && p.isStateTagValid(*xml);
}

// One random edit of a chunk: flip, overwrite, insert, delete, duplicate a slice or truncate.
void mutate(juce::MemoryBlock& chunk, std::mt19937& draws)
{
    // size and bytes describe the chunk before the edit. Inserting or resizing can move the
    // storage, so bytes is not used after that.
    const auto size = chunk.getSize();
    const auto at = [&](std::size_t n)
    {
        return n == 0 ? std::size_t{0} : draws() % n;
    };
    auto* bytes = static_cast<char*>(chunk.getData());
    switch (draws() % 7)
    {
    case 0:
        if (size > 0)
            bytes[at(size)] ^= static_cast<char>(1 << (draws() % 8));
        break;
    case 1:
        if (size > 0)
            bytes[at(size)] = static_cast<char>(draws());
        break;
    case 2:
    {
        const char pick[] = {'<', '>', '"', '/', '&', '=', '-', '1', 'e', '\0', '\xff'};
        const char c = pick[draws() % sizeof pick];
        chunk.insert(&c, 1, at(size + 1));
        break;
    }
    case 3:
        if (size > 0)
            chunk.removeSection(at(size), 1 + at(32));
        break;
    case 4:
        if (size > 16)
        {
            // from is at most size - 9 and length at most size - from, so the slice stays inside
            // the chunk. For size 17, from is 0 to 8, and from 8 allows 1 to 9 bytes.
            const auto from = at(size - 8);
            const auto length = 1 + at(juce::jmin<std::size_t>(64, size - from));
            // The slice is a copy, because insert shifts and may reallocate the very bytes it
            // would be reading from.
            const juce::MemoryBlock slice(bytes + from, length);
            chunk.insert(slice.getData(), slice.getSize(), at(chunk.getSize() + 1));
        }
        break;
    case 5:
        chunk.setSize(at(size + 1));
        break;
    default:
    {
        // A number where a number was: the values that damage state in practice.
        const char* const numbers[] = {"nan", "inf", "-1", "1e39", "-0", "2", "1e-45", "99999999999"};
        // On the bytes: earlier edits may have left a sequence that is not UTF-8, which a juce::String
        // searched for text reads past its end.
        std::string text(bytes, size);
        // The search starts at a random place, so any attribute can be met; if none follows, the
        // chunk is left as it is.
        const auto quote = text.find("=\"", at(size));
        if (quote != std::string::npos)
        {
            const auto end = text.find('"', quote + 2);
            if (end != std::string::npos)
            {
                // In a="5", quote is 1 and end is 4, so 4 - 1 - 2 = 1 character from index 3 is
                // replaced. A length stored ahead of the text is not adjusted, so a longer or
                // shorter number makes that wrong too.
                text.replace(quote + 2, end - quote - 2, numbers[draws() % 8]);
                chunk.replaceAll(text.data(), text.size());
            }
        }
        break;
    }
    }
}

// Gives the mutations four starting points: a new processor, one with random values and locks,
// those same values written as a preset element, and a row with added modulators. The seed is
// fixed, so a failure can be repeated.
std::vector<juce::MemoryBlock> validChunks()
{
    std::vector<juce::MemoryBlock> corpus;
    StateTestProcessor p;
    corpus.push_back(chunkOf(p));
    std::mt19937 draws(3);
    for (auto* q : p.parameters)
    {
        q->setValue(std::uniform_real_distribution<float>(0.0f, 1.0f)(draws));
        q->lockedInState = draws() % 5 == 0;
    }
    p.storedWindowWidth = 1000;
    p.storedWindowHeight = 700;
    corpus.push_back(chunkOf(p));
    juce::XmlElement preset("ZARNSETTINGS");
    p.writeStateToXml(preset, false);
    corpus.push_back(chunkFor(preset));
    // Modulators with elements of their own: the XY puck, an AD, the LFO shapes, beside the row's Macro
    // titles and MIDI Input bend ranges.
    StateTestProcessor row;
    for (int type : {5, 7, 8, 11, 12, 24})
        row.modulationManager->addModulator(type);
    corpus.push_back(chunkOf(row));
    return corpus;
}
} // namespace

TEST(QMPluginProcessorBadState, GarbageTruncatedEmptyHugeAndWronglyRootedChunksChangeNothing)
{
    StateTestProcessor p;
    // Makes a restore finish within setStateInformation, so the values can be compared right after
    // the call.
    p.setNonRealtime(true);
    p.presetManager->setCurrentName("Good");
    p.storedWindowWidth = 640;
    p.storedWindowHeight = 480;
    const auto before = valueBits(p);
    const auto good = chunkOf(p);

    std::vector<std::pair<std::string, juce::MemoryBlock>> cases;
    cases.emplace_back("empty", juce::MemoryBlock());
    cases.emplace_back("garbage", juce::MemoryBlock("\x01\x02 this is <not xml", 20));
    // A chunk opens with two 4-byte integers, the magic number and the text length: 4 cuts between
    // them, 8 leaves no text and 9 a single byte of it. The other two lose half the chunk and its
    // last 3 bytes.
    for (const std::size_t n :
         {std::size_t{4}, std::size_t{8}, std::size_t{9}, good.getSize() / 2, good.getSize() - 3})
        cases.emplace_back("truncated to " + std::to_string(n), juce::MemoryBlock(good.getData(), n));
    std::string deep;
    // 200000 tags are opened and none is closed. That makes 2800000 bytes, and a parser that calls
    // itself for each level could run out of stack on them.
    for (int i = 0; i < 200000; ++i)
        deep += "<ZARNSETTINGS>";
    cases.emplace_back("deeply nested", chunkFor(*juce::parseXML("<x/>")));
    {
        juce::MemoryOutputStream out;
        out.writeInt(static_cast<int>(QMXmlReader::chunkMagic));
        out.writeInt(static_cast<int>(deep.size()));
        out.write(deep.data(), deep.size());
        cases.back().second = out.getMemoryBlock();
    }
    {
        juce::MemoryOutputStream out;
        out.writeInt(static_cast<int>(QMXmlReader::chunkMagic));
        // The filler alone has maxBytes characters, so the text is over the limit whatever
        // surrounds it. It is otherwise well formed with the right root, so its size is the only
        // reason to turn it away.
        const std::string huge =
            "<ZARNSETTINGS Attack=\"0.5\" pad=\"" + std::string(QMXmlReader::maxBytes, 'x') + "\"/>";
        out.writeInt(static_cast<int>(huge.size()));
        out.write(huge.data(), huge.size());
        cases.emplace_back("huge", out.getMemoryBlock());
    }
    {
        // Each a stands for two more of itself, so expanding it in full would never end.
        const juce::String entities =
            "<!DOCTYPE ZARNSETTINGS [<!ENTITY a \"&a;&a;\">]><ZARNSETTINGS Attack=\"&a;\"/>";
        juce::MemoryOutputStream out;
        out.writeInt(static_cast<int>(QMXmlReader::chunkMagic));
        out.writeInt(entities.getNumBytesAsUTF8());
        out << entities;
        cases.emplace_back("self-referring entity", out.getMemoryBlock());
    }

    for (const auto& [name, chunk] : cases)
    {
        SCOPED_TRACE(name);
        p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
        EXPECT_EQ(valueBits(p), before);
        EXPECT_EQ(p.presetManager->getCurrentName(), "Good");
        EXPECT_EQ(p.storedWindowWidth, 640);
        EXPECT_EQ(p.secondStages.load(), 0) << "nothing unframed, so nothing is posted";
        EXPECT_TRUE(p.rowsRunning());
    }
    p.setStateInformation(nullptr, 100);

    // A readable element with a foreign root passes both stages and changes no value.
    auto foreign = xmlOf(p);
    foreign->setTagName("KELDOSETTINGS");
    foreign->setAttribute("Attack", 0.0);
    restore(p, *foreign);
    EXPECT_EQ(valueBits(p), before);
    EXPECT_EQ(p.presetManager->getCurrentName(), "Good");
    EXPECT_TRUE(p.rowsRunning());
}

TEST(QMPluginProcessorBadState, RandomlyMutatedChunksNeverLeaveBadValuesOrChangeValuesWhenUnreadable)
{
    const auto corpus = validChunks();
    StateTestProcessor p;
    p.setNonRealtime(true); // each restore completes before the next
    std::mt19937 draws(20240611);
    int readable = 0;
    for (int i = 0; i < 1500; ++i)
    {
        auto chunk = corpus[static_cast<std::size_t>(i) % corpus.size()];
        const int edits = 1 + static_cast<int>(draws() % 4);
        for (int e = 0; e < edits; ++e)
            mutate(chunk, draws);

        // Taken anew in each round, because a chunk that stayed readable may have changed values
        // before.
        const auto before = valueBits(p);
        const bool state = readsAsState(p, chunk);
        readable += state ? 1 : 0;
        p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
        SCOPED_TRACE("mutation " + std::to_string(i));
        expectSane(p);
        if (!state)
        {
            ASSERT_EQ(valueBits(p), before);
        }
        // Nothing may be left waiting, or the next round would compare against values that are
        // still to change.
        ASSERT_EQ(p.getPendingRestores(), 0);
        ASSERT_TRUE(p.rowsRunning());
    }
    EXPECT_GT(readable, 100) << "the mutations should also reach the restore itself";
}

// A preset file goes through presetManager, which also keeps a name and a current file. A rejected
// file does change these: the name becomes the error name and the current file is cleared, while
// the parameter values stay.
TEST(QMPluginProcessorBadState, RandomlyMutatedPresetFilesNeverLeaveBadValuesOrChangeValuesWhenUnreadable)
{
    StateTestProcessor p;
    p.setNonRealtime(true);
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("preset-fuzz", "", false);
    folder.deleteRecursively();
    ASSERT_TRUE(folder.createDirectory());
    const auto source = folder.getChildFile("source.qmp");
    ASSERT_TRUE(p.saveStateFile(source));
    juce::MemoryBlock valid;
    ASSERT_TRUE(source.loadFileAsData(valid));

    std::mt19937 draws(77);
    const auto file = folder.getChildFile("mutated.qmp");
    for (int i = 0; i < 600; ++i)
    {
        auto bytes = valid;
        for (int e = 0, n = 1 + static_cast<int>(draws() % 4); e < n; ++e)
            mutate(bytes, draws);
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        const auto xml = QMXmlReader::fromFile(file);
        const bool state = xml != nullptr && p.isStateTagValid(*xml);

        const auto before = valueBits(p);
        p.presetManager->loadPresetFile(file);
        SCOPED_TRACE("mutation " + std::to_string(i));
        expectSane(p);
        if (!state)
        {
            ASSERT_EQ(valueBits(p), before);
            ASSERT_EQ(p.presetManager->getCurrentName(), QMPluginProcessor::errorLoadingPresetName);
            ASSERT_EQ(p.presetManager->getCurrentFile(), juce::File()) << "a later Save cannot overwrite it";
        }
        else
            ASSERT_EQ(p.presetManager->getCurrentFile(), file);
    }
    folder.deleteRecursively();
}

namespace
{
// A state whose modulation row has five frames and cables to a synth parameter, a knob and a trigger.
juce::XmlElement stateWithCables(StateTestProcessor& p)
{
    auto& row = *p.modulationManager;
    row.addModulator(ModulatorTypeTable::sineLfo);
    row.refreshAllFrames();
    // The loop keeps the first pin that fits: a target with a parameter name that is neither a
    // control pin nor a modulator input and belongs to no modulator of the row.
    PinComponent* parameterPin = nullptr;
    for (auto* pin : row.getPins())
        if (parameterPin == nullptr && pin->isTarget && !pin->isControlPin && !pin->isModulatorInput &&
            pin->getParameterXmlName().isNotEmpty() && row.findModulatorIndexOfPin(pin) < 0)
            parameterPin = pin;
    auto* sine = row.getFrame(3)->getModulator();
    row.connectPins(row.getFrame(4)->getOutputSource(0), parameterPin);
    row.connectPins(row.getFrame(1)->getOutputSource(0), sine->getSliders()[1]->getPin());
    row.connectPins(row.getFrame(4)->getOutputSource(0), sine->getTriggerPins()[0]);
    // Types with elements and pins of their own: sequencer settings, second and third trigger inputs.
    for (int type : {19, 20, 16, 14, 6})
        row.addModulator(type);
    row.refreshAllFrames();
    // The row had frames 0 to 4 before, so 5 is the first of the types just added. Every trigger
    // input from there on gets a cable from the same output of frame 4.
    for (int frame = 5; frame < row.getNumFrames(); ++frame)
        for (auto* input : row.getFrame(frame)->getModulator()->getTriggerPins())
            row.connectPins(row.getFrame(4)->getOutputSource(0), input);
    juce::XmlElement state("ZARNSETTINGS");
    p.writeStateToXml(state, true);
    return state;
}

// One random edit of the "modulation" element: an attribute set to an odd value, a child removed,
// duplicated or renamed.
void mutateModulation(juce::XmlElement& modulation, std::mt19937& draws)
{
    static const char* const oddValues[] = {"-1",
                                            "999",
                                            "abc",
                                            "1e99",
                                            "2147483647",
                                            "-2147483648",
                                            "",
                                            "16",
                                            "0",
                                            "3",
                                            "nan",
                                            "AMP",
                                            "FREQ",
                                            "ResetTrigger",
                                            "0.5, x, \"1\", -1, 2",
                                            "7",
                                            "LoopResetTrigger",
                                            "IncrementTrigger"};
    std::vector<juce::XmlElement*> all{&modulation};
    // Collects the element and all its descendants level by level. The list grows while it is
    // walked, so it goes by index; push_back could invalidate iterators.
    for (size_t i = 0; i < all.size(); ++i)
        for (auto* child : all[i]->getChildIterator())
            all.push_back(child);
    auto* e = all[draws() % all.size()];
    switch (draws() % 4)
    {
    case 0:
    {
        static const char* const names[] = {"modIndex",
                                            "outIndex",
                                            "inputModIndex",
                                            "inputRowIndex",
                                            "inputEffectIndex",
                                            "parameterXMLName",
                                            "depthModIndex",
                                            "depthOutIndex",
                                            "type",
                                            "mute",
                                            "value",
                                            "name",
                                            "values",
                                            "movementType"};
        e->setAttribute(names[draws() % std::size(names)], oddValues[draws() % std::size(oddValues)]);
        break;
    }
    case 1:
        // For the modulation element itself the parent is null and nothing is removed, so the
        // pointer the caller holds stays valid through all its edits.
        if (auto* parent = e != &modulation ? modulation.findParentElementOf(e) : nullptr)
            parent->removeChildElement(e, true);
        break;
    case 2:
        // Adds 1 to 30 deep copies at the end of the parent, which then owns them. This is how a
        // state comes to ask for more frames or cables than were saved.
        if (auto* parent = e != &modulation ? modulation.findParentElementOf(e) : nullptr)
            for (int n = 1 + (int)(draws() % 30); --n >= 0;)
                parent->addChildElement(new juce::XmlElement(*e));
        break;
    default:
        // The modulation element can be renamed as well. The state then has no child of that name,
        // while later edits in the same round still reach it through the caller's pointer.
        e->setTagName("x" + juce::String((int)(draws() % 100)));
        break;
    }
}
} // namespace

TEST(QMPluginProcessorBadState, MutatedModulationRowsRestoreWhatIsValidAndNeverBreakTheRow)
{
    StateTestProcessor p;
    p.setNonRealtime(true);
    p.prepareToPlay(48000.0, 256);
    const auto good = stateWithCables(p);
    std::mt19937 draws(21);
    ModulationInput input;
    for (int i = 0; i < 150; ++i)
    {
        SCOPED_TRACE("mutation " + std::to_string(i));
        // Damage starts from a full copy each time and does not add up, though the row in p is
        // whatever the round before left.
        juce::XmlElement state(good);
        auto* modulation = state.getChildByName("modulation");
        ASSERT_NE(modulation, nullptr);
        for (int e = 1 + (int)(draws() % 6); --e >= 0;)
            mutateModulation(*modulation, draws);
        const auto chunk = chunkFor(state);
        p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));

        auto& row = *p.modulationManager;
        ASSERT_TRUE(p.rowsRunning());
        ASSERT_LE(row.getNumFrames(), ModulationManager::maxFrames);
        // Every cable joins an output of the row to a registered input, once.
        for (const auto& cable : row.getCables())
        {
            // Looked up among the pins the row lists now, as a cable left over from a replaced
            // frame would point to a pin that is no longer there.
            const auto& pins = row.getPins();
            ASSERT_TRUE(std::find(pins.begin(), pins.end(), cable->getSourcePin()) != pins.end());
            ASSERT_TRUE(std::find(pins.begin(), pins.end(), cable->getTargetPin()) != pins.end());
            ASSERT_FALSE(cable->getSourcePin()->isTarget);
            ASSERT_TRUE(cable->getTargetPin()->isTarget);
        }
        // Runs the restored row: beginBlock once, then 64 ticks with the voice number going round.
        // A bad setting that was restored without complaint can show up here as a sum that is not
        // finite.
        row.beginBlock();
        for (int s = 0; s < 64; ++s)
        {
            row.tickModulation(input);
            row.tickVoice(input, s % ModulationManager::numVoices);
        }
        for (const auto* pin : row.getPins())
            ASSERT_TRUE(std::isfinite(pin->getSum())) << pin->getParameterXmlName();
        expectSane(p);
        // What the rebuilt rows posted is handled here, not left to the tests that follow.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    // Gives messages still on their way another 200 ms, so that they are handled while p exists.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
}
