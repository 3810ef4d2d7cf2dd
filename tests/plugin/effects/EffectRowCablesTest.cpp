/*
 * Checks which modulation cables survive when a row's effects change type, are shuffled, removed
 * or restored. One modulator output is patched to the inputs of an effect, the row is edited, and
 * the cables' target pins are translated back to parameter keys, because a re-created effect has
 * new pins but the same keys. A replaced effect lives on until its fade ends, so several tests
 * look at the cables straight after the edit and again once it has been retired.
 */
#include "EffectTestSupport.h"

#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"

#include <algorithm>
#include <set>

using namespace effects_test;

namespace
{
using Keys = std::set<juce::String>;

// Null for a missing parameter, and also when the parameter's modulation pin is null or not a
// PinComponent, since the cast then gives null.
PinComponent* parameterPin(QMParameter* p)
{
    return p != nullptr ? dynamic_cast<PinComponent*>(p->getModulationPin()) : nullptr;
}

// Every input of an effect a cable can end at, with its parameter's XML key.
std::vector<std::pair<PinComponent*, juce::String>> inputsOf(const Effect& effect)
{
    // Controls without a pin are left out, so the size of this list is the number of cables that
    // patching the whole effect should make.
    std::vector<std::pair<PinComponent*, juce::String>> inputs;
    for (auto* s : effect.getSliders())
        if (s->getPin() != nullptr)
            inputs.emplace_back(s->getPin(), s->getParameter()->xmlKey);
    for (auto* b : effect.getButtons())
        if (auto* pin = parameterPin(b->getParameter()))
            inputs.emplace_back(pin, b->getParameter()->xmlKey);
    return inputs;
}

// Pins are compared by address. An empty key means the pin is not an input of this effect, which
// callers use as a membership test.
juce::String keyAt(const Effect& effect, const PinComponent* pin)
{
    for (const auto& [p, key] : inputsOf(effect))
        if (p == pin)
            return key;
    return {};
}
} // namespace

// Cables from one modulator output to every input of the row's effects.
class EffectCableFixture : public RowFixture
{
protected:
    static ModulationManager& mods() { return *processor->modulationManager; }
    static PinComponent* source() { return mods().getFrame(3)->getOutputSource(0); }

    static void patchEveryInput(const Effect& effect)
    {
        for (const auto& [pin, key] : inputsOf(effect))
            mods().connectPins(source(), pin);
    }

    // The keys of the effect's inputs that a cable from the source ends at; fails on a cable that ends
    // anywhere else.
    static Keys patchedKeys(const Effect& effect)
    {
        // A set hides a second cable on the same input, so the tests compare the number of cables
        // as well.
        Keys keys;
        for (const auto& cable : mods().getCables())
        {
            const auto key = keyAt(effect, cable->getTargetPin());
            EXPECT_TRUE(key.isNotEmpty()) << "a cable ends outside the effect";
            EXPECT_EQ(cable->getSourcePin(), source());
            // The cable's target and the pin's list of sources are separate records, and moving a
            // cable has to update both.
            const auto& sources = cable->getTargetPin()->getSources();
            EXPECT_NE(std::find(sources.begin(), sources.end(), source()), sources.end())
                << key << ": the new input does not hear the cable's source";
            // A stray cable adds an empty key here, so the caller's comparison of sets fails too.
            keys.insert(key);
        }
        return keys;
    }

    // Lets the replaced effect fade out and be freed, as blocks and the processor's timer do.
    static void retireReplaced()
    {
        // The order matters: the fade needs processed audio to finish, a quarter of a second here,
        // before the message thread and the manager can let the old effect go.
        run((int)(0.25 * rate));
        flush();
        mods().collectRetiredSources();
    }
};

TEST_F(EffectCableFixture, ChangingTheTypeKeepsCablesOfSharedKeysAndDropsTheRest)
{
    struct Case
    {
        int from, to;
        Keys kept;
    };
    const Case cases[] = {
        {EffectTypeTable::basicFilter, EffectTypeTable::onePoleFilter, {"Cutoff", "DryWet"}},
        // Keys match exactly: "Res" and "RES" are different parameters.
        {EffectTypeTable::basicFilter, EffectTypeTable::ladderFilter, {"Cutoff", "DryWet"}},
        {EffectTypeTable::ladderFilter, EffectTypeTable::basicFilter, {"Cutoff", "DryWet"}},
        {EffectTypeTable::noiseGate, EffectTypeTable::basicFilter, {"DryWet"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " to " + juce::String(c.to));
        row().clearRow();
        retireReplaced();
        // Clearing the row must have taken the previous case's cables along, or the counts below
        // would start too high.
        ASSERT_TRUE(mods().getCables().empty());
        row().addEffectOfType(c.from);
        auto* old = effectAt(0);
        patchEveryInput(*old);
        ASSERT_EQ(mods().getCables().size(), inputsOf(*old).size());

        row().getFrame(0)->getController().changeEffectType(c.to);
        auto* fresh = effectAt(0);
        // The old effect is still fading and holds its address, so a different pointer does mean a
        // new object.
        ASSERT_NE(fresh, old);
        EXPECT_EQ(patchedKeys(*fresh), c.kept);
        EXPECT_EQ(mods().getCables().size(), c.kept.size());

        // Freeing the replaced effect takes none of the moved cables with it.
        retireReplaced();
        // Looks the effect up again and repeats the check, now that the old pins are gone.
        EXPECT_EQ(patchedKeys(*effectAt(0)), c.kept);
    }
}

TEST_F(EffectCableFixture, RecreatedEffectsKeepEveryCableWhenFramesMove)
{
    for (int t : {EffectTypeTable::noiseGate, EffectTypeTable::combFilter, EffectTypeTable::ladderFilter})
        row().addEffectOfType(t);
    size_t patched = 0;
    for (int i = 0; i < row().getNumFrames(); ++i)
    {
        patchEveryInput(*effectAt(i));
        patched += inputsOf(*effectAt(i)).size();
    }
    std::vector<Effect*> before;
    for (int i = 0; i < row().getNumFrames(); ++i)
        before.push_back(effectAt(i));

    row().shuffleEffects();
    retireReplaced();

    // The total equals the sum of all inputs, and the loop below finds each key reached; with keys
    // unique within an effect, that leaves no room for a lost, doubled or stray cable.
    ASSERT_EQ(mods().getCables().size(), patched);
    for (int i = 0; i < row().getNumFrames(); ++i)
    {
        auto* now = effectAt(i);
        EXPECT_EQ(std::find(before.begin(), before.end(), now), before.end()) << "every effect is re-created";
        Keys all;
        for (const auto& [pin, key] : inputsOf(*now))
            all.insert(key);
        Keys reached;
        // Cables to the other frames give an empty key and are skipped; patchedKeys would report
        // them as failures.
        for (const auto& cable : mods().getCables())
            if (const auto key = keyAt(*now, cable->getTargetPin()); key.isNotEmpty())
                reached.insert(key);
        EXPECT_EQ(reached, all) << i;
    }
}

TEST_F(EffectCableFixture, RemovingAnEffectDeletesItsCablesAtOnceAndNoOthers)
{
    row().addEffectOfType(EffectTypeTable::basicFilter);
    row().addEffectOfType(EffectTypeTable::noiseGate);
    auto* leaving = effectAt(0);
    auto* staying = effectAt(1);
    patchEveryInput(*leaving);
    patchEveryInput(*staying);
    // Taken while the effect is still in the row. The pins belong to it, so they may be read only
    // until retireReplaced below.
    const auto leavingInputs = inputsOf(*leaving);

    row().removeEffect(row().getFrame(0), true);

    // Before its fade ends: no cable is drawn to it or saved with the row, and nothing modulates it.
    EXPECT_EQ(patchedKeys(*staying).size(), inputsOf(*staying).size());
    EXPECT_EQ(mods().getCables().size(), inputsOf(*staying).size());
    for (const auto& [pin, key] : leavingInputs)
        EXPECT_EQ(pin->getNumSources(), 0) << key;

    retireReplaced();
    // With the first frame gone, the effect that stayed is now at index 0.
    EXPECT_EQ(mods().getCables().size(), inputsOf(*effectAt(0)).size());
}

TEST_F(EffectCableFixture, RestoringAFrameInPlaceMovesNoCable)
{
    row().addEffectOfType(EffectTypeTable::basicFilter);
    auto* old = effectAt(0);
    patchEveryInput(*old);
    juce::XmlElement element("effect_0");
    row().getFrame(0)->writeToXml(element);

    row().getFrame(0)->getController().restoreFromXml(element);
    EXPECT_NE(effectAt(0), old);
    // Cables may still end at the old effect while it fades, but none at an input of the new one.
    // This is where restoring differs from changeEffectType, which carries cables over by key.
    for (const auto& cable : mods().getCables())
        EXPECT_TRUE(keyAt(*effectAt(0), cable->getTargetPin()).isEmpty());
    retireReplaced();
    EXPECT_TRUE(mods().getCables().empty()) << "the replaced effect's cables leave with it";
}
