// A state the plug-in saved loads back to itself: saving what a loaded state became and loading that
// again gives the same state, for full rows, odd values and damaged input alike.
#include "plugin/processor/state/StateTestSupport.h"

#include "effects/EffectComponent.h"
#include "effects/EffectRow.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"
#include "processor/state/QMXmlReader.h"
#include "support/StrictXml.h"

#include <gtest/gtest.h>

#include <random>

using namespace statetest;

namespace
{
juce::String textOf(const juce::XmlElement& xml)
{
    return xml.toString(juce::XmlElement::TextFormat().withoutHeader());
}

// The first line where two texts differ, for a readable failure; empty when they are equal.
std::string firstDifference(const juce::String& a, const juce::String& b)
{
    juce::StringArray la, lb;
    la.addLines(a);
    lb.addLines(b);
    for (int i = 0; i < juce::jmax(la.size(), lb.size()); ++i)
        if (la[i] != lb[i])
            return ("line " + juce::String(i) + ":\n  " + la[i] + "\n  " + lb[i]).toStdString();
    return {};
}

// The chunk's state written one element to a line.
juce::String linesOf(const juce::MemoryBlock& chunk)
{
    const auto xml = QMXmlReader::fromChunk(chunk.getData(), chunk.getSize());
    return xml != nullptr ? textOf(*xml) : juce::String("(unreadable)");
}

// The numbers of the state that are not finite, as "name=text" items; empty when there is none.
std::string nonFiniteNumbers(const juce::String& lines)
{
    std::string found;
    const auto xml = juce::parseXML(lines);
    std::vector<const juce::XmlElement*> all{xml.get()};
    for (std::size_t i = 0; i < all.size() && all[i] != nullptr; ++i)
    {
        for (const auto* child : all[i]->getChildIterator())
            all.push_back(child);
        for (int a = 0; a < all[i]->getNumAttributes(); ++a)
        {
            const auto name = all[i]->getAttributeName(a);
            const auto text = all[i]->getAttributeValue(a).toLowerCase();
            const bool number = name == "value" || name == "scaledValue" || name.endsWith("Scaled") ||
                                name == "scale" || name == "normalizedGain";
            if (number && (text.contains("inf") || text.contains("nan")))
                found += (" " + name + "=" + text).toStdString();
        }
    }
    return found;
}

// Loads a state the way a host does and returns the chunk the plug-in then saves.
// A row of the given modulator types after the default frames, an ADSR before them, the given effects,
// a cable to the Master ADSR's attack and `numCables` cables from random outputs to random inputs.
juce::MemoryBlock builtState(StateTestProcessor& p, std::uint32_t seed, std::vector<int> modulatorTypes,
                             std::vector<int> effectTypes, int numCables)
{
    std::mt19937 draws(seed);
    auto& row = *p.modulationManager;
    row.resetModulators();
    row.insertFrame(std::make_unique<ModulationComponent>(row, 9), 0);
    for (int type : modulatorTypes)
        row.addModulator(type);
    auto& effects = *p.effectRow;
    while (effects.getNumFrames() > 0)
        effects.removeEffect(effects.getFrame(0), false);
    for (int type : effectTypes)
        effects.addEffectOfType(type);
    row.refreshAllFrames();
    p.timerCallback();

    // Every input a cable can be dropped on: the pin of a hidden control is none.
    std::vector<PinComponent*> targets;
    for (auto* pin : row.getPins())
        if (pin->isTarget && pin->getParameterXmlName().isNotEmpty() &&
            !(pin->isEffectParameter && effects.findParameterLocation(pin).first < 0))
            targets.push_back(pin);
    // The Master ADSR's attack, which the ADSR before it has a knob of the same name for.
    row.connectPins(row.getFrame(row.getNumFrames() - 1)->getOutputSource(0),
                    dynamic_cast<PinComponent*>(p.findParameterByXmlKey("Attack")->getModulationPin()));
    row.refreshAllFrames();
    for (int n = 0; n < numCables; ++n)
    {
        auto* frame = row.getFrame((int)(draws() % (std::uint32_t)row.getNumFrames()));
        auto* source =
            frame->getOutputSource((int)(draws() % (std::uint32_t)frame->getNumOutputComponents()));
        row.connectPins(source, targets[draws() % targets.size()]);
        row.refreshAllFrames();
    }
    return chunkOf(p);
}

const char* const oddValues[] = {"-1",
                                 "0",
                                 "1",
                                 "2",
                                 "5",
                                 "6",
                                 "7",
                                 "12",
                                 "999",
                                 "-999",
                                 "2147483647",
                                 "1e39",
                                 "-1e39",
                                 "nan",
                                 "inf",
                                 "-inf",
                                 "0.5",
                                 "1.0000001",
                                 "abc",
                                 "",
                                 " 3",
                                 "AMP",
                                 "Attack",
                                 "ResetTrigger",
                                 "0, 1, x",
                                 "masteradsr",
                                 "noiseGate",
                                 "0.12345678901234567",
                                 "1e-45",
                                 "-0",
                                 "3.5e38",
                                 "0.3, 0.7, 2, -1, 0.25",
                                 "\x01\x02"
                                 "bad\x7f",
                                 "yes",
                                 "t"};

// One structured edit of a saved state: frames and effects moved, copied, dropped or retyped, an
// attribute given an odd value, or an attribute name damaged.
void mutate(juce::XmlElement& state, std::mt19937& draws)
{
    auto pick = [&draws](std::size_t n)
    {
        return n == 0 ? std::size_t{0} : (std::size_t)(draws() % n);
    };
    std::vector<juce::XmlElement*> all{&state};
    for (std::size_t i = 0; i < all.size(); ++i)
        for (auto* child : all[i]->getChildIterator())
            all.push_back(child);
    auto* mods = state.getChildByName("modulation") != nullptr
                     ? state.getChildByName("modulation")->getChildByName("mods")
                     : nullptr;
    auto* row = state.getChildByName("effectRow_0") != nullptr
                    ? state.getChildByName("effectRow_0")->getChildByName("effects")
                    : nullptr;
    switch (draws() % 6)
    {
    case 0:
    case 1:
    {
        // A frame or an effect moved, copied, dropped or given another type.
        auto* list = draws() % 2 == 0 ? mods : row;
        if (list == nullptr || list->getNumChildElements() == 0)
            return;
        auto* e = list->getChildElement((int)pick((std::size_t)list->getNumChildElements()));
        switch (draws() % 4)
        {
        case 0:
        {
            auto* copy = new juce::XmlElement(*e);
            list->removeChildElement(e, true);
            list->insertChildElement(copy, (int)pick((std::size_t)list->getNumChildElements() + 1));
            break;
        }
        case 1:
            list->insertChildElement(new juce::XmlElement(*e),
                                     (int)pick((std::size_t)list->getNumChildElements() + 1));
            break;
        case 2:
            list->removeChildElement(e, true);
            break;
        default:
        {
            static const char* const types[] = {"adsrmod", "masteradsr", "macro",     "midiin",     "gateSeq",
                                                "step",    "xyMod",      "noiseGate", "compressor", "eq3",
                                                "panner",  "lightpad",   "admod"};
            e->setAttribute("type", types[pick(std::size(types))]);
            break;
        }
        }
        break;
    }
    case 2:
    case 3:
    {
        auto* e = all[pick(all.size())];
        if (e->getNumAttributes() == 0)
            return;
        e->setAttribute(e->getAttributeName((int)pick((std::size_t)e->getNumAttributes())),
                        oddValues[pick(std::size(oddValues))]);
        break;
    }
    case 4:
    {
        // A sequencer's movement type anywhere in 0..7.
        for (auto* e : all)
            if (e->hasTagName("sequencerSettings"))
                e->setAttribute("movementType", (int)pick(8));
        break;
    }
    default:
    {
        // A name that is no XML name: a stray character inside it or a digit before it.
        auto* e = all[pick(all.size())];
        if (e->getNumAttributes() == 0)
            return;
        const int i = (int)pick((std::size_t)e->getNumAttributes());
        const auto name = e->getAttributeName(i);
        const auto value = e->getAttributeValue(i);
        const auto at = (int)pick((std::size_t)name.length() + 1);
        const auto damaged =
            draws() % 2 == 0 ? name.substring(0, at) + juce::String::charToString(0xB0) + name.substring(at)
                             : "1" + name;
        e->removeAttribute(name);
        e->setAttribute(damaged, value);
        break;
    }
    }
}
} // namespace

TEST(QMStateFixedPoint, AFullStateReloadsToItself)
{
    // Frames and effects of every kind in three mixes; among them an ADSR before the Master ADSR, both
    // sequencers, the XY pad, and a noise gate at its defaults.
    const std::vector<int> modulatorMixes[] = {
        {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12},
        {13, 14, 15, 16, 17, 18, 19, 20, 24, 9, 9},
        {19, 20, 19, 20, 8, 7, 14, 16, 3, 1, 9},
    };
    const std::vector<int> effectMixes[] = {
        {20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {20, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
        {20, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 20, 18},
    };
    StateTestProcessor p;
    p.setNonRealtime(true);
    p.prepareToPlay(48000.0, 256);
    for (int mix = 0; mix < 3; ++mix)
    {
        SCOPED_TRACE("mix " + std::to_string(mix));
        const auto saved = builtState(p, (std::uint32_t)mix + 1, modulatorMixes[mix], effectMixes[mix], 120);
        auto first = QMXmlReader::fromChunk(saved.getData(), saved.getSize());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getChildByName("modulation")->getChildByName("mods")->getNumChildElements(), 16);
        EXPECT_EQ(first->getChildByName("effectRow_0")->getChildByName("effects")->getNumChildElements(), 16);

        // Each mix once with every movement type a sequencer may hold.
        int movement = 0;
        for (auto* mod : first->getChildByName("modulation")->getChildByName("mods")->getChildIterator())
            if (auto* settings = mod->getChildByName("sequencerSettings"))
                settings->setAttribute("movementType", movement++ % 8);
        const auto x0 = chunkFor(*first);

        const auto x1 = loadAndSave(p, x0);
        const auto x2 = loadAndSave(p, x1);
        const auto x3 = loadAndSave(p, x2);
        const auto t1 = chunkText(x1), t2 = chunkText(x2), t3 = chunkText(x3);
        EXPECT_EQ(strictxml::check(t1), "");
        EXPECT_EQ(firstDifference(t1, t2), "");
        EXPECT_EQ(firstDifference(t2, t3), "");
        // Nothing of what was saved first is lost or changed on the way.
        auto original = QMXmlReader::fromChunk(saved.getData(), saved.getSize());
        auto reloaded = QMXmlReader::fromChunk(x1.getData(), x1.getSize());
        EXPECT_EQ(
            firstDifference(textOf(*original->getChildByName("modulation")->getChildByName("connections")),
                            textOf(*reloaded->getChildByName("modulation")->getChildByName("connections"))),
            "");
        EXPECT_EQ(nonFiniteNumbers(linesOf(x1)), "");
    }
}

TEST(QMStateFixedPoint, MutatedStatesReachAFixedPointAfterOneRound)
{
    StateTestProcessor p;
    p.setNonRealtime(true);
    p.prepareToPlay(48000.0, 256);
    const auto saved = builtState(p, 11, {19, 20, 7, 8}, {20, 29}, 30);
    const auto good = QMXmlReader::fromChunk(saved.getData(), saved.getSize());
    ASSERT_NE(good, nullptr);

    std::mt19937 draws(41);
    int faults = 0;
    for (int i = 0; i < 200 && faults < 5; ++i)
    {
        juce::XmlElement state(*good);
        for (int e = 1 + (int)(draws() % 4); --e >= 0;)
            mutate(state, draws);
        const auto x1 = loadAndSave(p, chunkFor(state));
        const auto x2 = loadAndSave(p, x1);
        const auto problem = strictxml::check(chunkText(x1)) + nonFiniteNumbers(linesOf(x1)) +
                             firstDifference(linesOf(x1), linesOf(x2));
        if (!problem.empty())
        {
            ++faults;
            ADD_FAILURE() << "mutant " << i << ": " << problem;
        }
    }
}
