#include "editor/QMPresetBrowser.h"
#include "editor/QMPresetMenu.h"
#include "editor/ZeziAudioProcessorEditor.h"
#include "modulation/ModulationHeader.h"
#include "processor/options/QMOption.h"

#include "PresetFixture.h"
#include "plugin/processor/presets/PresetTestSupport.h"
#include "support/FullDisk.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"
#include "support/FrameInspection.h"
#include "support/TextProbe.h"
#include "support/FrontChild.h"

namespace
{
using Rows = QMPresetBrowserRowList;

class QMPresetBrowserView : public PresetFolderFixture
{
protected:
    void SetUp() override
    {
        PresetFolderFixture::SetUp();
        writePreset("Alpha.qmp", presetText("  <meta artist=\"Ann\" tag=\"pad\" character=\"Dark\"/>\n"));
        writePreset("Beta.qmp", presetText());
        editor = dynamic_cast<ZeziAudioProcessorEditor*>(processor->editorComponent.get());
        ASSERT_NE(editor, nullptr);
        browser = editor->getBrowser();
        ASSERT_NE(browser, nullptr);
        browser->setVisible(true); // rebuilds the rows
    }

    int positionOf(const juce::String& name)
    {
        for (int i = 0; i < browser->getNumRows(); ++i)
            if (browser->getCellText(i, Rows::nameColumn) == name)
                return i;
        return -1;
    }

    ZeziAudioProcessorEditor* editor = nullptr;
    QMPresetBrowser* browser = nullptr;
};

TEST_F(QMPresetBrowserView, StartsHiddenAndShowsFreshRowsWhenShown)
{
    EXPECT_EQ(browser->getComponentID(), QMPresetBrowser::componentId);
    EXPECT_EQ(browser->getParentComponent(), editor);
    EXPECT_EQ(browser->getNumRows(), 2);
    browser->setVisible(false);
    writePreset("Gamma.qmp", presetText());
    EXPECT_EQ(browser->getNumRows(), 2);
    browser->setVisible(true);
    EXPECT_EQ(browser->getNumRows(), 3);
}

TEST_F(QMPresetBrowserView, CellsAreEditableOnlyWithEditOnForUserMetadataColumns)
{
    const int alpha = positionOf("Alpha");
    for (int column = Rows::idColumn; column <= Rows::descriptionColumn; ++column)
        EXPECT_FALSE(browser->isCellEditable(alpha, column)) << column;
    browser->getEditSwitch().setToggleState(true, juce::sendNotificationSync);
    for (int column = Rows::idColumn; column <= Rows::descriptionColumn; ++column)
        EXPECT_EQ(browser->isCellEditable(alpha, column),
                  column >= Rows::artistColumn && column <= Rows::characterColumn)
            << column;
    // Factory rows never are.
    browser->getRows().getVisible(alpha)->factory = true;
    EXPECT_FALSE(browser->isCellEditable(alpha, Rows::artistColumn));
}

TEST_F(QMPresetBrowserView, RefreshingACellReusesOrDeletesWhatItIsGiven)
{
    const int alpha = positionOf("Alpha");
    std::unique_ptr<juce::Component> text(
        browser->refreshComponentForCell(alpha, Rows::artistColumn, false, nullptr));
    ASSERT_NE(dynamic_cast<EditableTextCustomComponent*>(text.get()), nullptr);
    EXPECT_EQ(browser->refreshComponentForCell(alpha, Rows::bankColumn, false, text.get()), text.get());

    // A text cell handed to a tag column is replaced, and deleted: the leak checker sees it otherwise.
    juce::Component::SafePointer<juce::Component> old(text.release());
    std::unique_ptr<juce::Component> tag(
        browser->refreshComponentForCell(alpha, Rows::typeColumn, false, old));
    EXPECT_EQ(old, nullptr);
    ASSERT_NE(dynamic_cast<TagColumnCustomComponent*>(tag.get()), nullptr);
    // A type cell is not a character cell.
    juce::Component::SafePointer<juce::Component> typeCell(tag.release());
    std::unique_ptr<juce::Component> character(
        browser->refreshComponentForCell(alpha, Rows::characterColumn, false, typeCell));
    EXPECT_EQ(typeCell, nullptr);
    EXPECT_TRUE(dynamic_cast<TagColumnCustomComponent*>(character.get())->useSecondList);
    // Past the rows: nothing, and the passed-in component is gone.
    juce::Component::SafePointer<juce::Component> last(character.release());
    EXPECT_EQ(browser->refreshComponentForCell(99, Rows::nameColumn, false, last), nullptr);
    EXPECT_EQ(last, nullptr);
}

TEST_F(QMPresetBrowserView, TagCellsMatchTheVocabularyExactly)
{
    const int alpha = positionOf("Alpha");
    browser->getEditSwitch().setToggleState(true, juce::sendNotificationSync);
    std::unique_ptr<juce::Component> typeCell(
        browser->refreshComponentForCell(alpha, Rows::typeColumn, false, nullptr));
    auto& type = dynamic_cast<TagColumnCustomComponent&>(*typeCell);
    // "pad" is stored in lower case: an empty combo box with EDIT on, the text without.
    EXPECT_TRUE(type.comboBox.isVisible());
    EXPECT_FALSE(type.label.isVisible());
    EXPECT_EQ(type.comboBox.getSelectedId(), 0);
    EXPECT_EQ(type.label.getText(), "pad");
    EXPECT_EQ(type.comboBox.getNumItems(), 16);
    EXPECT_EQ(type.comboBox.getItemText(0), "None");

    std::unique_ptr<juce::Component> charCell(
        browser->refreshComponentForCell(alpha, Rows::characterColumn, false, nullptr));
    auto& character = dynamic_cast<TagColumnCustomComponent&>(*charCell);
    EXPECT_EQ(character.comboBox.getNumItems(), 31);
    EXPECT_EQ(character.comboBox.getText(), "Dark");
    EXPECT_EQ(character.comboBox.getItemText(2), "Airy ");

    // Picking writes the entry; "None" is written as text.
    character.comboBox.setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(Rows::readMetadata(manager->userFolder.getChildFile("Alpha.qmp"))[3], "Analog");
    type.comboBox.setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(Rows::readMetadata(manager->userFolder.getChildFile("Alpha.qmp"))[2], "None");
    // With EDIT off the label shows the written value.
    browser->getEditSwitch().setToggleState(false, juce::sendNotificationSync);
    browser->refreshComponentForCell(alpha, Rows::characterColumn, false, &character);
    EXPECT_TRUE(character.label.isVisible());
    EXPECT_EQ(character.label.getText(), "Analog");

    // A cell whose row is gone writes nothing.
    character.setRowAndColumn(-1, Rows::characterColumn);
    const auto before = manager->userFolder.getChildFile("Alpha.qmp").loadFileAsString();
    character.writeSelection();
    EXPECT_EQ(manager->userFolder.getChildFile("Alpha.qmp").loadFileAsString(), before);
}

// An edit the full disk refused leaves each kind of cell showing what the file holds, while the alert says
// why; one that was written shows the new value.
TEST_F(QMPresetBrowserView, ACellWhoseEditWasNotWrittenShowsWhatTheFileHolds)
{
    auto fake = std::make_unique<FakePresetDialogs>();
    auto* shown = fake.get();
    manager->setDialogs(std::move(fake));
    const int alpha = positionOf("Alpha");
    browser->getEditSwitch().setToggleState(true, juce::sendNotificationSync);
    std::unique_ptr<juce::Component> artistCell(
        browser->refreshComponentForCell(alpha, Rows::artistColumn, false, nullptr));
    auto& artist = dynamic_cast<EditableTextCustomComponent&>(*artistCell);
    std::unique_ptr<juce::Component> characterCell(
        browser->refreshComponentForCell(alpha, Rows::characterColumn, false, nullptr));
    auto& character = dynamic_cast<TagColumnCustomComponent&>(*characterCell);
    browser->getTable().selectRow(alpha);
    auto& pane = browser->getDescriptionPane();
    ASSERT_TRUE(pane.isEditable());
    // Typed into the cell's editor and confirmed, as the user does.
    const auto type = [](EditableTextCustomComponent& cell, const juce::String& text)
    {
        cell.showEditor();
        ASSERT_NE(cell.getCurrentTextEditor(), nullptr);
        cell.getCurrentTextEditor()->setText(text, false);
        cell.hideEditor(false);
    };
    const auto file = manager->userFolder.getChildFile("Alpha.qmp");
    const auto kept = file.loadFileAsString();
    {
        const zezi::files::FullDisk full(manager->userFolder, 0);
        type(artist, "Cleo");
        type(pane, "Warm");
        character.comboBox.setSelectedId(9, juce::sendNotificationSync); // "Deep"
    }
    EXPECT_EQ(file.loadFileAsString(), kept);
    EXPECT_EQ(shown->errors.size(), 3u);
    EXPECT_EQ(artist.getText(), "Ann");
    EXPECT_EQ(pane.getText(), "");
    EXPECT_EQ(character.comboBox.getText(), "Dark");

    type(artist, "Cleo");
    type(pane, "Warm");
    character.comboBox.setSelectedId(9, juce::sendNotificationSync);
    EXPECT_EQ(shown->errors.size(), 3u);
    EXPECT_EQ(artist.getText(), "Cleo");
    EXPECT_EQ(pane.getText(), "Warm");
    EXPECT_EQ(character.comboBox.getText(), "Deep");
    const auto meta = Rows::readMetadata(file);
    EXPECT_EQ(meta[0], "Cleo");
    EXPECT_EQ(meta[3], "Deep");
    EXPECT_EQ(meta[4], "Warm");
}

// In EDIT mode the Type and Character pills write at the rows' text size.
TEST_F(QMPresetBrowserView, TagPillsAndTheirListsUseTheRowsTextSize)
{
    browser->getEditSwitch().setToggleState(true, juce::sendNotificationSync);
    auto* cell = dynamic_cast<TagColumnCustomComponent*>(
        browser->getTable().getCellComponent(Rows::typeColumn, positionOf("Alpha")));
    ASSERT_NE(cell, nullptr);
    auto& look = cell->getLookAndFeel();
    const float row = look.getLabelFont(cell->label).getHeight();
    EXPECT_NEAR(look.getComboBoxFont(cell->comboBox).getHeight(), row, row * 0.2f);
    writeGalleryImage("preset_browser_edit",
                      editor->createComponentSnapshot(browser->getBoundsInParent(), true, 1.0f));
}

TEST_F(QMPresetBrowserView, LoadingAcceptsOnlyRowsThatExist)
{
    const auto alphaFile = writeStatePreset("Alpha.qmp");
    const auto betaFile = writeStatePreset("Beta.qmp");
    browser->loadPresetOfRow(positionOf("Beta"));
    EXPECT_EQ(manager->getCurrentFile(), betaFile);
    EXPECT_EQ(editor->getPresetBar()->getNameButton().getButtonText(), manager->getCurrentName());
    for (const int position : {-1, 2, 1000})
    {
        browser->loadPresetOfRow(position);
        EXPECT_EQ(manager->getCurrentFile(), betaFile) << position;
    }
    // After a save put another file first in the list, the row still loads its own file.
    writeStatePreset("Aardvark.qmp");
    browser->loadPresetOfRow(positionOf("Alpha"));
    EXPECT_EQ(manager->getCurrentFile(), alphaFile);
}

TEST_F(QMPresetBrowserView, SortingClearsTheSelectionAndTheDescription)
{
    manager->userFolder.getChildFile("Alpha.qmp")
        .replaceWithText(presetText("  <meta description=\"soft\"/>\n"));
    writePreset("Delta.qmp", presetText());
    browser->setVisible(false);
    browser->setVisible(true);
    browser->getTable().selectRow(positionOf("Alpha"));
    EXPECT_EQ(browser->getDescriptionPane().getText(), "soft");
    browser->sortOrderChanged(Rows::nameColumn, false);
    EXPECT_EQ(browser->getTable().getNumSelectedRows(), 0);
    EXPECT_EQ(browser->getDescriptionPane().getText(), "");
    EXPECT_EQ(browser->getCellText(0, Rows::nameColumn), "Delta");
}

TEST_F(QMPresetBrowserView, NoTipsWhileTheBrowserIsOpen)
{
    auto& tips = editor->getTooltipWindow();
    juce::TextButton client;
    client.setTooltip("a tip");
    editor->setPresetBrowserShown(true);
    EXPECT_TRUE(tips.suppressed);
    EXPECT_EQ(tips.getTipFor(client), "");
    editor->setPresetBrowserShown(false);
    EXPECT_FALSE(tips.suppressed);
    // Shown or hidden by any other way, the panel's tick follows the browser.
    browser->setVisible(true);
    editor->timerCallback();
    EXPECT_TRUE(tips.suppressed);
    browser->setVisible(false);
    editor->timerCallback();
    EXPECT_FALSE(tips.suppressed);
}

TEST_F(QMPresetBrowserView, DraggingStopsAtTheEditorsEdges)
{
    browser->setBounds(100, 100, 400, 300);
    const auto drag = [this](juce::Point<float> by)
    {
        const juce::Point<float> start(10.0f, 10.0f);
        browser->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), start,
                                            juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, browser,
                                            browser, juce::Time::getCurrentTime(), start,
                                            juce::Time::getCurrentTime(), 1, false));
        browser->mouseDrag(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), start + by,
                                            juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, browser,
                                            browser, juce::Time::getCurrentTime(), start,
                                            juce::Time::getCurrentTime(), 1, false));
    };
    drag({-5000.0f, -5000.0f});
    EXPECT_EQ(browser->getPosition(), juce::Point<int>(0, 0));
    drag({5000.0f, 5000.0f});
    EXPECT_EQ(browser->getBounds().getBottomRight(), editor->getLocalBounds().getBottomRight());
}

// In either skin the panel is opaque in the skin's background with the skin's text, its "EDIT" switch
// leaves the column titles free, and nothing it shows is a stray number or cut text.
TEST_F(QMPresetBrowserView, DrawsAnOpaquePanelInTheSkinsColours)
{
    const auto dark = processor->colourScheme.controlBackground;
    for (const bool darkSkin : {true, false})
    {
        SCOPED_TRACE(darkSkin ? "dark" : "light");
        processor->findOption("DarkMode")->setValue(darkSkin ? 1.0f : 0.0f);
        editor->updateColourScheme(false);
        const auto& scheme = processor->colourScheme;
        ASSERT_EQ(scheme.controlBackground == dark, darkSkin);

        // Where the global settings' PRESETS switch shows it, then where the row's switch puts it.
        for (const bool byRow : {false, true})
        {
            SCOPED_TRACE(byRow ? "placed by the row" : "shown by the editor");
            if (byRow)
                ModulationHeader::placePresetBrowser(*browser, editor->getWidth(), editor->getHeight(), true);
            else
                editor->setPresetBrowserShown(true);
            browser->getTable().deselectAllRows();
            EXPECT_TRUE(browser->isOpaque());
            EXPECT_EQ(frontMostBesidesTips(*editor), browser) << "in front of the rows and their cables";
            writeGalleryImage(juce::String("preset_browser_") + (darkSkin ? "dark" : "light"),
                              editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f));

            // Drawn over a red editor: no red may show through anywhere inside the outline.
            juce::Image image(juce::Image::ARGB, browser->getWidth(), browser->getHeight(), true);
            {
                juce::Graphics g(image);
                g.fillAll(juce::Colours::red);
                browser->paintEntireComponent(g, true);
            }
            EXPECT_EQ(probes::count(image, image.getBounds().reduced(3), juce::Colours::red, 40), 0);
            // Below the description pane's first lines: the panel's own fill.
            EXPECT_GT(probes::share(image, {image.getWidth() - 150, image.getHeight() - 40, 100, 30},
                                    scheme.controlBackground, 8),
                      0.9f);
            const auto header =
                browser->getLocalArea(&browser->getTable(), browser->getTable().getHeader().getBounds());
            EXPECT_FALSE(browser->getEditSwitch().getBounds().intersects(header))
                << browser->getEditSwitch().getBounds().toString() << " on the column titles "
                << header.toString();
            EXPECT_FALSE(
                browser->getEditSwitch().getBounds().intersects(browser->getSearchBox().getBounds()));
            EXPECT_EQ(browser->getTable().getHeader().findColour(juce::TableHeaderComponent::textColourId),
                      scheme.contrast);
            const auto& pane = browser->getDescriptionPane();
            EXPECT_TRUE(pane.getText().isEmpty()) << pane.getText();
            EXPECT_EQ(pane.findColour(juce::Label::textColourId), scheme.contrast);
            // The text a row shows contrasts with the panel.
            const int alpha = positionOf("Alpha");
            auto* nameCell =
                dynamic_cast<juce::Label*>(browser->getTable().getCellComponent(Rows::nameColumn, alpha));
            ASSERT_NE(nameCell, nullptr);
            EXPECT_EQ(nameCell->findColour(juce::Label::textColourId), scheme.contrast);
            // (The search box's hint ends in three full stops of its own.)
            for (const auto& cut : probes::findCutText(*browser, 1.0f))
            {
                auto* at = browser->getComponentAt(cut.area.getCentre().toInt());
                if (at != &browser->getSearchBox())
                    ADD_FAILURE() << probes::kindName(cut.kind) << " text at " << cut.area.toString()
                                  << " in "
                                  << (at != nullptr ? probes::describe(*at) : juce::String("the panel"));
            }
            // Selecting a row and clearing the selection again leaves no placeholder.
            browser->getTable().selectRow(alpha);
            browser->getTable().deselectAllRows();
            EXPECT_TRUE(pane.getText().isEmpty()) << pane.getText();
            editor->setPresetBrowserShown(false);
        }
    }
}

// While it shows, the browser follows the files: a preset saved over shows its descriptions as they are
// now, a new one gets a row, the loaded preset's row is marked, and a search stays applied.
TEST_F(QMPresetBrowserView, FollowsThePresetFilesAndMarksTheLoadedOne)
{
    const auto beta = writeStatePreset("Beta.qmp");
    editor->timerCallback();
    browser->getTable().selectRow(positionOf("Alpha"));

    // Saved over with other descriptions (as another instance may): rows again after the rescan of a save,
    // the selection kept since the files are the same.
    beta.replaceWithText(presetText("  <meta artist=\"Cy\" character=\"Bright\"/>\n"));
    manager->rescan();
    editor->timerCallback();
    EXPECT_EQ(browser->getCellText(positionOf("Beta"), Rows::artistColumn), "Cy");
    EXPECT_EQ(browser->getCellText(positionOf("Beta"), Rows::characterColumn), "Bright");
    EXPECT_TRUE(browser->getTable().isRowSelected(positionOf("Alpha")));
    writePreset("Gamma.qmp", presetText());
    editor->timerCallback();
    EXPECT_EQ(browser->getNumRows(), 3);

    // The loaded preset's row has the accent bar at its left end; no other row has.
    writeStatePreset("Beta.qmp");
    manager->loadPresetFile(beta);
    editor->timerCallback();
    EXPECT_EQ(browser->getCurrentPresetRow(), positionOf("Beta"));
    const auto accent = processor->colourScheme.accent.withAlpha(1.0f);
    for (const auto* name : {"Alpha", "Beta", "Gamma"})
    {
        juce::Image image(juce::Image::ARGB, 100, 20, true);
        juce::Graphics g(image);
        browser->paintRowBackground(g, positionOf(name), 100, 20, false);
        EXPECT_EQ(image.getPixelAt(1, 10) == accent, juce::String(name) == "Beta") << name;
    }

    // A patch the host restored in a new session has the preset's name but no file: the row of that
    // name is marked, and with no row picked the pane shows its description.
    manager->userFolder.getChildFile("Alpha.qmp")
        .replaceWithText(presetText("  <meta description=\"soft\"/>\n"));
    manager->rescan();
    manager->setCurrentFile({});
    manager->setCurrentName("Alpha");
    browser->getTable().deselectAllRows();
    editor->timerCallback();
    EXPECT_EQ(browser->getCurrentPresetRow(), positionOf("Alpha"));
    EXPECT_EQ(browser->getDescriptionPane().getText(), "soft");
    browser->setVisible(false);
    browser->setVisible(true);
    EXPECT_EQ(browser->getDescriptionPane().getText(), "soft");
    EXPECT_FALSE(browser->getDescriptionPane().isEditable());

    // A search stays applied when the rows are read again.
    browser->applySearch("gam");
    manager->rescan();
    editor->timerCallback();
    EXPECT_EQ(browser->getNumRows(), 1);
    EXPECT_EQ(browser->getCellText(0, Rows::nameColumn), "Gamma");
    EXPECT_EQ(browser->getCurrentPresetRow(), -1);
}

} // namespace
