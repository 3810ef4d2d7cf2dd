/*
 * Drives a ModulationController built on a real processor's row and checks what it does with type
 * numbers, saved elements, button clicks, menu results, layout and drawing. One number, the type,
 * runs through it all: the factory turns it into a modulator, the arrows step it, a saved "type"
 * id is mapped back to it, and the menu returns it as its result. Types 1 to 20 belong to the
 * arrow cycle, while 21, 22 and 23 are the row's own and get a shorter menu. Buttons and menu
 * results are passed straight to the handlers, so these tests need no message loop. The processor
 * is shared by the whole suite, but each controller belongs to the test that made it.
 */
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "modulation/EffectMonoPolyButton.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/modulators/ADModulator.h"
#include "modulation/modulators/ADSRModulator.h"
#include "modulation/modulators/ChaosModulator.h"
#include "modulation/modulators/ComparatorModulator.h"
#include "modulation/modulators/ExponentModulator.h"
#include "modulation/modulators/InputFollowerModulator.h"
#include "modulation/modulators/LightpadModulator.h"
#include "modulation/modulators/LogicMixModulator.h"
#include "modulation/modulators/LoopingRandomModulator.h"
#include "modulation/modulators/MPEModulator.h"
#include "modulation/modulators/MacroModulator.h"
#include "modulation/modulators/MasterADSRModulator.h"
#include "modulation/modulators/MetaModulator.h"
#include "modulation/modulators/MidiInModulator.h"
#include "modulation/modulators/ProbGateModulator.h"
#include "modulation/modulators/SHNoiseModulator.h"
#include "modulation/modulators/SawModulator.h"
#include "modulation/modulators/ScopeModulator.h"
#include "modulation/modulators/SineModulator.h"
#include "modulation/modulators/SpectralFollowerModulator.h"
#include "modulation/modulators/SquareModulator.h"
#include "modulation/modulators/StepModulator.h"
#include "modulation/modulators/TriggerSeqModulator.h"
#include "modulation/modulators/XYModulator.h"
#include "support/DrawingProbes.h"

#include <map>
#include "support/Gallery.h"

#include <typeindex>

using namespace modcontrols_test;

namespace
{
class ModulationControllerTest : public ControlsFixture
{
protected:
    // The controller gets a reference to the suite's row, so it must be gone before the processor
    // is. Holding it in a test's local variable ensures that.
    std::unique_ptr<ModulationController> make(int type)
    {
        return std::make_unique<ModulationController>(row(), nullptr, type);
    }
};

// Lists one level of a menu. The iterator does not descend into submenus by default, so a submenu
// shows up only as its own title, and separators are dropped because they have no text to compare.
juce::StringArray itemTexts(const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.add(it.getItem().text);
    return texts;
}
} // namespace

TEST_F(ModulationControllerTest, TheFactoryMakesEveryTypeWithItsIdNameAndOutputs)
{
    struct Case
    {
        int type;
        // A type_index can be stored and compared by value, and it names the exact class. A
        // subclass of the expected modulator would fail here, where a dynamic_cast would let it
        // pass.
        std::type_index kind;
        const char* id;
        const char* name;
        // Zero stands for a modulator that reports no separate outputs. Its output 0 is still read
        // further down.
        int outputs;
        bool monoOnly;
    };
    // The output labels of the types that name their outputs.
    auto outputLabel = [](int type, int output) -> juce::String
    {
        static const char* const xy[] = {"X", "Y"};
        static const char* const midi[] = {"N", "V", "MW", "PB", "A", "T", "#", "G", "R"};
        if (type == 7)
            return xy[output];
        if (type == 23)
            return midi[output];
        // Other types whose outputs carry names of their own; the rest leave them empty.
        static const std::map<int, juce::StringArray> names{{3, {"X", "Y"}},
                                                            {6, {"X", "Y", "Z", "On"}},
                                                            {14, {"+", "-", "X", ">", "<"}},
                                                            {17, {"G", "T"}},
                                                            {19, {"G", "T"}}};
        // Must come before the fallback below, which gives every type not in the map empty labels,
        // except the numbered Macro.
        if (const auto named = names.find(type); named != names.end())
            return named->second[output];
        // The Macro's labels count from one, so output 0 reads "1" and output 31 reads "32".
        return type == 21 ? juce::String(output + 1) : juce::String();
    };
    // Ids are what saved elements carry, so changing one here means that elements saved under the
    // old id no longer match. A new type needs a row in this table and, if its outputs have
    // labels, an entry in the lambda above.
    const Case cases[] = {
        {1, typeid(ComparatorModulator), "comparator", "Comparator", 0, false},
        {2, typeid(InputFollowerModulator), "inputFollower", "Follower", 0, true},
        {3, typeid(ScopeModulator), "scope", "Scope", 2, false},
        {4, typeid(SpectralFollowerModulator), "spectralFollower", "Spectral Follower", 0, true},
        {5, typeid(MetaModulator), "metamod", "Meta", 0, false},
        {6, typeid(LightpadModulator), "lightpad", "ROLI Lightpad", 4, true},
        {7, typeid(XYModulator), "xyMod", "XY Pad", 2, false},
        {8, typeid(ADModulator), "admod", "AD", 0, false},
        {9, typeid(ADSRModulator), "adsrmod", "ADSR", 0, false},
        {10, typeid(SineModulator), "sine", "Sine LFO", 0, false},
        {11, typeid(SawModulator), "saw", "Saw/Tri LFO", 0, false},
        {12, typeid(SquareModulator), "square", "Square LFO", 0, false},
        {13, typeid(ExponentModulator), "exponent", "Exponent", 0, false},
        {14, typeid(LogicMixModulator), "logicMix", "Logic Mix", 5, false},
        {15, typeid(ChaosModulator), "chaos", "Chaos", 0, false},
        {16, typeid(LoopingRandomModulator), "loopingrandom", "Looping Random", 0, false},
        {17, typeid(ProbGateModulator), "probGate", "Probability Gate", 2, false},
        {18, typeid(SHNoiseModulator), "shnoise", "S+H Noise", 0, false},
        {19, typeid(TriggerSeqModulator), "gateSeq", "Gate Sequencer", 2, false},
        {20, typeid(StepModulator), "step", "Step Sequencer", 0, false},
        {21, typeid(MacroModulator), "macro", "Macro", 32, true},
        {22, typeid(MasterADSRModulator), "masteradsr", "Master ADSR", 0, false},
        {23, typeid(MidiInModulator), "midiin", "MIDI Input", 9, false},
        {24, typeid(MPEModulator), "mpe", "MPE In", 0, false},
        // Any other number is a Sine LFO.
        {0, typeid(SineModulator), "sine", "Sine LFO", 0, false},
        {25, typeid(SineModulator), "sine", "Sine LFO", 0, false},
        {-7, typeid(SineModulator), "sine", "Sine LFO", 0, false},
    };
    auto controller = make(10);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto m = controller->createModulator(c.type);
        ASSERT_NE(m, nullptr);
        // Dereferencing inside typeid yields the class of the object itself, since Modulator has
        // virtual functions, and not the type of the pointer.
        EXPECT_EQ(std::type_index(typeid(*m)), c.kind);
        EXPECT_EQ(m->getId(), c.id);
        EXPECT_EQ(m->getName(), c.name);
        EXPECT_EQ(m->getNumOutputs(), c.outputs);
        // A modulator that can only be mono has neither the mono/poly switch nor any title bar
        // item. The other types must have both, so each comparison checks the two directions at
        // once.
        EXPECT_EQ(m->getMonoPolyButton() == nullptr, c.monoOnly);
        EXPECT_EQ(m->titleBarItems.isEmpty(), c.monoOnly);
        if (c.monoOnly)
            EXPECT_TRUE(m->isMono());
        else
            EXPECT_FALSE(m->isMono()) << "modulators start polyphonic";
        // The value store has a floor of ten entries whatever the output count: a Comparator with
        // 0 outputs still needs 10, and a Macro with 32 needs 32.
        EXPECT_GE((int)m->outputValues.size(), juce::jmax(10, c.outputs));
        EXPECT_EQ(m->amplitudeSlider->getParameter()->xmlKey, "AMP");
        // At least one pass runs for every type. A Sine LFO with 0 outputs is checked at index 0
        // with an empty label, and a MIDI Input at indices 0 to 8.
        for (int i = 0; i < juce::jmax(1, c.outputs); ++i)
        {
            EXPECT_EQ(m->getOutputName(i), outputLabel(c.type, i));
            // The arguments are the output, then the voice. Voice 15 of a modulator that has not
            // run yet must read as zero.
            EXPECT_EQ(m->getGridValue(i, 15), 0.0f);
        }

        juce::XmlElement saved("mod_0");
        m->writeToXml(saved);
        EXPECT_EQ(saved.getStringAttribute("type"), c.id) << "a placeholder saves its own id";
    }
}

TEST_F(ModulationControllerTest, ArrowsCycleThroughTheMenuTypesOnly)
{
    struct Case
    {
        int from;
        bool next;
        int to;
    };
    // The cycle is closed over 1 to 20: back from 1 lands on 20 and forward from 20 lands on 1.
    // The remaining rows are plain steps of one, including those next to the wrap, such as 19 to
    // 20.
    const Case cases[] = {{1, false, 20}, {20, true, 1},  {15, true, 16}, {15, false, 14},
                          {2, false, 1},  {19, true, 20}, {10, true, 11}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + (c.next ? " next" : " previous"));
        auto controller = make(c.from);
        auto& arrow = c.next ? controller->getNextButton() : controller->getPreviousButton();
        controller->buttonClicked(&arrow);
        EXPECT_EQ(controller->getCurrentType(), c.to);
        // A second controller built directly with the target type supplies the expected id, so the
        // modulator itself is checked and not just the stored number.
        EXPECT_EQ(controller->getModulator()->getId(),
                  ModulationController(row(), nullptr, c.to).getModulator()->getId());
    }
    // A type above the cycle enters it at an end: forward from 21 gives 1 and backward gives 20,
    // not 22 or the like.
    EXPECT_EQ(ModulationController::nextType(21), 1) << "the row's own types are never reached by arrows";
    EXPECT_EQ(ModulationController::previousType(21), 20);
}

TEST_F(ModulationControllerTest, ATypeSwitchCarriesTheAmplitudeAndUpdatesTheTitle)
{
    auto controller = make(13);
    // This parameter belongs to the modulator about to be replaced, so after the switch the value
    // is read again through the controller and not through this pointer.
    auto* amp = controller->getModulator()->amplitudeSlider->getParameter();
    amp->setValue(0.9f);
    // Taken before the switch as a baseline. The modulator and its amplitude pin are both children
    // of the controller, so one left behind would raise the count.
    const int children = controller->getNumChildComponents();
    controller->switchModulatorType(14);
    EXPECT_EQ(controller->getModulator()->getId(), "logicMix");
    EXPECT_FLOAT_EQ(controller->getModulator()->amplitudeSlider->getParameter()->getValue(), 0.9f);
    EXPECT_EQ(controller->getTitleLabel().getText(), "Logic Mix");
    EXPECT_EQ(controller->getModulator()->getParentComponent(), controller.get());
    EXPECT_EQ(controller->getNumChildComponents(), children)
        << "the old modulator and its pin left the panel";
}

TEST_F(ModulationControllerTest, TitlesAndTheMacroTitle)
{
    const std::pair<int, const char*> cases[] = {
        {2, "Follower"}, {23, "MIDI Input"}, {10, "Sine LFO"}, {21, "Macro"}};
    for (const auto& [type, title] : cases)
    {
        SCOPED_TRACE(type);
        auto controller = make(10);
        controller->setModulatorType(type, nullptr);
        // The title is refreshed by hand after setModulatorType, whereas switchModulatorType in
        // the test above leaves it up to date without a further call.
        controller->updateTitle();
        EXPECT_EQ(controller->getTitleLabel().getText(), title);
    }
    auto controller = make(10);
    controller->setModulatorType(21, nullptr);
    EXPECT_TRUE(controller->getModulator()->isMinimised()) << "the Macro starts minimised";
}

TEST_F(ModulationControllerTest, RestoringAnUnknownIdGivesASineLfoThatReadsTheSliders)
{
    // Matching is exact: another letter case or a number in text form is as unknown as a made-up
    // word. The empty entry stands for an element with no "type" attribute at all, because the
    // attribute is then left out.
    for (const char* id : {"wobble", "", "SINE", "42"})
    {
        SCOPED_TRACE(id);
        // Starting from a Scope makes the later check for type 10 meaningful, since a restore that
        // changed nothing would leave type 3.
        auto controller = make(3);
        juce::XmlElement element("mod_1");
        if (juce::String(id).isNotEmpty())
            element.setAttribute("type", id);
        // Builds a "sliders" child holding one "slider" with a name and a value. Both elements are
        // owned by their parent, so nothing is freed here. The value 0.125 is exact in binary and
        // survives the trip through text.
        auto* amp = element.createNewChildElement("sliders")->createNewChildElement("slider");
        amp->setAttribute("name", "AMP");
        amp->setAttribute("value", 0.125);
        controller->restoreFromXml(element);
        EXPECT_EQ(controller->getCurrentType(), 10);
        EXPECT_NE(dynamic_cast<SineModulator*>(controller->getModulator()), nullptr);
        EXPECT_FLOAT_EQ(controller->getModulator()->amplitudeSlider->getParameter()->getValue(), 0.125f);
    }
}

TEST_F(ModulationControllerTest, DisabledReadsAsABoolean)
{
    // Leading spaces and letter case do not matter, and a lone "T" is enough. Numbers are not
    // tested for being nonzero: only "1" mutes, so "2" and "-1" leave the modulator running.
    const std::pair<const char*, bool> cases[] = {
        {"1", true},   {"true", true}, {"  Yes", true}, {"T", true},    {"0", false},
        {"no", false}, {"", false},    {"2", false},    {"nan", false}, {"-1", false}};
    for (const auto& [text, muted] : cases)
    {
        SCOPED_TRACE(text);
        auto controller = make(10);
        juce::XmlElement element("mod_1");
        element.setAttribute("type", "saw");
        element.setAttribute("disabled", text);
        controller->restoreFromXml(element);
        // The element also changes the type from Sine to Saw, so the modulator is fetched after
        // the restore and the flag must have landed on the new one. The mute button has to agree
        // with it.
        EXPECT_EQ(controller->getModulator()->isDisabled(), muted);
        EXPECT_EQ(controller->getMuteButton().getToggleState(), muted);
    }
}

TEST_F(ModulationControllerTest, TheMuteButtonDisablesTheModulator)
{
    auto controller = make(17);
    auto* m = controller->getModulator();
    // Values are planted directly in the stores. The voice store is indexed by voice and then
    // output, while getGridValue takes the output first, so [3][1] is read back as (1, 3).
    m->outputValues[1] = 0.5f;
    m->voiceOutputValues[3][1] = 0.25f;
    // The toggle is set silently and the handler is then called once by hand. The order matters
    // because the handler has to find the new state on the button.
    controller->getMuteButton().setToggleState(true, juce::dontSendNotification);
    controller->buttonClicked(&controller->getMuteButton());
    EXPECT_TRUE(m->isDisabled());
    EXPECT_EQ(m->getOutputValue(1), 0.0f);
    EXPECT_EQ(m->getGridValue(1, 3), 0.0f);
    controller->getMuteButton().setToggleState(false, juce::dontSendNotification);
    controller->buttonClicked(&controller->getMuteButton());
    // The planted values come back after unmuting, so muting hides them when they are read and
    // does not erase them.
    EXPECT_EQ(m->getOutputValue(1), 0.5f);
    EXPECT_EQ(m->getGridValue(1, 3), 0.25f);

    juce::XmlElement saved("mod_0");
    controller->setModulatorType(17, nullptr);
    // Here the flag is set on the modulator without touching the button, and it must still be
    // saved as 1, one of the texts that a restore reads as true.
    controller->getModulator()->setDisabled(true);
    controller->writeToXml(saved);
    EXPECT_EQ(saved.getIntAttribute("disabled"), 1);
}

TEST_F(ModulationControllerTest, TheRowOwnedTypesOfferNoTypesPresetsCopiesOrRemoval)
{
    const juce::StringArray always{"Reset to Defaults", "Randomize Preset", "Lock Modulator",
                                   "Unlock Modulator"};
    for (int type : {21, 22, 23})
    {
        SCOPED_TRACE(type);
        auto controller = make(10);
        controller->setModulatorType(type, nullptr);
        controller->buildMenu();
        // Compares the whole list, so an extra item, a missing one or a changed order fails for
        // the row's own types. For an ordinary type only the presence of the listed items is
        // checked below.
        EXPECT_EQ(itemTexts(controller->getMenu()), always);
        EXPECT_FALSE(controller->getPreviousButton().isVisible());
        EXPECT_FALSE(controller->getNextButton().isVisible());
    }
    auto controller = make(10);
    controller->buildMenu();
    const auto texts = itemTexts(controller->getMenu());
    for (const char* item :
         {"Analyzers", "LFOs", "Sequencers", "Save Preset", "Save Preset As...", "Load Preset",
          "Delete Preset", "Duplicate Modulator", "Remove Modulator", "Factory Presets", "User Presets"})
        EXPECT_TRUE(texts.contains(item)) << item;
    EXPECT_TRUE(controller->getPreviousButton().isVisible());

    // The LFO entries sit one level down, so the submenu has to be found by its title first. The
    // texts are copied out and outlive the iterator.
    juce::StringArray lfos;
    for (juce::PopupMenu::MenuItemIterator it(controller->getMenu()); it.next();)
        if (it.getItem().text == "LFOs")
            lfos = itemTexts(*it.getItem().subMenu);
    // The entries are in alphabetical order, not in type order, which would put Sine (10) before
    // Saw/Tri (11).
    EXPECT_EQ(lfos, juce::StringArray({"Saw/Tri LFO", "Sine LFO", "Square LFO"}));
}

TEST_F(ModulationControllerTest, MenuResultsOutsideTheirRangesDoNothing)
{
    auto controller = make(12);
    auto* m = controller->getModulator();
    m->amplitudeSlider->getParameter()->setValue(0.3f);
    // Zero is what a JUCE menu returns when it is dismissed without a choice. The others lie
    // outside the used ranges on either side, out to the limits of int, and none may swap the
    // modulator or move its amplitude.
    for (int r : {0, -11, -100, std::numeric_limits<int>::min(), 9999, std::numeric_limits<int>::max()})
    {
        controller->handleMenuResult(r);
        EXPECT_EQ(controller->getModulator(), m) << r;
        EXPECT_FLOAT_EQ(m->amplitudeSlider->getParameter()->getValue(), 0.3f) << r;
    }
    controller->handleMenuResult(ModulationController::resetId);
    // The reset takes the amplitude from the 0.3 set above to its default of 0.625 and leaves the
    // same modulator in place, so m is still good for the lock checks.
    EXPECT_FLOAT_EQ(m->amplitudeSlider->getParameter()->getValue(), 0.625f);
    controller->handleMenuResult(ModulationController::lockId);
    EXPECT_TRUE(m->amplitudeSlider->getParameter()->locked);
    controller->handleMenuResult(ModulationController::unlockId);
    EXPECT_FALSE(m->amplitudeSlider->getParameter()->locked);
    // A small positive result is a type number: 16 is Looping Random, as in the factory table. The
    // modulator is replaced here, so m must not be used afterwards.
    controller->handleMenuResult(16);
    EXPECT_EQ(controller->getModulator()->getId(), "loopingrandom");
}

TEST_F(ModulationControllerTest, TheTitleBarLayout)
{
    // A type whose panel is the base's alone.
    auto controller = make(5);
    EXPECT_EQ(controller->getHeight(), 144);
    // The buttons are 14 wide with gaps of 3, starting at 6: 6 + 14 + 3 = 23, then 40, and the
    // title begins at 57. The menu button is placed from the right edge instead, so it follows the
    // panel's width.
    EXPECT_EQ(controller->getMuteButton().getBounds(), juce::Rectangle<int>(6, 8, 14, 14));
    EXPECT_EQ(controller->getPreviousButton().getBounds(), juce::Rectangle<int>(23, 8, 14, 14));
    EXPECT_EQ(controller->getNextButton().getBounds(), juce::Rectangle<int>(40, 8, 14, 14));
    EXPECT_EQ(controller->getMenuButton().getBounds(),
              juce::Rectangle<int>(controller->getWidth() - 6 - 14, 8, 14, 14));
    EXPECT_EQ(controller->getTitleLabel().getX(), 57);
    EXPECT_EQ(controller->getCoverButton().getBounds(), controller->getTitleLabel().getBounds());
    // The modulator takes up the full height, so the title bar controls lie over its top part and
    // its own controls have to leave that strip free.
    EXPECT_EQ(controller->getModulator()->getBounds(), juce::Rectangle<int>(0, 0, 145, 144));
    // The amplitude knob's pin sits under the knob, moved into the controller.
    auto* pin = controller->getModulator()->amplitudeSlider->getPin();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->getParentComponent(), controller.get());
    // Puts the pin's middle 16 above the bottom edge, at 128. The result is cut to a whole number:
    // a pin 15 high would give 144 - 7.5 - 16 = 120.5 and sit at 120.
    EXPECT_EQ(pin->getY(), (int)(144 - pin->getHeight() * 0.5 - 16));
}

TEST_F(ModulationControllerTest, SnapshotInBothSkins)
{
    for (auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        // The scheme has to be in place before the controller is made and coloured, because the
        // checks below compare the picture with this same scheme.
        processor->colourScheme = probes::makeScheme(skin);
        auto controller = make(5);
        controller->applyColours();
        const auto& scheme = processor->colourScheme;
        const auto image = probes::render(*controller, scheme.controlBackground);
        writeGalleryImage(juce::String("modulator_controller_") + probes::skinName(skin), image);

        // The checks set loose bounds on colours within an area and do not compare whole pictures,
        // so small differences in how text is smoothed do not fail them.
        EXPECT_GT(probes::count(image, controller->getTitleLabel().getBounds(), scheme.text, 40), 20)
            << "the title is drawn in the scheme's text colour";
        EXPECT_GT(probes::count(image, controller->getMuteButton().getBounds(), juce::Colours::white, 40), 5)
            << "the icon";
        EXPECT_GT(probes::count(image, controller->getMenuButton().getBounds(), juce::Colours::black, 40), 10)
            << "the menu bars";
        auto* knob = controller->getModulator()->amplitudeSlider.get();
        EXPECT_LT(probes::share(image, knob->getBounds(), scheme.controlBackground, 4), 0.97f)
            << "the amplitude knob is drawn";
        EXPECT_GT(probes::share(image, {100, 40, 40, 40}, scheme.controlBackground, 4), 0.97f)
            << "nothing right of the knob";
    }
}
