/*
 * Tests a modulator panel through a small subclass that adds two knobs and a switch to the base's
 * amplitude knob and mono switch. The state lives in the parameters behind the controls, so the
 * tests of reset, locks and saving set parameters directly, call the panel and read the parameters
 * back. Saving turns the controls into XML, and preset files carry such data to disk and back,
 * with the modulator's type deciding what may be loaded. Other tests cover the output tables, the
 * mono state that spreads to the pins, and the layout and drawing of the expanded and collapsed
 * panel.
 */
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "modulation/EffectMonoPolyButton.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "processor/presets/QMModulationPresetManager.h"
#include "support/DrawingProbes.h"
#include "support/FullDisk.h"
#include "support/Gallery.h"

using namespace modcontrols_test;

namespace
{
// A panel with two knobs and a switch of its own besides the base's.
class TwoKnobModulator : public TestModulator
{
public:
    // The type id ends up in the saved "type" attribute and as the root tag of a preset file, so
    // tests pick another one to act as a different kind of modulator.
    explicit TwoKnobModulator(ModulationManager& m, const juce::String& typeId = "sine")
        : TestModulator(m, nullptr)
    {
        id = typeId;
        // The casts give the braced list a single element type; without them the slider and button
        // pointers would not deduce to one list.
        for (juce::Component* c :
             {(juce::Component*)&rate, (juce::Component*)&depth, (juce::Component*)&gate})
            addAndMakeVisible(c);
    }
    ModulationSlider rate{"FREQ", "", identityMap, identityMap, 0.5f, this, &getManager(), "xml"};
    // The 0.2 is the default that a reset returns to, so tests set other values to make a reset
    // visible.
    ModulationSlider depth{"DEPTH", "", identityMap, identityMap, 0.2f, this, &getManager(), "xml"};
    ModulationButton gate{"GATE", "", 0.0f, 20, 20, this, &getManager(), "xml", false};
};

class ModulatorTest : public ControlsFixture
{
protected:
    // Built anew for each test, so values, locks and the collapsed state do not carry over.
    TwoKnobModulator modulator{row()};
    QMParameter& amp() { return *modulator.amplitudeSlider->getParameter(); }
    QMParameter& depth() { return *modulator.depth.getParameter(); }
    QMParameter& gate() { return *modulator.gate.getParameter(); }
};
} // namespace

TEST_F(ModulatorTest, StartsWithAmplitudeAndMonoPolySwitch)
{
    TestModulator bare(row(), nullptr);
    EXPECT_EQ(bare.getName(), "Modulator");
    EXPECT_EQ(bare.amplitudeSlider->getPosition(), juce::Point<int>(18, 32));
    // The knob is bipolar with zero in the middle: (0.625 - 0.5) / 0.5 = 0.25.
    EXPECT_FLOAT_EQ(bare.amplitudeSlider->getParameter()->getValue(), 0.625f)
        << "a quarter of full amplitude";
    auto* mono = bare.getMonoPolyButton();
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->getPosition(), juce::Point<int>(0, 72));
    EXPECT_TRUE((bool)mono->getProperties()["customSpacing"]);
    EXPECT_EQ(bare.titleBarItems, juce::Array<juce::Component*>({mono}));
    EXPECT_FALSE(bare.isMono());
    EXPECT_EQ(bare.outputValues.size(), 10u);
    EXPECT_EQ(bare.outputNames.size(), 10u);
    EXPECT_EQ(bare.outputHelpTexts.size(), 10u);
    // One row for each of the 16 voices, each holding the 10 outputs.
    ASSERT_EQ(bare.voiceOutputValues.size(), 16u);
    for (const auto& row : bare.voiceOutputValues)
        EXPECT_EQ(row.size(), 10u);
    EXPECT_TRUE(bare.amplitudeSlider->knob->isDoubleClickReturnEnabled());
    // A double click goes to the middle of the knob, which is zero amplitude, and not to the
    // starting value of 0.625.
    EXPECT_DOUBLE_EQ(bare.amplitudeSlider->knob->getDoubleClickReturnValue(), 0.5) << "12 o'clock";
}

TEST_F(ModulatorTest, ValueTablesAnswerZeroOutOfRangeAndWhileDisabled)
{
    // The voice table is indexed by voice first and output second, while the getters take the
    // output first. Indices 9 and 15 are the last valid ones, so the cases can step just past
    // them.
    modulator.outputValues[9] = 0.7f;
    modulator.voiceOutputValues[15][9] = -0.4f;
    modulator.voiceOutputValues[0][0] = 0.3f;
    struct Case
    {
        int output, voice;
        float grid, mono;
    };
    // The mono column depends on the output alone: {0, 16} has a bad voice, yet its mono value is
    // a valid read of output 0, which holds 0.
    const Case cases[] = {{9, 15, -0.4f, 0.7f},   {0, 0, 0.3f, 0.0f},  {10, 0, 0.0f, 0.0f},
                          {-1, 0, 0.0f, 0.0f},    {0, 16, 0.0f, 0.0f}, {0, -1, 0.0f, 0.0f},
                          {999, 999, 0.0f, 0.0f}, {31, 3, 0.0f, 0.0f}};
    // The tables are not written again between the passes, so zeros in the second pass come from
    // the disabled state and not from lost values.
    for (bool disabled : {false, true})
    {
        modulator.setDisabled(disabled);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.output) + "/" + juce::String(c.voice) +
                         (disabled ? " disabled" : ""));
            EXPECT_EQ(modulator.getGridValue(c.output, c.voice), disabled ? 0.0f : c.grid);
            EXPECT_EQ(modulator.getOutputValue(c.output), disabled ? 0.0f : c.mono);
        }
    }
    EXPECT_EQ(modulator.getOutputName(-1), "");
    EXPECT_EQ(modulator.getOutputHelpText(10), "");
}

TEST_F(ModulatorTest, ResetRandomiseAndLocksWalkEveryControl)
{
    amp().setValue(0.9f);
    depth().setValue(0.9f);
    gate().setValue(1.0f);
    // Only this one is locked, so the same reset has to skip it and still change the amplitude and
    // the gate.
    depth().locked = true;

    modulator.restoreUnlockedDefaults();
    EXPECT_FLOAT_EQ(amp().getValue(), 0.625f);
    EXPECT_FLOAT_EQ(depth().getValue(), 0.9f) << "a locked control keeps its value";
    EXPECT_FLOAT_EQ(gate().getValue(), 0.0f);

    // Random steps differ from run to run; eight rounds give a skipped lock check more chances to
    // show.
    for (int i = 0; i < 8; ++i)
        modulator.randomize();
    EXPECT_FLOAT_EQ(depth().getValue(), 0.9f) << "randomise skips locked controls";
    // The gate may land on either side, so the test compares the button with its parameter instead
    // of expecting a fixed state.
    EXPECT_EQ(modulator.gate.button->getToggleState(), gate().getValue() != 0.0f);
    // This is a static value shared by all parameters, so a change left behind by randomising one
    // panel would alter later random steps elsewhere.
    EXPECT_FLOAT_EQ(QMParameter::randomizationDepth, 0.1f) << "the shared depth is restored";

    // The lock on depth is still set here, which is what separates this reset from
    // restoreUnlockedDefaults above.
    modulator.resetToDefaults();
    EXPECT_FLOAT_EQ(depth().getValue(), 0.2f) << "the plain reset ignores locks";
    EXPECT_FLOAT_EQ(amp().getValue(), 0.625f);

    modulator.setAllLocked(true);
    for (auto* s : modulator.sliders)
        EXPECT_TRUE(s->getParameter()->locked);
    for (auto* b : modulator.buttons)
        EXPECT_TRUE(b->getParameter()->locked);
    modulator.setAllLocked(false);
    for (auto* s : modulator.sliders)
        EXPECT_FALSE(s->getParameter()->locked);
    for (auto* b : modulator.buttons)
        EXPECT_FALSE(b->getParameter()->locked);
}

TEST_F(ModulatorTest, RandomiseMovesUnlockedControls)
{
    int moved = 0;
    for (int i = 0; i < 16; ++i)
    {
        const float before = depth().getValue();
        modulator.randomize();
        moved += depth().getValue() != before ? 1 : 0;
    }
    // One draw may happen to land on the old value, so more than half of the 16 rounds must move
    // rather than all of them.
    EXPECT_GT(moved, 8);
}

TEST_F(ModulatorTest, MonoSwitchReachesPinsAndCanBeRemoved)
{
    modulator.setMono(true);
    EXPECT_TRUE(modulator.isMono());
    EXPECT_TRUE(modulator.depth.getPin()->isMono());
    EXPECT_TRUE(modulator.amplitudeSlider->getPin()->isMono());
    // The toggle is changed silently and the listener is then called by hand, so the click path
    // runs exactly once and at once.
    modulator.getMonoPolyButton()->button->setToggleState(false, juce::dontSendNotification);
    modulator.buttonClicked(modulator.getMonoPolyButton()->button.get());
    EXPECT_FALSE(modulator.isMono());
    EXPECT_FALSE(modulator.depth.getPin()->isMono());

    // Kept as an address to look for in the lists once the switch has been removed.
    auto* mono = modulator.getMonoPolyButton();
    modulator.removeMonoPolyButton();
    EXPECT_EQ(modulator.getMonoPolyButton(), nullptr);
    // Mono was off just before the removal, so this shows that removing the switch itself forces
    // mono on and passes it to the pins.
    EXPECT_TRUE(modulator.isMono());
    EXPECT_TRUE(modulator.depth.getPin()->isMono());
    EXPECT_FALSE(modulator.buttons.contains((ModulationButton*)mono));
    EXPECT_FALSE(modulator.layoutControls.contains((juce::Component*)mono));
    EXPECT_TRUE(modulator.titleBarItems.isEmpty());
    modulator.setMono(false);
    EXPECT_TRUE(modulator.isMono()) << "without a switch the modulator stays mono";
    // A second removal, with no switch left, has to be harmless.
    modulator.removeMonoPolyButton();
}

TEST_F(ModulatorTest, PanelCollapsesAndExpandsToStableWidths)
{
    modulator.setSize(100, 144);
    modulator.setMinimised(false, false);
    // Kept as the reference for the round trips below.
    const int expanded = modulator.getWidth();
    // AMP, DEPTH, RATE and GATE side by side; the switch keeps its place.
    EXPECT_EQ(expanded, juce::jmax(145, 3 * ModulationSlider::expandedWidth + 20));
    EXPECT_EQ(modulator.amplitudeSlider->getX(), 0);
    EXPECT_EQ(modulator.rate.getX(), ModulationSlider::expandedWidth);
    EXPECT_EQ(modulator.getMonoPolyButton()->getPosition(), juce::Point<int>(0, 72));

    modulator.setMinimised(true, false);
    const int collapsed = modulator.getWidth();
    // Collapsed, the row starts 3 px in and ends with 7 px of space; expanded, it starts at 0. The
    // gate adds no width when collapsed, where it adds 20 px when expanded.
    EXPECT_EQ(modulator.amplitudeSlider->getX(), 3);
    EXPECT_EQ(collapsed, 3 + 3 * ModulationSlider::collapsedWidth + 7)
        << "a plain switch hides while collapsed";
    EXPECT_EQ(modulator.getHeight(), 144);

    // Repeated round trips would show a drift if a new width were worked out from the previous
    // one.
    for (int i = 0; i < 2; ++i)
    {
        modulator.setMinimised(false, false);
        EXPECT_EQ(modulator.getWidth(), expanded);
        modulator.setMinimised(true, false);
        EXPECT_EQ(modulator.getWidth(), collapsed);
    }

    TestModulator bare(row(), nullptr);
    // With a single knob the controls alone do not set the width, so the lower limit applies.
    bare.setMinimised(false, false);
    EXPECT_EQ(bare.getWidth(), 145) << "never narrower than 145 px expanded";
}

TEST_F(ModulatorTest, SavesItsControlsAndReadsThemBack)
{
    depth().setValue(0.75f);
    depth().locked = true;
    modulator.setDisabled(true);
    // The caller picks the tag name; writeToXml fills in only attributes and children.
    juce::XmlElement saved("mod_0");
    modulator.writeToXml(saved);

    EXPECT_EQ(saved.getStringAttribute("type"), "sine");
    EXPECT_EQ(saved.getIntAttribute("disabled"), 1);
    auto* sliders = saved.getChildByName("sliders");
    ASSERT_NE(sliders, nullptr);
    // The three are the base's AMP plus FREQ and DEPTH; the member called rate is saved under its
    // control name, FREQ.
    EXPECT_EQ(sliders->getNumChildElements(), 3);
    auto* d = sliders->getChildByAttribute("name", "DEPTH");
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->getDoubleAttribute("value"), 0.75);
    EXPECT_EQ(d->getIntAttribute("locked"), 1);
    // The attribute is written just for locked controls, so its absence means unlocked.
    EXPECT_FALSE(sliders->getChildByAttribute("name", "AMP")->hasAttribute("locked"));
    EXPECT_TRUE(sliders->getChildByAttribute("name", "AMP")->hasAttribute("scaledValue"));
    auto* buttons = saved.getChildByName("buttons");
    ASSERT_NE(buttons, nullptr);
    // M is the mono switch, saved along with the panel's own buttons.
    EXPECT_NE(buttons->getChildByAttribute("name", "M"), nullptr);
    EXPECT_NE(buttons->getChildByAttribute("name", "GATE"), nullptr);
    // The list element is written even when the panel has no combo boxes.
    ASSERT_NE(saved.getChildByName("combos"), nullptr);
    EXPECT_EQ(saved.getChildByName("combos")->getNumChildElements(), 0);

    modulator.setDisabled(false);
    juce::XmlElement enabled("mod_0");
    modulator.writeToXml(enabled);
    EXPECT_FALSE(enabled.hasAttribute("disabled"));

    // A new panel starts with depth at 0.2 and unlocked, so 0.75 and the lock can come only from
    // the XML.
    TwoKnobModulator other(row());
    other.readFromXml(saved);
    EXPECT_FLOAT_EQ(other.depth.getParameter()->getValue(), 0.75f);
    EXPECT_TRUE(other.depth.getParameter()->locked);
}

TEST_F(ModulatorTest, BadEntriesLeaveControlsAlone)
{
    depth().setValue(0.4f);
    amp().setValue(0.3f);
    juce::XmlElement element("mod_0");
    element.setAttribute("type", "sine");
    auto* sliders = element.createNewChildElement("sliders");
    // One value is not a number at all and the other spells NaN; both must leave the parameter at
    // what it was before.
    for (const auto& [name, value] : {std::pair{"DEPTH", "banana"}, std::pair{"AMP", "nan"}})
    {
        auto* e = sliders->createNewChildElement("slider");
        e->setAttribute("name", name);
        e->setAttribute("value", value);
    }
    // A button entry without a value must not switch mono on.
    element.createNewChildElement("buttons")->createNewChildElement("button")->setAttribute("name", "M");
    modulator.readFromXml(element);
    EXPECT_FLOAT_EQ(depth().getValue(), 0.4f);
    EXPECT_FLOAT_EQ(amp().getValue(), 0.3f);
    EXPECT_FALSE(modulator.isMono());

    juce::XmlElement empty("nothing");
    modulator.readFromXml(empty);
    EXPECT_FLOAT_EQ(depth().getValue(), 0.4f);
}

// The rate is dropped when the type changes and either side is a sequencer ("step" or "gateSeq"),
// but it is kept between plain types and within one type.
TEST_F(ModulatorTest, ASequencerRateNeverCrossesTypes)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool carried;
    };
    const Case cases[] = {
        {"step", "sine", false}, {"sine", "gateSeq", false}, {"sine", "saw", true}, {"step", "step", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " to " + c.to);
        TwoKnobModulator source(row(), c.from);
        source.rate.getParameter()->setValue(0.9f);
        source.amplitudeSlider->getParameter()->setValue(0.8f);
        juce::XmlElement element("newModulator");
        source.writeToXml(element);
        TwoKnobModulator target(row(), c.to);
        // Source and target differ, 0.9 against 0.1, so the result tells whether the rate was
        // carried. The amplitude arrives in each case, which shows that the rest of the element
        // was read.
        target.rate.getParameter()->setValue(0.1f);
        target.readFromXml(element);
        EXPECT_FLOAT_EQ(target.rate.getParameter()->getValue(), c.carried ? 0.9f : 0.1f);
        EXPECT_FLOAT_EQ(target.amplitudeSlider->getParameter()->getValue(), 0.8f);
    }
}

TEST_F(ModulatorTest, PresetFilesOfAnotherTypeLoadNothing)
{
    const auto folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("zezi-modulator-presets");
    folder.createDirectory();
    depth().setValue(0.66f);
    const auto file = folder.getChildFile("Wobble.qmmp");
    ASSERT_TRUE(modulator.savePresetFile(file));
    auto root = juce::XmlDocument::parse(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "sine");

    // Saved over on a disk with room for part of it: the preset stays as it was, and the save says why.
    const auto kept = file.loadFileAsString();
    // No room at all fails at the start, while 64 bytes let a write begin and then run out.
    for (const long long freeBytes : {0LL, 64LL})
    {
        const zezi::files::FullDisk full(folder, freeBytes);
        // Differs from the saved 0.66, so a write that got through would change the file's text.
        depth().setValue(0.3f);
        EXPECT_EQ(modulator.savePresetFile(file).getErrorMessage(), "No space left on device") << freeBytes;
        EXPECT_EQ(file.loadFileAsString(), kept) << freeBytes;
        // A single file means that the failed save left no partial or temporary file beside the
        // preset.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*"), 1) << freeBytes;
    }

    depth().setValue(0.1f);
    EXPECT_TRUE(modulator.loadPresetFile(file));
    EXPECT_FLOAT_EQ(depth().getValue(), 0.66f);
    EXPECT_EQ(modulator.getPresetManager().getCurrentName(), "Wobble");

    TwoKnobModulator saw(row(), "saw");
    const auto sawFile = folder.getChildFile("Saw.qmmp");
    ASSERT_TRUE(saw.savePresetFile(sawFile));
    const auto junk = folder.getChildFile("Junk.qmmp");
    junk.replaceWithText("not xml at all <");
    // Three ways to fail: a valid preset of another type, a file that is not XML and a file that
    // does not exist. Each must leave the value alone and show the error as the preset name.
    for (const auto& f : {sawFile, junk, folder.getChildFile("Missing.qmmp")})
    {
        depth().setValue(0.2f);
        EXPECT_FALSE(modulator.loadPresetFile(f));
        EXPECT_FLOAT_EQ(depth().getValue(), 0.2f);
        EXPECT_EQ(modulator.getPresetManager().getCurrentName(), "Error Loading Preset");
    }
    EXPECT_FALSE(modulator.savePresetFile(folder.getChildFile("no/such\0dir/x.qmmp")));
    folder.deleteRecursively();
}

TEST_F(ModulatorTest, PanelTreeExpandedAndCollapsedInBothSkins)
{
    for (auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        // The scheme is put in place before the panel is built, and applyColours then passes it on
        // to the controls.
        processor->colourScheme = probes::makeScheme(skin);
        TwoKnobModulator panel(row());
        panel.setSize(100, 144);
        panel.applyColours();
        for (bool collapsed : {false, true})
        {
            SCOPED_TRACE(juce::String(probes::skinName(skin)) + (collapsed ? " collapsed" : " expanded"));
            panel.setMinimised(collapsed, false);
            EXPECT_EQ(panel.depth.knob->isVisible(), true);
            // The full name and the short one take turns, so exactly one of them is visible in
            // either state.
            EXPECT_EQ(panel.depth.nameLabel.isVisible(), !collapsed);
            EXPECT_EQ(panel.depth.shortLabel.isVisible(), collapsed);
            EXPECT_TRUE(panel.getMonoPolyButton()->isVisible());
            const auto image = probes::render(panel, processor->colourScheme.controlBackground);
            writeGalleryImage(juce::String("modulator_panel_") + probes::skinName(skin) +
                                  (collapsed ? "_collapsed" : "_expanded"),
                              image);
            const auto knobArea = panel.depth.getBounds();
            // At least a twentieth of the knob's area must differ from the background by more than
            // the tolerance of 4; an undrawn knob would leave it plain.
            EXPECT_LT(probes::share(image, knobArea, processor->colourScheme.controlBackground, 4), 0.95f)
                << "the knob is drawn";
            EXPECT_GT(probes::share(image, {0, 110, panel.getWidth(), 30},
                                    processor->colourScheme.controlBackground, 4),
                      0.95f)
                << "nothing below the controls";
        }
    }
}

TEST_F(ModulatorTest, BadSizesDoNotCrash)
{
    for (int size : {0, 1, 10000})
    {
        modulator.setSize(size, size);
        modulator.setMinimised(true, true);
        modulator.setMinimised(false, true);
        // The layout works out its own width, so even a panel set to 0 px ends up at 145 or more
        // once expanded.
        EXPECT_GE(modulator.getWidth(), 145);
        modulator.refreshControls();
    }
}
