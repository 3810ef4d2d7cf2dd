/*
 * Checks which parameters own a registered modulation pin, how a pin's sums shift the value a
 * parameter reads, and how pins enter and leave the row's list. A value travels from a source pin
 * into the target pin's mono and voice sums when those are updated, and the parameter then adds
 * the sums to its stored value as it is read. The tests share one processor, so they undo their
 * changes to the list, the pins and the linked scheme; the exact pin count in the first test
 * relies on that.
 */
#include "editor/QMPluginEditor.h"
#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectRow.h"
#include "gui/QMRoundedComponent.h"
#include "gui/controls/QMSlider.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "modulation/modulators/MasterADSRModulator.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "processor/parameters/ZeziParameterList.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
class ModulationManagerPins : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    ModulationManager& row() { return *processor->modulationManager; }
    // Counts entries by address without following the pointer, so it may be given the address of a
    // deleted pin. A count, unlike a plain search, also reveals a pin listed twice.
    long listed(const void* pin)
    {
        const auto& pins = row().getPins();
        return std::count_if(pins.begin(), pins.end(), [pin](const PinComponent* p) { return p == pin; });
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};
} // namespace

TEST_F(ModulationManagerPins, EveryFlaggedParameterCarriesARegisteredPin)
{
    const auto rows = ZeziParameterList::getRows();
    int flagged = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& r = rows[i];
        SCOPED_TRACE(r.xmlKey);
        // The table and the processor's parameters run in step: row i describes the parameter at
        // firstSynth + i. Inserting a row without its parameter shifts all later pairs.
        auto* parameter = processor->getParameterByIndex(ZeziParameterIndex::firstSynth + (int)i);
        ASSERT_NE(parameter, nullptr);
        // The cast gives null for a parameter without a pin, so the next check works both ways:
        // flagged rows must have a pin and unflagged rows must not.
        auto* pin = dynamic_cast<PinComponent*>(parameter->getModulationPin());
        EXPECT_EQ(pin != nullptr, r.pin);
        if (pin == nullptr)
            continue;
        ++flagged;
        EXPECT_EQ(listed(pin), 1);
        EXPECT_EQ(pin->getParameterXmlName(), juce::String(r.xmlKey));
        EXPECT_TRUE(pin->isTarget);
        EXPECT_TRUE(pin->isActive());
        // The main panel hides the marker of the output gain's and DUZOR mix's pins.
        EXPECT_EQ(pin->isMono(), r.xmlKey == juce::String("OutGain") || r.xmlKey == juce::String("DUZORMix"));
        EXPECT_EQ(&pin->getManager(), &row());
        EXPECT_EQ(pin->getWidth(), PinComponent::pinSize);
        // The Master ADSR's frame shows the four envelope pins its stage knobs edit; the main panel shows the
        // pins of its knobs and bars in their section panels; no other panel shows one.
        auto* master = row().getMasterAdsr();
        juce::Component* shownBy = nullptr;
        // Stays null unless one of the four stage sliders edits this parameter. That null is used
        // below as the expected parent of a pin nobody shows.
        for (int stage = 0; master != nullptr && stage < 4; ++stage)
            if (master->getStageSlider(stage)->getParameter() == parameter)
                shownBy = master->getFrame()->getController();
        auto* editor = processor->getPluginEditor();
        const auto* panelControl =
            editor->getParameterIndexMap()[(size_t)(ZeziParameterIndex::firstSynth + (int)i)];
        // A pin already claimed by the Master ADSR's frame is excluded first, because a pin has
        // one parent even if the main panel also has a slider for the same parameter.
        if (shownBy == nullptr && dynamic_cast<const QMSlider*>(panelControl) != nullptr)
        {
            const auto* section = dynamic_cast<const QMRoundedComponent*>(pin->getParentComponent());
            ASSERT_NE(section, nullptr);
            EXPECT_EQ(section->getParentComponent(), editor);
        }
        else
        {
            EXPECT_EQ(pin->getParentComponent(), shownBy);
        }
        // The scheme is linked after the parameters are made; linking it coloured them.
        EXPECT_EQ(pin->getColour(), processor->colourScheme.pinColour());
    }
    EXPECT_EQ(flagged, 37);
    // The other pins are exactly the default row's: its frames' outputs and their modulators' controls.
    std::set<const PinComponent*> synthPins;
    for (size_t i = 0; i < rows.size(); ++i)
        synthPins.insert(dynamic_cast<PinComponent*>(
            processor->getParameterByIndex(ZeziParameterIndex::firstSynth + (int)i)->getModulationPin()));
    size_t framePins = 0;
    for (int f = 0; f < row().getNumFrames(); ++f)
    {
        auto& frame = *row().getFrame(f);
        // Each output registers its source pin and its depth knob's pin.
        framePins += 2 * (size_t)frame.getNumOutputComponents();
        // A modulator's slider may edit a synth parameter and so carry a pin already among the 37.
        // Counting it here again would make the expected total too high.
        for (auto* slider : frame.getModulator()->getSliders())
            framePins += slider->getPin() != nullptr && synthPins.count(slider->getPin()) == 0 ? 1 : 0;
        for (auto* button : frame.getModulator()->getButtons())
            framePins += button->getCompanionPin() != nullptr ? 1 : 0;
        framePins += (size_t)frame.getModulator()->getTriggerPins().size();
    }
    // And the effect row's: the knobs of its frames' effects.
    auto& effects = *processor->effectRow;
    for (int f = 0; f < effects.getNumFrames(); ++f)
        for (auto* slider : effects.getFrame(f)->getEffect()->getSliders())
            framePins += slider->getPin() != nullptr ? 1 : 0;
    // Comparing the full size also catches stray or doubled entries, which the checks on single
    // pins above would not notice.
    EXPECT_EQ(row().getPins().size(), 37u + framePins);
}

// Parameters read the pin's sums: mono, per voice, and not while the pin is inactive or the row muted.
TEST_F(ModulationManagerPins, ParameterValuesMoveWithThePinSums)
{
    auto* sustain = processor->getParameterByIndex(ZeziParameterIndex::sustain);
    auto* pin = dynamic_cast<PinComponent*>(sustain->getModulationPin());
    ASSERT_NE(pin, nullptr);
    ASSERT_FLOAT_EQ(sustain->getValue(), 0.65f);

    struct Case
    {
        const char* name;
        std::function<void(PinComponent& target, PinComponent& source)> change;
        bool muted;
        float mono, voice2, voice4;
    };
    // The stored sustain is 0.65. The source adds 0.25 for the mono value, giving 0.9, and -0.5
    // for voice 2, giving 0.15; voice 4 has no value of its own and stays at 0.65. In the clamping
    // case 0.65 + 2 stops at 1 and 0.65 - 3 stops at 0.
    const Case cases[] = {
        {"mono and per voice", [](auto&, auto&) {}, false, 0.9f, 0.15f, 0.65f},
        {"mono pin gives its mono sum to every voice", [](auto& t, auto&) { t.setHideMarker(true); }, false,
         0.9f, 0.9f, 0.9f},
        {"mono source feeds its mono value to every voice", [](auto&, auto& s) { s.setMono(true); }, false,
         0.9f, 0.9f, 0.9f},
        {"inactive pin", [](auto& t, auto&) { t.setActive(false); }, false, 0.65f, 0.65f, 0.65f},
        {"muted row", [](auto&, auto&) {}, true, 0.65f, 0.65f, 0.65f},
        {"offsets clamp to 0..1", [](auto&, auto& s) { s.setValue(2.0f), s.setVoiceValue(-3.0f, 2); }, false,
         1.0f, 0.0f, 0.65f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PinComponent source(row(), nullptr, false);
        source.setValue(0.25f);
        source.setVoiceValue(-0.5f, 2);
        pin->addSource(&source);
        c.change(*pin, source);

        // The parameter reads sums held by the pin, so the case's change has to be made before
        // these updates. The mute flag is handed to the mono and voice updates alike, since either
        // sum could otherwise still move the value.
        pin->updateMonoSum(c.muted);
        for (int v = 0; v < 16; ++v)
            pin->updateVoiceSum(c.muted, v);
        EXPECT_NEAR(sustain->getModulatedValue(false), c.mono, 1e-6f);
        EXPECT_NEAR(sustain->getModulatedNormalisedValue(false), c.mono, 1e-6f);
        EXPECT_NEAR(sustain->getModulatedValueForVoice(2, false), c.voice2, 1e-6f);
        EXPECT_NEAR(sustain->getModulatedValueForVoice(4, false), c.voice4, 1e-6f);
        // Passing true asks for the value without modulation, which is 0.65 in every case here.
        EXPECT_NEAR(sustain->getModulatedValue(true), 0.65f, 1e-6f);
        // The stored value never moves.
        EXPECT_FLOAT_EQ(sustain->getValue(), 0.65f);

        // The source dies at the end of this pass while the target pin belongs to the shared
        // processor, so it is detached first. Updating the sums again with no source returns them
        // to zero for the next case.
        pin->removeSource(&source);
        pin->setHideMarker(false);
        pin->setActive(true);
        pin->updateMonoSum(false);
        for (int v = 0; v < 16; ++v)
            pin->updateVoiceSum(false, v);
        pin->testAndClearChanged();
    }
    // A voice number far beyond the 16 updated above must fall back to the stored value instead of
    // reading past the voice sums.
    EXPECT_FLOAT_EQ(sustain->getModulatedValueForVoice(1000), 0.65f);
}

TEST_F(ModulationManagerPins, PinsLeaveTheListAsTheirKindSays)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<PinComponent>(ModulationManager&)> make;
        bool listedAfterDelete;
    };
    const Case cases[] = {
        {"synth parameter pin stays listed",
         [](auto& m)
         { return std::unique_ptr<PinComponent>(static_cast<PinComponent*>(m.createMainPin().release())); },
         true},
        {"effect slider pin",
         [](auto& m)
         {
             // The flags are set after construction, so whether the pin leaves the list has to be
             // decided when it is deleted. The same constructor without them makes a plain target,
             // which stays listed until removed by hand.
             auto p = std::make_unique<PinComponent>(m, false, false);
             p->isControlPin = p->isEffectParameter = true;
             return p;
         },
         false},
        {"modulator trigger input", [](auto& m) { return std::make_unique<PinComponent>(m, false, true); },
         false},
        {"output pin", [](auto& m) { return std::make_unique<PinComponent>(m, nullptr, false); }, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto before = row().getPins().size();
        auto pin = c.make(row());
        // Kept before the pin is deleted, because afterwards the list can be searched by address
        // alone.
        const void* address = pin.get();
        EXPECT_EQ(row().getPins().size(), before + 1);
        EXPECT_EQ(row().getPins().back(), pin.get());
        EXPECT_TRUE(pin->isVisible());
        pin.reset();
        EXPECT_EQ(listed(address), c.listedAfterDelete ? 1 : 0);
        // Only compared by address here, never followed.
        row().removePin(static_cast<PinComponent*>(const_cast<void*>(address)));
        // For the kinds that already left by themselves, the removal above finds nothing, and the
        // size shows that it took no other pin out instead.
        EXPECT_EQ(row().getPins().size(), before);
    }

    // Sub-pins are never registered.
    const auto before = row().getPins().size();
    {
        PinComponent sub(row(), true, false), outputSub(row(), nullptr, true);
        EXPECT_EQ(row().getPins().size(), before);
    }
    EXPECT_EQ(row().getPins().size(), before);
}

TEST_F(ModulationManagerPins, ListEditsAndColours)
{
    // This is a copy, so switching it to dark mode leaves the processor's own scheme unchanged.
    auto scheme = processor->colourScheme;
    scheme.setDarkMode(true);
    PinComponent pin(row(), false, false);
    EXPECT_EQ(listed(&pin), 1);

    // Adding again appends a second entry; add-if-absent does not; remove takes one entry out.
    row().addPin(&pin);
    EXPECT_EQ(listed(&pin), 2);
    row().addPinIfAbsent(&pin);
    EXPECT_EQ(listed(&pin), 2);
    row().removePin(&pin);
    EXPECT_EQ(listed(&pin), 1);
    row().removePin(&pin);
    // The call before took the last entry out, so this one checks that removing an absent pin has
    // no effect.
    row().removePin(&pin);
    EXPECT_EQ(listed(&pin), 0);
    row().addPinIfAbsent(&pin);
    EXPECT_EQ(listed(&pin), 1);
    row().addPin(nullptr);
    EXPECT_EQ(listed(nullptr), 0);

    // Linking a scheme colours every listed pin; a pin added later takes the colour at once.
    row().setColourScheme(&scheme);
    EXPECT_EQ(pin.getColour(), scheme.pinColour());
    {
        PinComponent later(row(), nullptr, false);
        EXPECT_EQ(later.getColour(), juce::Colour(0xff393939));
    }
    row().setColourScheme(nullptr);
    {
        // With no scheme linked, a new pin keeps opaque black rather than looking for a colour.
        PinComponent unlinked(row(), false, true);
        EXPECT_EQ(unlinked.getColour(), juce::Colour(0xff000000));
    }
    // A plain target does not leave by itself.
    row().removePin(&pin);
    // The first test compares pin colours with the processor's scheme, so the row must be linked
    // to it again whatever order the tests run in.
    row().setColourScheme(&processor->colourScheme);
}
