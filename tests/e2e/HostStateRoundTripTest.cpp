// A host's save and immediate restore through the real VST3 module, with the host's calls made the way a
// validator makes them: parameters set from a worker thread, state calls on the message thread, and the
// message loop running all the while. Every parameter must read back as saved, at once and later; and
// what the module saves is XML 1.0 that strict readers take.
#include "HostProcess.h"
#include "MessagePump.h"
#include "PluginFixture.h"
#include "StateChunk.h"
#include "support/StrictXml.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace zezi::e2e
{
using zezi::host::MessagePump;
using zezi::host::StateChunk;

namespace
{
class HostStateRoundTrip : public PluginFixture
{
protected:
    // Runs the body on a worker thread while this (the message) thread keeps dispatching.
    template <typename Body> static void onWorker(Body body)
    {
        std::atomic<bool> done{false};
        std::thread worker(
            [&]
            {
                body();
                done = true;
            });
        while (!done.load())
            MessagePump::runFor(1);
        worker.join();
    }

    // The host's state calls, made on the message thread as a VST3 host must, from the worker.
    static juce::MemoryBlock getStateOnMessageThread()
    {
        juce::MemoryBlock state;
        juce::WaitableEvent done;
        juce::MessageManager::callAsync(
            [&]
            {
                host().instance().getStateInformation(state);
                done.signal();
            });
        done.wait();
        return state;
    }

    static void setStateOnMessageThread(const juce::MemoryBlock& state)
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync(
            [&]
            {
                host().instance().setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                done.signal();
            });
        done.wait();
    }

    static juce::Array<juce::AudioProcessorParameter*> automatable()
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* p : host().ownParameters())
            if (p->isAutomatable() && p->getName(100) != "StateChanged")
                result.add(p);
        return result;
    }

    static std::vector<float> values(const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        std::vector<float> v;
        for (auto* p : parameters)
            v.push_back(p->getValue());
        return v;
    }
};
} // namespace

TEST_F(HostStateRoundTrip, EveryParameterReadsBackAsSavedWhateverTheMessageThreadDoes)
{
    const auto parameters = automatable();
    ASSERT_GT(parameters.size(), 32);
    ASSERT_EQ(parameters[0]->getName(100), "Macro 1");
    std::mt19937 draws(34);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    juce::StringArray faults;

    for (int round = 0; round < 3; ++round)
    {
        // Every parameter somewhere new, as the host's automation would leave it, then played once so
        // the processor has taken the values.
        for (auto* p : parameters)
            p->setValue(unit(draws));
        startSession(48000.0, 64);
        renderBlocks(2);
        MessagePump::runFor(20);

        onWorker(
            [&]
            {
                // A list keeps its item, not a value between items: one round trip first puts every
                // parameter on a value the state holds exactly.
                setStateOnMessageThread(getStateOnMessageThread());
                const auto saved = getStateOnMessageThread();
                const auto expected = values(parameters);
                // One parameter changed and restored at a time, then all of them, each restore starting
                // while the second stages of the earlier ones may still be waiting.
                for (int i = 0; i < parameters.size(); ++i)
                {
                    parameters[i]->setValue(unit(draws));
                    setStateOnMessageThread(saved);
                    if (parameters[i]->getValue() != expected[(size_t)i])
                        faults.add("round " + juce::String(round) +
                                   ", right after restoring: " + parameters[i]->getName(100) + " reads " +
                                   juce::String(parameters[i]->getValue()) + ", saved " +
                                   juce::String(expected[(size_t)i]));
                }
                for (auto* p : parameters)
                    p->setValue(unit(draws));
                setStateOnMessageThread(saved);
                juce::Thread::sleep(100); // the message thread delivers what the restores left pending
                const auto after = values(parameters);
                for (int i = 0; i < parameters.size(); ++i)
                    if (after[(size_t)i] != expected[(size_t)i])
                        faults.add("round " + juce::String(round) + ", after the message loop: " +
                                   parameters[i]->getName(100) + " reads " + juce::String(after[(size_t)i]) +
                                   ", saved " + juce::String(expected[(size_t)i]));
                // The plug-in's own state agrees with what the host reads.
                const auto again = getStateOnMessageThread();
                if (!(again == saved))
                    faults.add("round " + juce::String(round) +
                               ": the state read back differs from the saved one");
            });
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.joinIntoString("\n");
}

TEST_F(HostStateRoundTrip, StatesSavedAfterDamagedNamesAreStrictXml)
{
    // A preset name with control characters and non-characters, as a damaged chunk carries it in.
    auto xml = saveState();
    const char32_t damaged[] = {'B', 0x01, 'a', 0x1F, 'd', 0xFFFE, ' ', 0xFFFF, 'N', 0x0B, 'x', 0};
    xml->setAttribute("presetName", juce::String(juce::CharPointer_UTF32(
                                        reinterpret_cast<const juce::juce_wchar*>(damaged))));
    xml->setAttribute("Attack", 0.375);
    const auto loaded = loadState(*xml);
    ASSERT_EQ(loaded->getDoubleAttribute("Attack"), 0.375) << "the state applies";
    EXPECT_EQ(loaded->getStringAttribute("presetName"), "Bad Nx");

    const auto chunk = host().savePluginChunk();
    ASSERT_GT(chunk.getSize(), 9u);
    const std::string text(static_cast<const char*>(chunk.getData()) + 8, chunk.getSize() - 9);
    EXPECT_EQ(strictxml::check(text), "") << text.substr(0, 300);

    // The host's state commands write what the module saved.
    const auto in = tempFile("damaged-name-state.xml");
    const auto out = tempFile("damaged-name-saved.xml");
    StateChunk::writeFile(*xml, in);
    out.deleteFile();
    const auto run = HostProcess::run({"state", "load", in.getFullPathName().toStdString(),
                                       out.getFullPathName().toStdString(), "--module",
                                       vst3Module().getFullPathName().toStdString()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(strictxml::check(out.loadFileAsString().toStdString()), "") << out.loadFileAsString();
}

namespace
{
// The row's frames: an ADSR before the row's own three, eight sequencers and four more.
const char* const fullRowTypes[] = {"adsrmod", "macro", "midiin",  "masteradsr", "gateSeq", "step",
                                    "gateSeq", "step",  "gateSeq", "step",       "gateSeq", "step",
                                    "sine",    "saw",   "square",  "admod"};
constexpr int masterAdsrFrame = 3, firstSequencer = 4;
// Sixteen effects, a noise gate at its defaults first.
const char* const fullRowEffects[] = {"noiseGate",    "compressor", "limiter",   "autoCompressor",
                                      "eq3",          "panner",     "chorus",    "flange",
                                      "phaser",       "tremolo",    "vibrato",   "basicFilter",
                                      "ladderFilter", "bitcrush",   "overdrive", "stereoImage"};

// What a cable names as its target, as a saved state writes it.
struct CableTarget
{
    const char* name;
    std::vector<std::pair<const char*, int>> where;
};

const std::vector<CableTarget>& cableTargets()
{
    static const std::vector<CableTarget> targets{
        // The Master ADSR's envelope, named as earlier versions wrote it: by its name alone.
        {"Attack", {}},
        {"Decay", {}},
        {"Sustain", {}},
        {"Release", {}},
        // The ADSR's own knobs of the same names.
        {"Attack", {{"modulationParameterInput", 1}, {"inputModIndex", 0}}},
        {"Release", {{"modulationParameterInput", 1}, {"inputModIndex", 0}}},
        {"Cutoff", {}},
        {"Res", {}},
        {"Pan", {}},
        {"OutGain", {}},
        {"Osc1Tune", {}},
        {"Osc1Ctrl1", {}},
        {"Osc2Ctrl3", {}},
        {"Drive", {}},
        {"MixSpecial", {}},
        {"ResetTrigger", {{"modulationParameterInput", 1}, {"inputModIndex", 12}}},
        {"IncrementTrigger", {{"modulationParameterInput", 1}, {"inputModIndex", firstSequencer}}},
        {"ADTrigger", {{"modulationParameterInput", 1}, {"inputModIndex", 15}}},
        {"FREQ", {{"modulationParameterInput", 1}, {"inputModIndex", 13}}},
        {"LENGTH", {{"modulationParameterInput", 1}, {"inputModIndex", 5}}},
        {"AMP", {{"modulationParameterInput", 1}, {"depthModIndex", 12}, {"depthOutIndex", 0}}},
        {"Reduction", {{"effectParameterInput", 1}, {"inputRowIndex", 0}, {"inputEffectIndex", 0}}},
        {"Thresh", {{"effectParameterInput", 1}, {"inputRowIndex", 0}, {"inputEffectIndex", 0}}},
        {"Attack", {{"effectParameterInput", 1}, {"inputRowIndex", 0}, {"inputEffectIndex", 1}}},
        {"Release", {{"effectParameterInput", 1}, {"inputRowIndex", 0}, {"inputEffectIndex", 2}}},
        {"lowFreq", {{"effectParameterInput", 1}, {"inputRowIndex", 0}, {"inputEffectIndex", 4}}},
        {"Pan", {{"effectParameterInput", 1}, {"inputRowIndex", 0}, {"inputEffectIndex", 5}}},
        {"Cutoff", {{"effectParameterInput", 1}, {"inputRowIndex", 0}, {"inputEffectIndex", 12}}},
        {"DryWet", {{"effectParameterInput", 1}, {"inputRowIndex", 0}, {"inputEffectIndex", 15}}},
    };
    return targets;
}

// A state with every frame, effect and cable above; sequencer i holds movement type i (0 to 7).
std::unique_ptr<juce::XmlElement> fullRowState(juce::XmlElement state, int& numCables)
{
    for (const char* name : {"modulation", "effectRow_0"})
        if (auto* old = state.getChildByName(name))
            state.removeChildElement(old, true);
    auto* modulation = state.createNewChildElement("modulation");
    auto* mods = modulation->createNewChildElement("mods");
    for (int f = 0; f < (int)std::size(fullRowTypes); ++f)
    {
        auto* frame = mods->createNewChildElement("mod_" + juce::String(f));
        frame->setAttribute("type", fullRowTypes[f]);
        // Two outputs, each its own source where the type has several.
        const bool grouped = juce::StringArray{"macro", "midiin", "gateSeq"}.contains(fullRowTypes[f]);
        auto* outputs = frame->createNewChildElement("outputs");
        for (int o = 0; o < 2; ++o)
        {
            auto* output = outputs->createNewChildElement("out_" + juce::String(o));
            output->setAttribute("scale", 1.0);
            if (grouped)
                output->setAttribute("macroIndex", o);
        }
        if (f >= firstSequencer && f < firstSequencer + 8)
            frame->createNewChildElement("sequencerSettings")
                ->setAttribute("movementType", f - firstSequencer);
    }
    auto* connections = modulation->createNewChildElement("connections");
    const auto& targets = cableTargets();
    numCables = 0;
    for (int f = 0; f < (int)std::size(fullRowTypes); ++f)
        for (int o = 0; o < 2; ++o)
            for (int t = 0; t < 4; ++t)
            {
                const auto& target = targets[(size_t)((f * 8 + o * 4 + t) % (int)targets.size())];
                auto* c = connections->createNewChildElement("connection_" + juce::String(numCables++));
                c->setAttribute("parameterXMLName", target.name);
                for (const auto& [key, value] : target.where)
                    c->setAttribute(key, value);
                c->setAttribute("modIndex", f);
                c->setAttribute("outIndex", o);
            }
    auto* effects = state.createNewChildElement("effectRow_0")->createNewChildElement("effects");
    for (int e = 0; e < (int)std::size(fullRowEffects); ++e)
        effects->createNewChildElement("effect_" + juce::String(e))->setAttribute("type", fullRowEffects[e]);
    return std::make_unique<juce::XmlElement>(state);
}

juce::XmlElement& connectionsOf(juce::XmlElement& state)
{
    return *state.getChildByName("modulation")->getChildByName("connections");
}
} // namespace

TEST_F(HostStateRoundTrip, AFullRowReloadsToItself)
{
    int numCables = 0;
    const auto state = fullRowState(*saveState(), numCables);
    ASSERT_GT(numCables, 100);
    const auto first = loadState(*state);
    const auto second = loadState(*first);
    EXPECT_EQ(strictxml::check(first->toString().toStdString()), "");
    EXPECT_TRUE(second->isEquivalentTo(first.get(), false)) << "the saved state reloads to another one";

    auto& cables = connectionsOf(*first);
    EXPECT_EQ(cables.getNumChildElements(), numCables) << "every cable comes back";
    // The Master ADSR's envelope keeps its cables, now saved with its frame, and the ADSR before it keeps
    // its own.
    int master = 0, own = 0;
    for (const auto* c : cables.getChildIterator())
        if (c->getStringAttribute("parameterXMLName") == "Attack" && !c->hasAttribute("effectParameterInput"))
        {
            const bool knob = c->hasAttribute("modulationParameterInput");
            EXPECT_EQ(c->getIntAttribute("inputModIndex", -1), knob ? 0 : masterAdsrFrame) << c->toString();
            ++(knob ? own : master);
        }
    EXPECT_GT(master, 0);
    EXPECT_GT(own, 0);

    // Every movement type a sequencer holds comes back; 0 is none, so the sequencer stays on Forward.
    auto* mods = first->getChildByName("modulation")->getChildByName("mods");
    for (int i = 0; i < 8; ++i)
    {
        const auto* settings = mods->getChildElement(firstSequencer + i)->getChildByName("sequencerSettings");
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->getIntAttribute("movementType"), i == 0 ? 1 : i) << "sequencer " << i;
    }

    // The noise gate at its defaults saves a number for the reduction's scaled value.
    const auto* gate = first->getChildByName("effectRow_0")->getChildByName("effects")->getChildElement(0);
    ASSERT_EQ(gate->getStringAttribute("type"), "noiseGate");
    const auto* reduction = gate->getChildByName("sliders")->getChildByAttribute("name", "Reduction");
    ASSERT_NE(reduction, nullptr);
    EXPECT_EQ(reduction->getDoubleAttribute("value"), 1.0);
    EXPECT_TRUE(std::isfinite(reduction->getStringAttribute("scaledValue").getDoubleValue()) &&
                reduction->getStringAttribute("scaledValue").containsOnly("-+.0123456789e"))
        << reduction->getStringAttribute("scaledValue");
}

TEST_F(HostStateRoundTrip, ADamagedAttributeNameIsNotSavedBackAndNothingGoodIsLost)
{
    const auto before = saveState();
    int numCables = 0;
    const auto good = fullRowState(*before, numCables);
    const auto fromGood = loadState(*good);
    ASSERT_EQ(good->getAttributeName(0), "pluginVersion");

    // The first attribute's name damaged: by a stray byte, which leaves the text no UTF-8, or into names
    // the plug-in's reader takes but XML does not. Only that attribute is lost; a damaged root tag makes
    // the state another plug-in's, which changes nothing.
    struct Case
    {
        const char* what;
        juce::String name;
        bool readable;
        juce::String tag = {};
    } cases[] = {
        {"stray byte", juce::String(juce::CharPointer_UTF8("plugin\xB0Version")), true},
        {"leading digit", "1pluginVersion", true},
        {"prefix", "zz:pluginVersion", true},
        {"stray byte in the root tag", "pluginVersion", false,
         juce::String(juce::CharPointer_UTF8("ZARN\xB0SETTINGS"))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::XmlElement damaged(c.tag.isNotEmpty() ? c.tag : good->getTagName());
        damaged.setAttribute(c.name, good->getAttributeValue(0));
        for (int i = 1; i < good->getNumAttributes(); ++i)
            damaged.setAttribute(good->getAttributeName(i), good->getAttributeValue(i));
        for (const auto* child : good->getChildIterator())
            damaged.addChildElement(new juce::XmlElement(*child));

        const auto start = loadState(*before);
        const auto saved = loadState(damaged);
        const auto chunk = host().savePluginChunk();
        ASSERT_GT(chunk.getSize(), 9u);
        const std::string text(static_cast<const char*>(chunk.getData()) + 8, chunk.getSize() - 9);
        EXPECT_EQ(strictxml::check(text), "") << text.substr(0, 300);
        if (c.readable)
            EXPECT_TRUE(saved->isEquivalentTo(fromGood.get(), false)) << "everything but the name applies";
        else
            EXPECT_TRUE(saved->isEquivalentTo(start.get(), false))
                << "a state of another tag changes nothing";
    }
}

TEST_F(HostStateRoundTrip, TheValueAHostSetsLastIsTheOneThePluginSavesAfterBlocksBroughtAnother)
{
    // The host's edit controller hears a value straight away on the message thread, while blocks bring
    // the processor another one that the controller never hears of. Setting the first value again must
    // still reach the processor: a validator then restores a state that holds it.
    juce::Array<juce::AudioProcessorParameter*> macros;
    for (auto* p : automatable())
        if (p->getName(100).startsWith("Macro "))
            macros.add(p);
    ASSERT_EQ(macros.size(), 32);
    startSession(48000.0, 64);
    host().instance().setPlayHead(nullptr); // stopped: a host's values on the controller apply at once

    juce::StringArray lost;
    for (int round = 0; round < 4; ++round)
    {
        const float a = 0.2f + 0.1f * static_cast<float>(round), b = 0.9f;
        for (auto* p : macros)
            p->setValue(a);
        MessagePump::runFor(40);
        renderBlocks(1);
        onWorker(
            [&]
            {
                for (auto* p : macros)
                    p->setValue(b);
                renderBlocks(1);
                for (auto* p : macros)
                    p->setValue(a);
                getStateOnMessageThread();
            });
        const auto saved = saveState();
        for (int i = 1; i <= 32; ++i)
        {
            const auto key = "ModControl" + juce::String(i);
            if (static_cast<float>(saved->getDoubleAttribute(key)) != a)
                lost.add("round " + juce::String(round) + ": " + key + " saved as " +
                         saved->getStringAttribute(key) + ", set to " + juce::String(a));
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.joinIntoString("\n");
}
} // namespace zezi::e2e
