#pragma once

#include "editor/QMPresetBrowserRows.h"
#include "gui/QMEffectButtonLookAndFeel.h"
#include "gui/controls/QMButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QMPluginProcessor;
class QMPresetMenu;
class QMPresetManager;
class QMPresetBrowser;

// One text cell of the browser's table (and the description pane).
class EditableTextCustomComponent : public juce::Label
{
public:
    explicit EditableTextCustomComponent(QMPresetBrowser& browser);

    void setRowAndColumn(int newRow, int newColumn);
    void mouseDown(const juce::MouseEvent& e) override;
    void textWasEdited() override;

    int row = -1, columnId = -1;

private:
    QMPresetBrowser& browser;
};

// A type or character cell: a combo box over the vocabulary while editable, else a label.
class TagColumnCustomComponent : public juce::Component
{
public:
    static constexpr int comboInset = 2;

    TagColumnCustomComponent(QMPresetBrowser& browser, bool useSecondList);

    void setRowAndColumn(int newRow, int newColumn);
    void resized() override;
    // While the box shows, the cell's fill is the label's background, as a text cell fills itself.
    void paint(juce::Graphics& g) override;
    // Writes the picked vocabulary entry (the first when nothing is picked).
    void writeSelection();

    // A box whose list opens at the rows' text size and whose value reads as a text cell's.
    struct TagComboBox : juce::ComboBox
    {
        void showPopup() override;
        void resized() override;

        // The label whose font and border the value takes.
        const juce::Label* textStyle = nullptr;
        // The look the list opens in: the skin's, as every other menu of the editor.
        juce::LookAndFeel* listLook = nullptr;
    };

    TagComboBox comboBox;
    juce::Label label;
    int row = -1, columnId = -1;
    const bool useSecondList;

private:
    QMPresetBrowser& browser;
};

// The floating preset browser: a sortable table of all presets with search, description pane and an
// "EDIT" switch for the metadata of user presets. Double-clicking a row loads its preset.
class QMPresetBrowser : public juce::Component,
                        public juce::TableListBoxModel,
                        public juce::TextEditor::Listener,
                        public juce::Button::Listener
{
public:
    static constexpr juce::uint32 editableBackground = 0x33e32f34;
    static constexpr juce::uint32 caretColour = 0xffe32f34;
    // The loaded preset's row: the accent at this opacity, and a bar of it this wide at the left.
    static constexpr float currentRowTint = 0.3f;
    static constexpr int currentRowBar = 3;
    static constexpr float cornerSize = 5.0f, outlineThickness = 2.0f;
    static constexpr int searchX = 2, searchY = 2, searchHeight = 25, tableX = 3, paneWidth = 194,
                         paneFromRight = 196;
    // The search box takes the whole band left of "EDIT", all of which reads as the box.
    static constexpr int searchToEdit = 8;
    // The id the row's "PRESETS" switch finds the browser by.
    static constexpr const char* componentId = "PresetBrowser";
    // "EDIT" sits in the search band above the table, so it never covers a column title.
    static constexpr int editWidth = 40, editHeight = 16, editFromTableRight = 50, editTop = 6;

    QMPresetBrowser(QMPluginProcessor& processor, QMPresetMenu& presetBar, QMPresetManager& manager);
    ~QMPresetBrowser() override;

    // --- rows, search, sort, write-back and loading
    // Reads the rows from the files as they are now; keeps the selection while the files stay the same.
    void rebuildRows();
    // The editor's tick while the browser shows: rows again after the manager rescanned (a save or a
    // delete), and the mark on the loaded preset's row where it moved.
    void followPresetFiles();
    // The visible position of the loaded preset's row; -1 when none shows it.
    int getCurrentPresetRow() const;
    void applySearch(const juce::String& text);
    // Selects the loaded preset's row, or none where the list does not show it, and shows its description.
    void selectLoadedRow();
    void refreshVisibleRows();
    void sortRows(int column, bool forwards);
    juce::String getCellText(int position, int column) const { return rows.getCellText(position, column); }
    void setPresetMetadata(int id, int position, int column, const juce::String& text);
    void loadPresetOfRow(int position);
    bool isCellEditable(int position, int column) const;
    bool isEditing() const { return editSwitch.getToggleState(); }

    // --- juce::TableListBoxModel
    int getNumRows() override { return rows.getNumVisible(); }
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell(int row, int column, bool selected,
                                             juce::Component* existing) override;
    void cellDoubleClicked(int row, int column, const juce::MouseEvent& e) override;
    void sortOrderChanged(int column, bool forwards) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void textEditorTextChanged(juce::TextEditor& editor) override;
    void buttonClicked(juce::Button* button) override;
    // The skin's look, which the tag cells' lists open in.
    juce::LookAndFeel& skinLook() { return *editLook; }
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    // Takes the skin's colours: an opaque panel of the skin's background with its text and line colours.
    void applyColourScheme();
    void resized() override;
    // Shown, it takes the keyboard focus, so that Escape reaches the editor, which closes it.
    void visibilityChanged() override;

    juce::TableListBox& getTable() noexcept { return table; }
    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    QMButton& getEditSwitch() noexcept { return editSwitch; }
    EditableTextCustomComponent& getDescriptionPane() noexcept { return descriptionPane; }
    QMPresetBrowserRowList& getRows() noexcept { return rows; }
    QMPresetManager& getManager() noexcept { return manager; }

private:
    // Asks every cell the table shows for its content again (updateContent only does so for changed rows).
    void refreshCells();
    // Columns wide enough for their titles and values, the name taking what is left of the table's width.
    void fitColumns();
    void styleTextCell(juce::Label& label, bool editable);
    juce::Colour fillColour() const;
    juce::Colour textColour() const;
    juce::Colour selectedRowColour() const;

    QMPluginProcessor& processor;
    QMPresetMenu& presetBar;
    QMPresetManager& manager;
    QMPresetBrowserRowList rows;
    juce::TableListBox table;
    juce::TextEditor searchBox;
    QMButton editSwitch;
    std::unique_ptr<QMEffectButtonLookAndFeel> editLook;
    juce::Label descriptionHeading;
    EditableTextCustomComponent descriptionPane;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    int scansSeen = -1;
    juce::File markedFile;
    juce::String markedName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMPresetBrowser)
};
