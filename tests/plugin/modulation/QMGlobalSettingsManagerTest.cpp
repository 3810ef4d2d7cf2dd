/*
 * Checks the settings strip of the modulation row: where its controls sit, how choices in them
 * reach the processor, how the tuning menu is built from folders, and whether its texts stay
 * readable once drawn. Each test gets its own processor and a reference to the strip reached
 * through it. Controls are driven with synchronous notifications, so their effect can be checked
 * on the next line, and menu and timer handlers are called directly. Tuning tests write small
 * files into a scratch folder and flatten the resulting menu into lines. Text tests render a
 * component and measure the columns it inked.
 */
#include "plugin/processor/SineVoiceProcessor.h"
#include "editor/QMPresetBrowser.h"
#include "editor/ZeziAudioProcessorEditor.h"

#include "modulation/QMGlobalSettingsManager.h"
#include "processor/parameters/QMParameterBoolean.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "synth/QMTuningManager.h"
#include "support/FreshFolder.h"
#include "support/ImageRegions.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// The reference points into the processor's own component tree, so it must not be used after the
// processor is gone.
QMGlobalSettingsManager& settingsOf(ZeziAudioProcessor& p)
{
    return p.modulationManager->getGlobalSettings();
}

// A scratch folder tree, removed when the test ends.
struct ScratchFolder
{
    ScratchFolder()
        : root(zezi::files::freshFolder(juce::File::getSpecialLocation(juce::File::tempDirectory),
                                        "zezi-tunings"))
    {
    }
    ~ScratchFolder() { root.deleteRecursively(); }
    // Missing parent folders are created first, so a path such as "factory/sub/c.tun" can be
    // written straight into an empty root. The returned file lets a test go on to its parent
    // folder.
    juce::File write(const juce::String& path, const juce::String& text) const
    {
        auto f = root.getChildFile(path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText(text);
        return f;
    }
    juce::File root;
};

// One menu item, with depth 0 for the top level and one more for each submenu around it.
struct MenuLine
{
    int depth;
    int id;
    juce::String text;
};

// Walks the menu depth first: an item is added before the lines of its submenu, so a folder's
// title comes directly before its contents. The caller's vector is appended to and never cleared.
void collect(const juce::PopupMenu& menu, int depth, std::vector<MenuLine>& lines)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back({depth, item.itemID, item.text});
        if (item.subMenu != nullptr)
            collect(*item.subMenu, depth + 1, lines);
    }
}

std::vector<MenuLine> linesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    collect(menu, 0, lines);
    return lines;
}

// The order of the two members matters: members are initialised as declared, and the reference is
// fetched from the processor, which must therefore exist first.
class QMGlobalSettingsManagerTest : public ::testing::Test
{
protected:
    SineVoiceProcessor p;
    QMGlobalSettingsManager& s = settingsOf(p);
};
} // namespace

TEST_F(QMGlobalSettingsManagerTest, LaysOutTheStripAsTheRowPlacesIt)
{
    auto& row = *p.modulationManager;
    row.setSize(1200, 400);
    EXPECT_EQ(s.getParentComponent(), &row);
    // The strip starts 48 px above the row's bottom, at y 352, and is 24 px high, so 24 px of the
    // row stay free beneath it.
    EXPECT_EQ(s.getBounds(), juce::Rectangle<int>(0, 400 - 48, 1200, 24));

    struct PlaceCase
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    // Bounds are in the strip's coordinates. The last two entries are the sliders' value labels,
    // which are expected to be children of the strip itself and not of their sliders. Some boxes
    // overlap on purpose: the legato caption spans 220 to 260 while its value label starts at 250.
    const PlaceCase places[] = {
        {&s.midiLabel, {16, 0, 48, 20}},
        {&s.midiBox, {44, 0, 80, 20}},
        {&s.voicesLabel, {122, 0, 48, 20}},
        {&s.voicesBox, {162, 0, 60, 20}},
        {&s.legatoLabel, {220, 0, 40, 20}},
        {&s.legatoSlider, {290, 6, 60, 8}},
        {&s.legatoModeButton, {356, 2, 40, 16}},
        {&s.legatoModulatorsButton, {404, 2, 40, 16}},
        {&s.onLabel, {462, 0, 38, 20}},
        {&s.onlineBox, {486, 0, 40, 20}},
        {&s.offLabel, {516, 0, 38, 20}},
        {&s.offlineBox, {540, 0, 40, 20}},
        {&s.transposeLabel, {578, 0, 60, 20}},
        {&s.transposeSlider, {666, 7, 60, 8}},
        {&s.tuningLabel, {754, 0, 60, 20}},
        {&s.tuningNameLabel, {794, 0, 112, 20}},
        {&s.phaseButton, {910, 2, 60, 16}},
        {&s.presetsButton, {1200 - 78, 2, 60, 16}},
        {&s.transposeSlider.label, {626, 1, 40, 20}},
        {&s.legatoSlider.label, {250, 0, 40, 20}},
    };
    for (const auto& c : places)
    {
        SCOPED_TRACE(c.component->getName());
        EXPECT_EQ(c.component->getParentComponent(), &s);
        EXPECT_EQ(c.component->getBounds(), c.bounds);
        EXPECT_TRUE(c.component->isVisible());
    }
    EXPECT_EQ(s.voicesBox.lockIndicator->getParentComponent(), &s);
    // The lock indicator sits 7 px left of the caption at x 122, not of the box at x 162.
    EXPECT_EQ(s.voicesBox.lockIndicator->getX(), 122 - 7);
    EXPECT_EQ(s.transposeSlider.lockIndicator->getY(), 6);
    EXPECT_EQ(s.midiBox.lockIndicator->getY(), 5);
    EXPECT_FALSE(s.legatoModeButton.lockIndicator->isVisible());
    EXPECT_EQ((int)s.voicesBox.getProperties()["fontSize"], 14);

    EXPECT_EQ(s.midiLabel.getText(), "MIDI:");
    EXPECT_EQ(s.tuningNameLabel.getText(), p.tuningManager->getTuningName());
    EXPECT_EQ(s.midiLabel.getTooltip(), "Set MIDI Channel.");
    EXPECT_TRUE(s.presetsButton.getTooltip().startsWith("Show and Hide Preset Browser"));
    EXPECT_TRUE(s.onlineBox.getTooltip().startsWith("This will control the overall quality"));
    EXPECT_EQ(s.legatoModeButton.getButtonText(), "TIME");
    EXPECT_EQ(s.midiBox.getText(), "All Channels");
    EXPECT_EQ(s.voicesBox.getText(), "Poly 4");
    EXPECT_EQ(s.onlineBox.getText(), "1x");
    EXPECT_EQ(s.offlineBox.getText(), "1x");

    // The processor's four parameters reach their controls.
    EXPECT_EQ(s.transposeSlider.getParameter(), p.transposeParameter);
    EXPECT_EQ(s.legatoSlider.getParameter(), p.legatoParameter);
    EXPECT_EQ(s.phaseButton.getParameter(), p.randomUnisonPhaseParameter);
    EXPECT_EQ(s.legatoModulatorsButton.getParameter(), p.legatoModulatorsParameter);

    // Painting must survive an empty strip, a single pixel and an extreme width. Nothing is
    // compared here; the image is kept at least 1 by 1 because a strip of size 0 would otherwise
    // give no surface to draw on.
    for (auto size : {juce::Point<int>(0, 0), juce::Point<int>(1, 1), juce::Point<int>(10000, 24)})
    {
        s.setSize(size.x, size.y);
        juce::Image image(juce::Image::ARGB, juce::jmax(1, size.x), juce::jmax(1, size.y), true);
        juce::Graphics g(image);
        s.paintEntireComponent(g, false);
    }
}

TEST_F(QMGlobalSettingsManagerTest, ChoicesInTheBoxesApplyAtOnce)
{
    struct VoiceCase
    {
        int id;
        int voices;
        bool legato;
    };
    // The order is deliberate: ids 2 and 1 both mean one voice and differ only in legato, and id 1
    // comes last, after legato was on and then off again. Ids count from 1 and the parameter's
    // items from 0, so id 6 must read back as item 5.
    for (const auto& c : {VoiceCase{2, 1, true}, VoiceCase{6, 16, false}, VoiceCase{1, 1, false}})
    {
        SCOPED_TRACE(c.id);
        s.voicesBox.setSelectedId(c.id, juce::sendNotificationSync);
        EXPECT_EQ(p.instrument->getNumVoices(), c.voices);
        EXPECT_EQ(p.instrument->legatoMode.load(), c.legato);
        EXPECT_EQ(s.getVoicesParameter().getItemIndexForValue(s.getVoicesParameter().getValue()), c.id - 1);
    }

    s.midiBox.setSelectedId(5, juce::sendNotificationSync);
    EXPECT_TRUE(p.instrument->isLegacyModeEnabled());
    // The range excludes its end, so 3 to 4 holds one channel. Id 5 giving channel 3 shows that
    // ids and channel numbers are offset by two.
    EXPECT_EQ(p.instrument->getLegacyModeChannelRange(), juce::Range<int>(3, 4)) << "channel 3 alone";

    // The two boxes run in opposite directions, so a choice that landed in the wrong setting would
    // show. Each id doubles the factor: at id 3 online is 1 << 2 = 4, while offline gets id 2 and
    // so 1 << 1 = 2.
    for (int id = 1; id <= 4; ++id)
    {
        s.onlineBox.setSelectedId(id, juce::sendNotificationSync);
        s.offlineBox.setSelectedId(5 - id, juce::sendNotificationSync);
        EXPECT_EQ(p.onlineOversampling.load(), 1 << (id - 1));
        EXPECT_EQ(p.offlineOversampling.load(), 1 << (4 - id));
    }
}

TEST_F(QMGlobalSettingsManagerTest, LegatoModeButtonSwitchesBetweenTimeAndRate)
{
    s.legatoModeButton.setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(s.legatoModeButton.getButtonText(), "RATE");
    EXPECT_FLOAT_EQ(s.getLegatoRateParameter().getValue(), 1.0f);
    EXPECT_TRUE(p.instrument->legatoRate);
    s.legatoModeButton.setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(s.legatoModeButton.getButtonText(), "TIME");
    EXPECT_FALSE(p.instrument->legatoRate);

    // A restored mode reaches the button with the timer's run.
    s.getLegatoRateParameter().setValue(1.0f);
    // Only the parameter was changed, so the button still shows the old mode until this callback
    // copies it over. Calling it directly spares the test a running message loop.
    s.timerCallback(QMGlobalSettingsManager::applyTimer);
    EXPECT_TRUE(s.legatoModeButton.getToggleState());
    EXPECT_EQ(s.legatoModeButton.getButtonText(), "RATE");

    // The presets button only toggles while the editor has no browser.
    s.presetsButton.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(s.presetsButton.getToggleState());
}

// Files are numbered from 1 in the order they appear in the menu, across all folders, and their
// position in the file list is that id less 1. Folder titles take no number from this count, which
// is why "c" has id 3 although "sub" stands before it.
TEST_F(QMGlobalSettingsManagerTest, TuningsMenuListsFactoryThenUserFilesSortedByPath)
{
    ScratchFolder scratch;
    const juce::String valid = "[Exact Tuning]\nnote 69 = 450\n";
    scratch.write("factory/b.tun", valid);
    scratch.write("factory/a.tun", valid);
    scratch.write("factory/sub/c.tun", valid);
    scratch.write("factory/readme.txt", "not a tuning");
    // The content is invalid on purpose. The file must still be listed, since it is refused only
    // when it is loaded.
    scratch.write("user/mine.tun", "[Exact Tuning]\nnote 5 = nan\n");
    s.buildTuningsMenu({scratch.root.getChildFile("factory"), scratch.root.getChildFile("missing")},
                       scratch.root.getChildFile("user"));

    const auto lines = linesOf(s.getTuningsMenu());
    // Eight lines: the reset item, the two folder titles, "a", "b", "sub", "c" and "mine". The
    // missing factory folder adds none.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].id, -3);
    EXPECT_EQ(lines[0].text, "Reset to Defaults");
    EXPECT_EQ(lines[1].text, "Factory Tunings");
    EXPECT_EQ(lines[2].text, "a");
    EXPECT_EQ(lines[2].id, 1);
    EXPECT_EQ(lines[3].text, "b");
    EXPECT_EQ(lines[4].text, "sub");
    EXPECT_EQ(lines[5].depth, 2);
    EXPECT_EQ(lines[5].text, "c");
    EXPECT_EQ(lines[5].id, 3);
    EXPECT_EQ(lines[6].text, "User Tunings");
    EXPECT_EQ(lines[7].id, 4);
    ASSERT_EQ(s.getTuningFiles().size(), 4u);
    EXPECT_EQ(s.getTuningFiles()[3].getFileName(), "mine.tun");

    s.handleTuningMenuResult(2);
    EXPECT_EQ(s.tuningNameLabel.getText(), "b");
    EXPECT_EQ(p.tuningManager->getTuningName(), "b");
    EXPECT_EQ(s.getCurrentTuningPosition(), 1);

    // A file that is refused keeps the tuning that played and says why, once per refusal.
    juce::StringArray shown;
    // Replaces the error display with a recorder, so the number and wording of the messages can be
    // checked without a dialog.
    s.showTuningError = [&](const juce::String& title, const juce::String& message)
    {
        shown.add(title + "|" + message);
    };
    const auto before = p.tuningManager->getFrequencyTable();
    s.handleTuningMenuResult(4);
    EXPECT_EQ(s.tuningNameLabel.getText(), "b");
    EXPECT_EQ(p.tuningManager->getTuningName(), "b");
    EXPECT_EQ(p.tuningManager->getFrequencyTable(), before);
    // The position moves to the refused file, id 4 less 1, even though the name and the table stay
    // those of "b". Stepping on from here therefore continues past the bad file.
    EXPECT_EQ(s.getCurrentTuningPosition(), 3);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Tuning Not Loaded|'mine' was not loaded; the tuning stays 'b'.\n\n" +
                            p.tuningManager->getLastError());
    EXPECT_TRUE(p.tuningManager->getLastError().contains("not a number of cents"))
        << p.tuningManager->getLastError();

    // Positions outside the list go round to the other end: -1 selects the last of the four files
    // and 99 the first. This is not a remainder, as 99 modulo 4 would give 3. Position 3 is the
    // refused file again, hence the second message.
    s.loadTuningByIndex(-1);
    EXPECT_EQ(s.getCurrentTuningPosition(), 3);
    EXPECT_EQ(shown.size(), 2) << "the same through the position";
    s.loadTuningByIndex(99);
    EXPECT_EQ(s.getCurrentTuningPosition(), 0);
    EXPECT_EQ(s.tuningNameLabel.getText(), "a");
    EXPECT_EQ(shown.size(), 2) << "files that load say nothing";

    // "Reset to Defaults" also returns the transposition, unless it is locked.
    p.transposeParameter->setValue(0.9f);
    s.handleTuningMenuResult(-3);
    EXPECT_FLOAT_EQ(p.transposeParameter->getValue(), p.transposeParameter->getDefaultValue());
    EXPECT_EQ(s.tuningNameLabel.getText(), p.tuningManager->getTuningName());
    p.transposeParameter->setValue(0.9f);
    // The lock must be set before the reset, and it protects only the transposition value from it.
    // It is released again afterwards.
    p.transposeParameter->locked = true;
    s.handleTuningMenuResult(-3);
    EXPECT_FLOAT_EQ(p.transposeParameter->getValue(), 0.9f);
    p.transposeParameter->locked = false;
    // A popup menu reports 0 when it is dismissed without a choice, so this result has to be
    // accepted as well.
    s.handleTuningMenuResult(0);
}

// Without a record of the folders already read, the four links to the folder itself would offer
// four more ways down at every level, and the same tuning would be listed over and over.
TEST_F(QMGlobalSettingsManagerTest, LinksBackToATuningFolderListItsTuningsOnce)
{
    ScratchFolder scratch;
    scratch.write("factory/shared.tun", "[Exact Tuning]\nnote 69 = 450\n");
    const auto user =
        scratch.write("user/sub/mine.tun", "[Exact Tuning]\nnote 69 = 445\n").getParentDirectory();
    // Four links to the folder itself, one to its parent and one to the factory folder beside it.
    for (const auto* name : {"again0", "again1", "again2", "again3"})
        ASSERT_EQ(::symlink(".", user.getChildFile(name).getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ(::symlink("..", user.getChildFile("up").getFullPathName().toRawUTF8()), 0);
    // A relative link is resolved from the folder that holds it, so from user/sub this leads to
    // the scratch root's factory folder. That one was read first, as a factory folder, so the link
    // adds no line.
    ASSERT_EQ(::symlink("../../factory", user.getChildFile("theirs").getFullPathName().toRawUTF8()), 0);

    // The folder given as the user's is user/sub, not user. "up" therefore leads to a folder that
    // was not read yet, and its title appears, but with no tuning under it.
    s.buildTuningsMenu({scratch.root.getChildFile("factory")}, user);
    juce::StringArray texts;
    for (const auto& line : linesOf(s.getTuningsMenu()))
        texts.add(juce::String(line.depth) + ":" + line.text);
    // The parent holds nothing but the folder read already.
    EXPECT_EQ(texts.joinIntoString(" "),
              "0:Reset to Defaults 0:Factory Tunings 1:shared 0:User Tunings 1:mine 1:up");
    ASSERT_EQ(s.getTuningFiles().size(), 2u);
}

TEST_F(QMGlobalSettingsManagerTest, WithoutTuningFilesTheMenuKeepsItsThreeItemsAndLoadsNothing)
{
    ScratchFolder scratch;
    s.buildTuningsMenu({scratch.root.getChildFile("none")}, scratch.root.getChildFile("empty"));
    const auto lines = linesOf(s.getTuningsMenu());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Reset to Defaults");
    EXPECT_EQ(lines[1].text, "Factory Tunings");
    EXPECT_EQ(lines[2].text, "User Tunings");

    const auto name = p.tuningManager->getTuningName();
    // These positions lie before, at and after the start of an empty list; going round to the
    // other end must not pick a file where there is none.
    for (int position : {-1, 0, 5})
        s.loadTuningByIndex(position);
    s.handleTuningMenuResult(1);
    EXPECT_EQ(p.tuningManager->getTuningName(), name);

    s.clearTuningsMenu();
    // Clearing leaves a single line, so the folder titles go as well as the files.
    EXPECT_EQ(linesOf(s.getTuningsMenu()).size(), 1u);
}

TEST_F(QMGlobalSettingsManagerTest, PresetsButtonShowsAndHidesTheEditorsBrowser)
{
    s.presetsButton.setToggleState(true, juce::sendNotificationSync); // no editor on screen: nothing happens
    // The pointer owns the editor and is declared inside the test, so the editor is destroyed
    // before the fixture's processor, which it refers to.
    std::unique_ptr<juce::AudioProcessorEditor> window(p.createEditorIfNeeded());
    ASSERT_NE(window, nullptr);
    auto* editor = dynamic_cast<ZeziAudioProcessorEditor*>(p.editorComponent.get());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getBrowser(), nullptr);
    EXPECT_FALSE(editor->getBrowser()->isVisible());

    // The first line of the test left the toggle on, and setting a button to the state it already
    // has sends no notification. It is switched off first so that switching it on really reaches
    // the browser.
    s.presetsButton.setToggleState(false, juce::sendNotificationSync);
    s.presetsButton.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(editor->getBrowser()->isVisible());
    s.presetsButton.setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(editor->getBrowser()->isVisible());
}

namespace
{
// The leftmost and rightmost columns of a component's drawn text, in its parent's coordinates.
juce::Range<int> inkColumns(juce::Component& c)
{
    const auto image = c.createComponentSnapshot(c.getLocalBounds());
    int first = -1, last = -1;
    // Scans column by column and leaves a column at its first inked pixel. An alpha above 100 of
    // 255 counts as ink, so the faint edges of smoothed text do not widen the result.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt(x, y).getAlpha() > 100)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    // The range excludes its end, hence the added 1: ink in columns 2 to 37 of a component at x
    // 220 gives 222 to 258. A component without ink gives an empty range, which callers check
    // before they measure gaps.
    return first < 0 ? juce::Range<int>() : juce::Range<int>(c.getX() + first, c.getX() + last + 1);
}
} // namespace

// "Legato:" and "Transpose:" keep their boxes, which reach into their values' boxes; the texts stay apart,
// and the selectors' texts stand out from their pills in both skins.
TEST_F(QMGlobalSettingsManagerTest, CaptionsValuesAndSelectorTextsStayReadable)
{
    auto& row = *p.modulationManager;
    row.setSize(1200, 400);
    for (const bool dark : {true, false})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        p.colourScheme.setDarkMode(dark);
        row.updateColours();
        // Colours and controls are brought up to date before any snapshot, as the pictures below
        // must show the skin just chosen.
        s.refreshControls();
        for (auto [caption, slider] :
             {std::pair{&s.legatoLabel, &s.legatoSlider}, std::pair{&s.transposeLabel, &s.transposeSlider}})
        {
            SCOPED_TRACE(caption->getText());
            // Guards the premise: if the boxes no longer overlapped, the gap between the inked
            // columns would prove little. For "Transpose:" the caption ends at 578 + 60 = 638 and
            // the value's box starts at 626.
            ASSERT_GT(caption->getRight(), slider->label.getX()) << "the boxes overlap as placed";
            const auto name = inkColumns(*caption);
            const auto value = inkColumns(slider->label);
            ASSERT_FALSE(name.isEmpty());
            ASSERT_FALSE(value.isEmpty());
            EXPECT_GE(value.getStart() - name.getEnd(), 4) << "a clear gap between caption and value";
            EXPECT_LE(value.getEnd(), slider->getX()) << "the value ends before its bar";
        }
        const auto contrast = p.colourScheme.foregroundColour();
        for (auto* box : {&s.midiBox, &s.voicesBox, &s.onlineBox, &s.offlineBox})
        {
            SCOPED_TRACE(box->getText());
            const auto image = box->createComponentSnapshot(box->getLocalBounds());
            EXPECT_GT(probes::count(image, image.getBounds(), contrast, 60), 15);
        }
    }
    p.colourScheme.setDarkMode(true);
    row.updateColours();
}

// The tuning's name is read whole, at a readable size and hardly narrowed, after "Tuning:" and before the
// phase button, for the factory tunings' names and a master's; a name too long for any of that is cut.
TEST_F(QMGlobalSettingsManagerTest, TheTuningNameIsShownWholeAndReadable)
{
    auto& row = *p.modulationManager;
    // A tight width: if the buttons keep the places of the layout test, the presets button starts
    // at 1052 - 78 = 974, exactly 4 px after the phase button's end at 910 + 60 = 970.
    row.setSize(1052, 400);
    // Taken before any name is shown, to prove at the end that shrinking a name leaves the
    // caption's font alone.
    const auto label = s.tuningLabel.getFont();
    // A restored tuning is its name and table.
    const auto showTuningNamed = [&](const juce::String& name)
    {
        juce::XmlElement state("ZARNSETTINGS");
        state.setAttribute("tuningName", name);
        // All 128 notes get the same value because only the name matters here.
        for (int n = 0; n < 128; ++n)
            state.setAttribute("tuningVal" + juce::String(n), 440.0);
        p.tuningManager->readState(state);
        s.showTuningName();
    };
    for (const juce::String name :
         {"Default", "Equal 12 at 432 Hz", "Just 5-limit on C", "Equal 19", "Fake master scale", "MTS-ESP"})
    {
        SCOPED_TRACE(name);
        showTuningNamed(name);
        ASSERT_EQ(s.tuningNameLabel.getText(), name);

        const auto ink = inkColumns(s.tuningNameLabel);
        ASSERT_FALSE(ink.isEmpty());
        // The width the name would take in the look and feel's own label font, before any fitting
        // to the strip.
        const float natural =
            s.tuningNameLabel.getLookAndFeel().getLabelFont(s.tuningNameLabel).getStringWidthFloat(name);
        EXPECT_GE(s.tuningNameLabel.getFont().getHeight(), 11.0f);
        // Allows narrowing to 85 percent and 2 px for the blank margins of the outer letters: a
        // natural width of 100 px needs at least 83 px of ink. A name cut short would fall below
        // that.
        EXPECT_GE((float)ink.getLength(), 0.85f * natural - 2.0f) << "neither squeezed nor cut";
        EXPECT_GE(ink.getStart() - inkColumns(s.tuningLabel).getEnd(), 4) << "apart from \"Tuning:\"";
        EXPECT_LE(ink.getEnd(), s.phaseButton.getX()) << "before the phase button";
        EXPECT_LE(s.phaseButton.getRight() + 4, s.presetsButton.getX());
    }
    EXPECT_EQ(label.getHeight(), s.tuningLabel.getFont().getHeight()) << "the caption keeps its font";

    // Fitting stops at a height of 11, so this name cannot shrink further and its drawn text must
    // end inside the label.
    showTuningNamed("A tuning with a name far longer than any strip could hold");
    EXPECT_EQ(s.tuningNameLabel.getFont().getHeight(), 11.0f) << "the floor";
    EXPECT_LE(inkColumns(s.tuningNameLabel).getEnd(), s.tuningNameLabel.getRight());
}
