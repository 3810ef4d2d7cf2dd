#include "editor/QMPresetBrowser.h"

#include "editor/QMPresetMenu.h"
#include "gui/QMEmbeddedTypefaces.h"
#include "processor/QMPluginProcessor.h"
#include "processor/presets/QMPresetManager.h"

#include <array>
#include <cmath>

namespace
{
using Rows = QMPresetBrowserRowList;

struct ColumnSpec
{
    int id;
    const char* title;
    // A share of the width left over once every column has its minimum; 0 keeps the minimum.
    int share;
};

constexpr ColumnSpec columns[] = {{Rows::idColumn, "ID", 0},
                                  {Rows::nameColumn, "Name", 2},
                                  {Rows::artistColumn, "Artist", 1},
                                  {Rows::bankColumn, "Bank", 1},
                                  {Rows::typeColumn, "Type", 0},
                                  {Rows::characterColumn, "Character", 0},
                                  {Rows::descriptionColumn, "Description", 0}};
constexpr int idWidth = 40, nameMinimum = 120, textMinimum = 60, columnMaximum = 4000;
// Room a header title needs besides its text (its margins and the sort arrow), and a cell besides its
// text (the label's border, and the combo box's frame and arrow in tag cells).
constexpr int titleRoom = 8 + 2, cellRoom = 10, comboRoom = 26;
constexpr float editFontScale = 1.4f;
} // namespace

// --- EditableTextCustomComponent ---------------------------------------------------------------------

EditableTextCustomComponent::EditableTextCustomComponent(QMPresetBrowser& owner) : browser(owner)
{
    setMinimumHorizontalScale(1.0f);
}

void EditableTextCustomComponent::setRowAndColumn(int newRow, int newColumn)
{
    row = newRow;
    columnId = newColumn;
    // No row: the cell (the description pane before a row is picked) stays empty.
    setText(row < 0 ? juce::String() : browser.getCellText(row, columnId), juce::dontSendNotification);
}

void EditableTextCustomComponent::mouseDown(const juce::MouseEvent& e)
{
    if (row < 0)
        return;
    if (columnId != QMPresetBrowserRowList::descriptionColumn)
    {
        browser.getTable().selectRowsBasedOnModifierKeys(row, e.mods, false);
        // The same position may show another preset since it was picked: the pane follows the row.
        browser.selectedRowsChanged(browser.getTable().getLastRowSelected());
    }
    juce::Label::mouseDown(e);
}

void EditableTextCustomComponent::textWasEdited()
{
    if (row < 0 || columnId < 0)
        return;
    const auto id = browser.getCellText(row, QMPresetBrowserRowList::idColumn);
    if (id == "-1")
        return;
    browser.setPresetMetadata(id.getIntValue(), row, columnId, getText());
    // What the file holds: a text that could not be written does not stay as if it had been.
    setText(browser.getCellText(row, columnId), juce::dontSendNotification);
}

// --- TagColumnCustomComponent ------------------------------------------------------------------------

TagColumnCustomComponent::TagColumnCustomComponent(QMPresetBrowser& owner, bool second)
    : useSecondList(second), browser(owner)
{
    const auto& list = useSecondList ? Rows::characterVocabulary() : Rows::typeVocabulary();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].isNotEmpty())
            comboBox.addItem(list[i], i + 1);
    comboBox.onChange = [this]
    {
        writeSelection();
    };
    // The list's items at the rows' size (the look's default for combo boxes is about twice that).
    comboBox.getProperties().set("fontSize", (double)label.getFont().getHeight());
    comboBox.textStyle = &label;
    comboBox.listLook = &owner.skinLook();
    // The look fills the box's pill in its parent's colour: none here, the cell's own fill shows.
    setColour(juce::Slider::rotarySliderOutlineColourId, juce::Colour(0x00000000));
    addAndMakeVisible(comboBox);
    addAndMakeVisible(label);
}

void TagColumnCustomComponent::TagComboBox::showPopup()
{
    // Items tall enough for the rows' text: the look fits an item's text to its height.
    constexpr double itemToText = 1.35;
    const auto* property = getProperties().getVarPointer("fontSize");
    const double text = property != nullptr ? (double)*property : 15.0;
    juce::Component::SafePointer<juce::ComboBox> safe(this);
    if (listLook != nullptr)
        getRootMenu()->setLookAndFeel(listLook);
    getRootMenu()->showMenuAsync(juce::PopupMenu::Options()
                                     .withTargetComponent(this)
                                     .withItemThatMustBeVisible(getSelectedId())
                                     .withInitiallySelectedItem(getSelectedId())
                                     .withMinimumWidth(getWidth())
                                     .withMaximumNumColumns(1)
                                     .withStandardItemHeight(juce::roundToInt(text * itemToText)),
                                 [safe](int result)
                                 {
                                     if (safe == nullptr)
                                         return;
                                     // The box counts its list as open until told otherwise, and
                                     // ignores every click meanwhile.
                                     safe->hidePopup();
                                     if (result != 0)
                                         safe->setSelectedId(result);
                                 });
}

void TagColumnCustomComponent::TagComboBox::resized()
{
    juce::ComboBox::resized();
    if (textStyle == nullptr)
        return;
    // The value in the text cells' font and at their text's place: the box sits inset in its cell.
    const auto border = textStyle->getBorderSize();
    for (auto* child : getChildren())
        if (auto* text = dynamic_cast<juce::Label*>(child))
        {
            text->setFont(textStyle->getFont());
            text->setBorderSize({border.getTop(), juce::jmax(0, border.getLeft() - comboInset),
                                 border.getBottom(), border.getRight()});
            text->setBounds(getLocalBounds());
        }
}

void TagColumnCustomComponent::paint(juce::Graphics& g)
{
    if (comboBox.isVisible())
        g.fillAll(label.findColour(juce::Label::backgroundColourId));
}

void TagColumnCustomComponent::setRowAndColumn(int newRow, int newColumn)
{
    row = newRow;
    columnId = newColumn;
    const auto value = browser.getCellText(row, columnId);
    const auto& list = useSecondList ? Rows::characterVocabulary() : Rows::typeVocabulary();
    const int index = list.indexOf(value, false);
    if (index >= 0)
        comboBox.setSelectedId(index + 1, juce::dontSendNotification);
    else
        comboBox.setSelectedId(0, juce::dontSendNotification);
    label.setText(value, juce::dontSendNotification);
}

void TagColumnCustomComponent::resized()
{
    comboBox.setBounds(getLocalBounds().reduced(comboInset));
    label.setBounds(getLocalBounds());
}

void TagColumnCustomComponent::writeSelection()
{
    const auto& list = useSecondList ? Rows::characterVocabulary() : Rows::typeVocabulary();
    const int index = juce::jlimit(0, list.size() - 1, juce::jmax(0, comboBox.getSelectedItemIndex()));
    const auto id = browser.getCellText(row, Rows::idColumn);
    if (id == "-1")
        return;
    browser.setPresetMetadata(id.getIntValue(), row, columnId, list[index]);
    // What the file holds: an entry that could not be written does not stay picked.
    setRowAndColumn(row, columnId);
}

// --- QMPresetBrowser ---------------------------------------------------------------------------------

QMPresetBrowser::QMPresetBrowser(QMPluginProcessor& p, QMPresetMenu& bar, QMPresetManager& m)
    : processor(p), presetBar(bar), manager(m), editSwitch("EDIT"),
      editLook(std::make_unique<QMEffectButtonLookAndFeel>()), descriptionHeading({}, "Description"),
      descriptionPane(*this)
{
    table.setModel(this);
    table.setMultipleSelectionEnabled(true);
    table.setColour(juce::ListBox::backgroundColourId, juce::Colour(0x00000000));
    table.setColour(juce::ListBox::outlineColourId, juce::Colour(0x00000000));
    table.getHeader().setColour(juce::TableHeaderComponent::backgroundColourId, juce::Colour(0x00000000));
    // The browser sizes the columns to its width.
    for (const auto& c : columns)
        table.getHeader().addColumn(c.title, c.id, idWidth, idWidth, columnMaximum,
                                    juce::TableHeaderComponent::defaultFlags &
                                        ~juce::TableHeaderComponent::resizable);
    table.getHeader().setColumnVisible(Rows::descriptionColumn, false);
    table.getHeader().setSortColumnId(Rows::idColumn, true);
    addAndMakeVisible(table);

    // Sized along its band by the layout.
    searchBox.setBounds(searchX, searchY, 0, searchHeight);
    searchBox.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    searchBox.setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
    searchBox.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0x00ffffff));
    searchBox.setColour(juce::TextEditor::shadowColourId, juce::Colour(0x00ffffff));
    searchBox.setColour(juce::CaretComponent::caretColourId, juce::Colour(caretColour));
    searchBox.addListener(this);
    // Escape goes on to the editor, which closes the browser.
    searchBox.setEscapeAndReturnKeysConsumed(false);
    addAndMakeVisible(searchBox);

    editLook->colourScheme = &p.colourScheme;
    editLook->setTypeface1(getEmbeddedRegularTypeface(), editFontScale);
    editLook->setTypeface3(getEmbeddedBoldTypeface(), editFontScale);
    editLook->applyColourScheme();
    editSwitch.setButtonText("EDIT");
    editSwitch.setClickingTogglesState(true);
    editSwitch.setLookAndFeel(editLook.get());
    editSwitch.addListener(this);
    addAndMakeVisible(editSwitch);

    for (auto* label : {&descriptionHeading, static_cast<juce::Label*>(&descriptionPane)})
    {
        label->setJustificationType(juce::Justification::topLeft);
        addAndMakeVisible(*label);
    }
    descriptionPane.setRowAndColumn(-1, Rows::descriptionColumn);
    setComponentID(componentId);
    setWantsKeyboardFocus(true);
    // An opaque panel: nothing behind it, the rows' cables included, shows through.
    setOpaque(true);
    applyColourScheme();
}

void QMPresetBrowser::visibilityChanged()
{
    // Shown: the rows follow the preset files as they are now, in the skin chosen meanwhile.
    if (isVisible())
    {
        applyColourScheme();
        // Presets saved meanwhile elsewhere (another instance) are listed too.
        manager.rescan();
        rebuildRows();
        // The scroll bar's width comes from the editor's look, which the browser only has once inside it.
        fitColumns();
        if (const int current = getCurrentPresetRow(); current >= 0)
            table.scrollToEnsureRowIsOnscreen(current);
        if (isShowing())
            grabKeyboardFocus();
    }
}

juce::Colour QMPresetBrowser::fillColour() const
{
    return processor.colourScheme.controlBackground.withAlpha(1.0f);
}

juce::Colour QMPresetBrowser::textColour() const
{
    return processor.colourScheme.contrast.withAlpha(1.0f);
}

juce::Colour QMPresetBrowser::selectedRowColour() const
{
    return processor.colourScheme.inactive.withAlpha(1.0f);
}

void QMPresetBrowser::applyColourScheme()
{
    const auto text = textColour();
    auto& header = table.getHeader();
    header.setColour(juce::TableHeaderComponent::outlineColourId, text);
    header.setColour(juce::TableHeaderComponent::textColourId, text);
    for (auto* bar : {&table.getVerticalScrollBar(), &table.getHorizontalScrollBar()})
        bar->setColour(juce::ScrollBar::thumbColourId, selectedRowColour());
    searchBox.setColour(juce::TextEditor::textColourId, text);
    searchBox.setColour(juce::TextEditor::highlightColourId, text.withAlpha(0.3f));
    searchBox.applyColourToAllText(text);
    searchBox.setTextToShowWhenEmpty("search...", text.withAlpha(0.6f));
    descriptionHeading.setColour(juce::Label::textColourId, text);
    styleTextCell(descriptionPane, descriptionPane.isEditable());
    editLook->applyColourScheme();
    // Cells take the colours as they are refreshed.
    refreshCells();
    repaint();
}

void QMPresetBrowser::refreshCells()
{
    table.updateContent();
    for (int r = 0; r < rows.getNumVisible(); ++r)
        for (const auto& c : columns)
            if (auto* cell = table.getCellComponent(c.id, r))
                refreshComponentForCell(r, c.id, table.isRowSelected(r), cell);
}

QMPresetBrowser::~QMPresetBrowser()
{
    editSwitch.setLookAndFeel(nullptr);
    table.setModel(nullptr);
}

void QMPresetBrowser::rebuildRows()
{
    scansSeen = manager.getScanCount();
    markedFile = manager.getCurrentFile();
    markedName = manager.getCurrentName();
    if (rows.rebuild(manager))
        table.deselectAllRows();
    refreshCells();
    table.repaint();
    selectedRowsChanged(table.getLastRowSelected());
}

void QMPresetBrowser::followPresetFiles()
{
    if (manager.getScanCount() != scansSeen)
    {
        rebuildRows();
        return;
    }
    if (manager.getCurrentFile() != markedFile || manager.getCurrentName() != markedName)
    {
        markedFile = manager.getCurrentFile();
        markedName = manager.getCurrentName();
        table.repaint();
        selectLoadedRow();
    }
}

void QMPresetBrowser::selectLoadedRow()
{
    // The highlight sits on the loaded preset's row wherever the list put it, and the pane shows that row.
    if (const int current = getCurrentPresetRow(); current >= 0)
    {
        table.selectRow(current);
        table.scrollToEnsureRowIsOnscreen(current);
    }
    else
        table.deselectAllRows();
    selectedRowsChanged(table.getLastRowSelected());
}

int QMPresetBrowser::getCurrentPresetRow() const
{
    // A patch the host restored has its preset's name but no file (a new session knows none): the row
    // of that name is the loaded one.
    const auto file = manager.getCurrentFile();
    return file != juce::File() ? rows.findVisible(file) : rows.findVisibleByName(manager.getCurrentName());
}

void QMPresetBrowser::applySearch(const juce::String& text)
{
    rows.applySearch(text);
    table.updateContent();
    table.repaint();
    // Positions now name other presets: the highlight and the pane go with the loaded one.
    selectLoadedRow();
}

void QMPresetBrowser::refreshVisibleRows()
{
    rows.refreshVisible();
    table.updateContent();
    table.repaint();
}

void QMPresetBrowser::sortRows(int column, bool forwards)
{
    table.deselectAllRows();
    if (column == 0)
        return;
    rows.sort(column, forwards);
    table.updateContent();
    table.repaint();
}

void QMPresetBrowser::setPresetMetadata(int id, int position, int column, const juce::String& text)
{
    rows.setPresetMetadata(manager, id, position, column, text);
}

void QMPresetBrowser::loadPresetOfRow(int position)
{
    const auto cell = getCellText(position, Rows::idColumn);
    const int id = cell.getIntValue();
    if (cell == "-1" || id < 0 || id >= rows.getNumRows())
        return;
    const juce::File file(rows.findById(id)->path);
    if (const int index = manager.presetFiles.indexOf(file); index >= 0 && index < manager.numPresets)
        manager.loadPresetByMenuId(index + manager.menuIdOffset);
    else if (file.existsAsFile())
        manager.loadPresetFile(file);
    presetBar.updatePresetName();
}

bool QMPresetBrowser::isCellEditable(int position, int column) const
{
    const auto* row = rows.getVisible(position);
    return isEditing() && row != nullptr && !row->factory && column >= Rows::artistColumn &&
           column <= Rows::characterColumn;
}

void QMPresetBrowser::styleTextCell(juce::Label& label, bool editable)
{
    label.setColour(juce::Label::textColourId, textColour());
    label.setColour(juce::Label::backgroundColourId,
                    editable ? juce::Colour(editableBackground) : juce::Colour(0x00000000));
}

void QMPresetBrowser::paintRowBackground(juce::Graphics& g, int row, int, int height, bool selected)
{
    if (selected)
        g.fillAll(selectedRowColour());
    // The loaded preset: tinted in the skin's accent, with a bar of it at the left end.
    if (row < 0 || row != getCurrentPresetRow())
        return;
    const auto accent = processor.colourScheme.accent.withAlpha(1.0f);
    // A selected row keeps its own fill, so its text stays readable in the light skin too.
    if (!selected)
        g.fillAll(accent.withAlpha(currentRowTint));
    g.setColour(accent);
    g.fillRect(0, 0, currentRowBar, height);
}

juce::Component* QMPresetBrowser::refreshComponentForCell(int row, int column, bool,
                                                          juce::Component* existing)
{
    if (row < 0 || row >= rows.getNumVisible())
    {
        delete existing;
        return nullptr;
    }
    const bool editable = isCellEditable(row, column);
    if (column == Rows::typeColumn || column == Rows::characterColumn)
    {
        const bool second = column == Rows::characterColumn;
        auto* cell = dynamic_cast<TagColumnCustomComponent*>(existing);
        if (cell == nullptr || cell->useSecondList != second)
        {
            delete existing;
            cell = new TagColumnCustomComponent(*this, second);
        }
        cell->setRowAndColumn(row, column);
        cell->comboBox.setVisible(editable);
        cell->label.setVisible(!editable);
        styleTextCell(cell->label, editable);
        cell->comboBox.setColour(juce::ComboBox::textColourId, textColour());
        cell->repaint();
        return cell;
    }
    auto* cell = dynamic_cast<EditableTextCustomComponent*>(existing);
    if (cell == nullptr)
    {
        delete existing;
        cell = new EditableTextCustomComponent(*this);
    }
    cell->setRowAndColumn(row, column);
    cell->setEditable(editable, false, false);
    cell->setWantsKeyboardFocus(editable);
    cell->setInterceptsMouseClicks(editable, true);
    styleTextCell(*cell, editable);
    return cell;
}

void QMPresetBrowser::cellDoubleClicked(int row, int, const juce::MouseEvent&)
{
    loadPresetOfRow(row);
}

void QMPresetBrowser::sortOrderChanged(int column, bool forwards)
{
    sortRows(column, forwards);
}

void QMPresetBrowser::selectedRowsChanged(int lastRowSelected)
{
    if (lastRowSelected >= 0 && table.isRowSelected(lastRowSelected))
    {
        descriptionPane.setRowAndColumn(lastRowSelected, Rows::descriptionColumn);
        const auto* row = rows.getVisible(lastRowSelected);
        const bool editable = isEditing() && row != nullptr && !row->factory;
        descriptionPane.setEditable(editable, false, false);
        descriptionPane.setWantsKeyboardFocus(editable);
        styleTextCell(descriptionPane, editable);
        return;
    }
    // No row picked: the loaded preset's description, to read.
    const int current = getCurrentPresetRow();
    descriptionPane.setRowAndColumn(current, Rows::descriptionColumn);
    descriptionPane.setEditable(false, false, false);
    descriptionPane.setWantsKeyboardFocus(false);
    styleTextCell(descriptionPane, false);
}

void QMPresetBrowser::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor == &searchBox)
        applySearch(searchBox.getText());
}

void QMPresetBrowser::buttonClicked(juce::Button* button)
{
    if (button != &editSwitch)
        return;
    refreshCells();
    table.repaint();
    selectedRowsChanged(table.getSelectedRow());
}

void QMPresetBrowser::mouseDown(const juce::MouseEvent& e)
{
    dragger.startDraggingComponent(this, e);
}

void QMPresetBrowser::mouseDrag(const juce::MouseEvent& e)
{
    dragger.dragComponent(this, e, &constrainer);
}

void QMPresetBrowser::paint(juce::Graphics& g)
{
    // Opaque to its corners too: the editor behind is covered by the panel's own fill.
    g.fillAll(fillColour());
    const auto area = getLocalBounds().toFloat().reduced(2.0f);
    g.setColour(processor.colourScheme.outline.withAlpha(1.0f));
    g.drawRoundedRectangle(area, cornerSize, outlineThickness);
}

void QMPresetBrowser::resized()
{
    const int w = getWidth(), h = getHeight();
    constrainer.setMinimumOnscreenAmounts(h, w, h, w);
    const int top = searchBox.getBottom();
    table.setBounds(tableX, top, juce::jmax(0, w - 202), juce::jmax(0, h - top - 3));
    const int header = table.getHeaderHeight();
    descriptionHeading.setBounds(w - paneFromRight, table.getY() + 4, paneWidth, header);
    descriptionPane.setBounds(w - paneFromRight, table.getY() + header, paneWidth,
                              juce::jmax(0, table.getHeight() - header));
    editSwitch.setBounds(table.getRight() - editFromTableRight, editTop, editWidth, editHeight);
    editSwitch.toFront(false);
    searchBox.setSize(juce::jmax(0, editSwitch.getX() - searchToEdit - searchX), searchHeight);
    fitColumns();
}

void QMPresetBrowser::fitColumns()
{
    auto& header = table.getHeader();
    const juce::Font titleFont((float)table.getHeaderHeight() * 0.5f, juce::Font::bold);
    const auto cellFont = descriptionPane.getFont();
    const auto widest = [&cellFont](const juce::StringArray& list)
    {
        float w = 0.0f;
        for (const auto& text : list)
            w = juce::jmax(w, cellFont.getStringWidthFloat(text));
        return juce::roundToInt(std::ceil(w));
    };
    const int arrow = table.getHeaderHeight() / 2;
    std::array<int, std::size(columns)> widths{};
    int used = 0, shares = 0;
    for (size_t i = 0; i < std::size(columns); ++i)
    {
        const auto& c = columns[i];
        int w = juce::roundToInt(std::ceil(titleFont.getStringWidthFloat(c.title))) + titleRoom + arrow;
        if (c.id == Rows::idColumn)
            w = juce::jmax(w, idWidth);
        else if (c.id == Rows::nameColumn)
            w = juce::jmax(w, nameMinimum);
        else if (c.id == Rows::typeColumn)
            w = juce::jmax(w, widest(Rows::typeVocabulary()) + cellRoom + comboRoom);
        else if (c.id == Rows::characterColumn)
            w = juce::jmax(w, widest(Rows::characterVocabulary()) + cellRoom + comboRoom);
        else
            w = juce::jmax(w, textMinimum);
        widths[i] = w;
        if (header.isColumnVisible(c.id))
        {
            used += w;
            shares += c.share;
        }
    }
    // The scroll bar's room is kept free, so the columns fit whether it shows or not.
    // (The bar is as wide as the look's default, which the viewport's nominal thickness can fall short of.)
    const int bar =
        juce::jmax(table.getViewport()->getScrollBarThickness(), table.getVerticalScrollBar().getWidth(),
                   getLookAndFeel().getDefaultScrollbarWidth());
    const int room = table.getWidth() - bar - 2 * table.getOutlineThickness();
    const int spare = juce::jmax(0, room - used);
    int given = 0, lastShared = -1;
    for (size_t i = 0; i < std::size(columns); ++i)
        if (columns[i].share > 0 && header.isColumnVisible(columns[i].id))
        {
            const int extra = shares > 0 ? spare * columns[i].share / shares : 0;
            widths[i] += extra;
            given += extra;
            lastShared = static_cast<int>(i);
        }
    if (lastShared >= 0)
        widths[(size_t)lastShared] += spare - given;
    for (size_t i = 0; i < std::size(columns); ++i)
        header.setColumnWidth(columns[i].id, widths[i]);
}
