/*
 * Drives the options panel and the randomisation panel of a ZeziAudioProcessor without a mouse.
 * Switches are set by hand, some clicks are handed straight to buttonClicked, and the outcome is
 * read from the processor's options, the options file on disk, the parameters and snapshots. Both
 * fixtures build a new processor for each test and borrow the panel from it, so the panel pointer
 * is good only as long as that processor. The options file and the static settings of QMParameter
 * outlive a processor, which is why tests that change them put the old values back before they
 * end.
 */
#include "editor/QMOptionsMenu.h"
#include "editor/QMPluginEditorWindow.h"
#include "editor/QMRandomizationMenu.h"

#include "gui/controls/QMOptionButton.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/options/QMOption.h"
#include "processor/options/QMOptionsStore.h"
#include "processor/parameters/QMParameter.h"
#include "plugin/processor/presets/PresetTestSupport.h"
#include "support/FullDisk.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"

#include <gtest/gtest.h>

namespace
{
class QMOptionsPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        panel = processor->optionsMenu.get();
    }

    // Searches by the option's key, not by the button's text. An unknown key gives null, so
    // callers assert on the result before they use it.
    QMOptionButton* buttonFor(const juce::String& key)
    {
        for (const auto& b : panel->getOptionButtons())
            if (b->option->getKey() == key)
                return b.get();
        return nullptr;
    }

    std::unique_ptr<ZeziAudioProcessor> processor;
    // Borrowed from the processor's own pointer: it dangles as soon as the processor is reset.
    QMOptionsMenu* panel = nullptr;
};

TEST_F(QMOptionsPanel, LaysOutTheFourOptionsIn200By356)
{
    // The height of 100 is wrong on purpose: layoutPanel has to replace it with the 356 its
    // content needs, while the width of 200 stays.
    panel->setSize(200, 100);
    panel->layoutPanel();
    EXPECT_EQ(panel->getBounds().getWidth(), 200);
    EXPECT_EQ(panel->getHeight(), 356);
    EXPECT_EQ(panel->getResetSizeButton().getY(), 8);
    EXPECT_EQ(panel->getSaveSizeButton().getY(), 36);
    EXPECT_EQ(panel->getGlobalHeading().getY(), 70);
    EXPECT_EQ(panel->getInstanceHeading().getY(), 208);
    EXPECT_TRUE(panel->getInstanceHeading().isVisible());
    juce::StringArray titles;
    juce::Array<int> ys;
    for (const auto& b : panel->getOptionButtons())
    {
        titles.add(b->getButtonText());
        ys.add(b->getY());
    }
    EXPECT_EQ(titles, juce::StringArray({"Use Dark Skin", "Enable Tooltips", "True DUZOR Bypass",
                                         "Enable MTS-ESP Tuning"}));
    // Buttons within a group stand 28 apart: 140 and 168 below the global heading at 70, 274 and
    // 302 below the instance heading at 208.
    EXPECT_EQ(ys, juce::Array<int>({140, 168, 274, 302}));
    // The size buttons always show as on.
    EXPECT_TRUE(panel->getResetSizeButton().getToggleState());
    // The handler is called directly and no editor is open, so this checks only that the click
    // leaves the button showing as on.
    panel->buttonClicked(&panel->getResetSizeButton());
    EXPECT_TRUE(panel->getResetSizeButton().getToggleState());

    // Drawn in the scheme's background, with its text.
    panel->applyColourScheme();
    const auto image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
    writeGalleryImage("options_panel", image);
    // This strip, x 194 up to 199, runs down the right edge of the 200 wide panel, where hardly
    // anything but background may be drawn.
    EXPECT_GT(probes::share(image, {194, 10, 5, 330}, processor->colourScheme.controlBackground, 8), 0.9f);
    // The area covers y 70 to 130. It starts at the global heading and ends above the first option
    // button at 140, so the text found is not a button's.
    EXPECT_GT(probes::count(image, {8, 70, 184, 60}, processor->colourScheme.text, 80), 30);
}

TEST_F(QMOptionsPanel, OptionClicksAreSavedToTheOptionsFile)
{
    auto* tooltips = buttonFor("EnableTooltips");
    ASSERT_NE(tooltips, nullptr);
    // The starting state comes from the options file and can be either, so all expectations are
    // written relative to it: if it was on, the click must store 0, otherwise 1.
    const bool was = tooltips->getToggleState();
    // buttonClicked does not flip the button, so the new state is set first. It is set silently,
    // so that the handler runs just once, through the call below.
    tooltips->setToggleState(!was, juce::dontSendNotification);
    panel->buttonClicked(tooltips);
    EXPECT_EQ(processor->findOption("EnableTooltips")->getValue(), was ? 0.0f : 1.0f);
    auto* file = processor->optionsStore->getOptionsFile();
    ASSERT_NE(file, nullptr);
    file->saveIfNeeded();
    // A second PropertiesFile reads from the disk, so the value must have left memory, hence
    // saveIfNeeded before it. The fallback of -1 matches neither 0 nor 1, so a missing key fails
    // too.
    juce::PropertiesFile reread(file->getFile(), processor->optionsStore->getFileOptions());
    EXPECT_EQ(reread.getDoubleValue("EnableTooltips", -1.0), was ? 0.0 : 1.0);
    // A refresh takes the stored value back into the button.
    tooltips->setToggleState(was, juce::dontSendNotification);
    panel->refreshValues();
    EXPECT_EQ(tooltips->getToggleState(), !was);
    // Put back for other tests.
    tooltips->setToggleState(was, juce::dontSendNotification);
    panel->buttonClicked(tooltips);
}

TEST_F(QMOptionsPanel, SizeButtonsResetTheWindowAndStoreTheDefault)
{
    // Without an editor window the reset does nothing.
    panel->buttonClicked(&panel->getResetSizeButton());
    std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditorIfNeeded());
    ASSERT_NE(window, nullptr);
    window->setSize(1300, 800);
    panel->buttonClicked(&panel->getSaveSizeButton());
    EXPECT_EQ(processor->defaultWindowWidth, 1300);
    EXPECT_EQ(processor->defaultWindowHeight, 800);
    EXPECT_EQ(processor->findOption("DefaultWidth")->getValue(), 1300.0f);
    panel->buttonClicked(&panel->getResetSizeButton());
    // The reset goes to the design size of 1052 by 710, not to the default of 1300 by 800 saved
    // just before.
    EXPECT_EQ(window->getWidth(), 1052);
    EXPECT_EQ(window->getHeight(), 710);
    EXPECT_EQ(processor->storedWindowWidth, 1052);
    // JUCE expects the processor to be told before an active editor is destroyed, so this call has
    // to precede the reset of the window.
    processor->editorBeingDeleted(window.get());
    window.reset();
    processor->defaultWindowWidth = processor->defaultWindowHeight = 0;
    processor->findOption("DefaultWidth")->setValue(0.0f);
    processor->findOption("DefaultHeight")->setValue(0.0f);
    // The click on "Save Size as Default" reached the options, so the zeros are saved as well and
    // not just set in memory.
    processor->saveOption(processor->findOption("DefaultWidth"));
    processor->saveOption(processor->findOption("DefaultHeight"));
}

// On a full disk each click still applies its option, and the instance's alert tells once that it could
// not be saved, and why: not again for each further click, nor for "Save Size as Default".
TEST_F(QMOptionsPanel, ClicksThatCannotBeSavedAreToldOnceInTheInstancesAlert)
{
    auto* file = processor->optionsStore->getOptionsFile();
    ASSERT_NE(file, nullptr);
    // Saving first makes sure that the file exists and holds the current options, so the text kept
    // in "before" is a full state to compare with and return to.
    ASSERT_TRUE(file->save());
    const auto path = file->getFile();
    const auto before = path.loadFileAsString();
    // Put back for other tests whatever happens: the changes waiting are saved when the instance goes.
    const juce::ScopeGuard putBack{[&]
                                   {
                                       // The order matters: if the text were restored first, the
                                       // processor's late save would write the test's changes over
                                       // it. The guard also runs when an ASSERT leaves the test
                                       // early.
                                       processor.reset();
                                       path.replaceWithText(before);
                                   }};
    auto dialogs = std::make_unique<FakePresetDialogs>();
    // The preset manager takes ownership, so the raw pointer is taken before the move. It may be
    // read only while the processor lives, which the guard ends after the last expectation.
    auto* shown = dialogs.get();
    processor->presetManager->setDialogs(std::move(dialogs));
    auto* dark = buttonFor("DarkMode");
    auto* tooltips = buttonFor("EnableTooltips");
    ASSERT_TRUE(dark != nullptr && tooltips != nullptr);
    {
        // No room at all, and only inside this block: the disk must take writes again before the
        // guard puts the file back.
        const zezi::files::FullDisk full(path.getParentDirectory(), 0);
        for (auto* button : {dark, tooltips})
        {
            button->setToggleState(!button->getToggleState(), juce::dontSendNotification);
            panel->buttonClicked(button);
        }
        panel->buttonClicked(&panel->getSaveSizeButton());
    }
    EXPECT_EQ(path.loadFileAsString(), before);
    EXPECT_EQ(processor->findOption("DarkMode")->getValue(), dark->getToggleState() ? 1.0f : 0.0f);
    // Three clicks failed to save, two options and the size, yet one alert is expected. It names
    // the dark skin because that button was clicked first.
    ASSERT_EQ(shown->errors.size(), 1u);
    EXPECT_EQ(shown->errors[0].title, "Option Not Saved");
    EXPECT_TRUE(shown->errors[0].message.startsWith("'Use Dark Skin' could not be saved"))
        << shown->errors[0].message;
    // This is the system's own text for ENOSPC, so the cause has to be carried from the failed
    // write up into the alert.
    EXPECT_TRUE(shown->errors[0].message.contains("No space left on device")) << shown->errors[0].message;
}

class QMRandomizationPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        panel = processor->randomizationMenu.get();
    }
    std::unique_ptr<ZeziAudioProcessor> processor;
    QMRandomizationMenu* panel = nullptr;
};

TEST_F(QMRandomizationPanel, StartsAllOnAtTenPercentIn200By266)
{
    // No size is set beforehand: layoutPanel must give the panel both its width and its height.
    panel->layoutPanel();
    EXPECT_EQ(panel->getWidth(), 200);
    EXPECT_EQ(panel->getHeight(), 266);
    EXPECT_TRUE(panel->isMainControlsEnabled());
    EXPECT_TRUE(panel->isEffectRowEnabled(0));
    EXPECT_TRUE(panel->isModulationRowEnabled());
    EXPECT_TRUE(panel->isDriftPreventionEnabled());
    EXPECT_FLOAT_EQ(panel->getDepth(), 0.1f);
    EXPECT_EQ(panel->getMainControlsSwitch().getY(), 78);
    EXPECT_EQ(panel->getEffectRowSwitch(0)->getY(), 106);
    EXPECT_EQ(panel->getModulationRowSwitch().getY(), 134);
    EXPECT_EQ(panel->getEffectRowSwitch(0)->getButtonText(), "Effect Row");
    EXPECT_EQ(panel->getModulationRowSwitch().getButtonText(), "Modulation Row");
    // One step of 28 below the modulation row at 134 gives 162. The further 56 leaves two more
    // steps before the drift switch, at 218.
    EXPECT_EQ(panel->getDriftPreventionSwitch().getY(), 162 + 56);
    // Indices without a switch answer false.
    for (const int bad : {-1, 1, 1000})
        EXPECT_FALSE(panel->isEffectRowEnabled(bad));
    EXPECT_EQ(panel->getEffectRowSwitch(3), nullptr);

    panel->applyColourScheme();
    const auto image = panel->createComponentSnapshot(panel->getLocalBounds(), true, 1.0f);
    writeGalleryImage("randomisation_panel", image);
    EXPECT_GT(probes::share(image, {2, 240, 190, 20}, processor->colourScheme.controlBackground, 8), 0.9f);
}

TEST_F(QMRandomizationPanel, DepthFollowsTheBarAndReturnsToTenPercent)
{
    auto& depth = panel->getDepthControl();
    // The synchronous notification runs the listeners before setValue returns, so the depth can be
    // read on the next line without a message loop.
    depth.setValue(0.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(panel->getDepth(), 0.4f);
    EXPECT_FLOAT_EQ(depth.getParameter()->getValue(), 0.4f);
    EXPECT_TRUE(depth.isDoubleClickReturnEnabled());
    EXPECT_NEAR(depth.getDoubleClickReturnValue(), 0.1, 1.0e-6);
    EXPECT_TRUE(depth.getTooltip().startsWith("Randomization Depth."));
}

TEST_F(QMRandomizationPanel, SwitchedOffMainControlsLeaveTheParametersAlone)
{
    // The randomisation writes the parameters' shared settings; other tests expect them as they were.
    const float sharedDepth = QMParameter::randomizationDepth;
    const bool sharedDrift = QMParameter::driftPrevention;
    std::vector<float> before;
    for (auto* p : processor->parameters)
        before.push_back(p->getValue());
    // The switches are set silently, so randomizeParameters has to go by their state at the moment
    // it runs.
    panel->getMainControlsSwitch().setToggleState(false, juce::dontSendNotification);
    panel->getDriftPreventionSwitch().setToggleState(true, juce::dontSendNotification);
    // The row's Macro and Master ADSR knobs stand on processor parameters: the row's switch covers them.
    const bool rowSwitch = panel->getModulationRowSwitch().getToggleState();
    panel->getModulationRowSwitch().setToggleState(false, juce::dontSendNotification);
    processor->randomizeParameters();
    panel->getModulationRowSwitch().setToggleState(rowSwitch, juce::dontSendNotification);
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += processor->parameters[i]->getValue() != before[i] ? 1 : 0;
    // Only the synthesizer's own extra randomisation (tunings, filter mode) moves anything.
    EXPECT_LE(changed, 6);
    // The counterpart: with the main controls on, the same call must move many parameters, or the
    // low count above would prove nothing.
    panel->getMainControlsSwitch().setToggleState(true, juce::dontSendNotification);
    processor->randomizeParameters();
    int changedNow = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changedNow += processor->parameters[i]->getValue() != before[i] ? 1 : 0;
    // The comparison is still with the values from before the first run. That run may account for
    // at most 6 changes, so more than 20 can only come from the second.
    EXPECT_GT(changedNow, 20);
    // A failed EXPECT does not leave the test, so these lines are reached even when a count above
    // is wrong.
    QMParameter::randomizationDepth = sharedDepth;
    QMParameter::driftPrevention = sharedDrift;
}
} // namespace
