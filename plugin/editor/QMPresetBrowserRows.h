#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

class QMPresetManager;

// One preset file as the browser lists it. The row is keyed by its file's path; ID is the file's index in
// the preset manager's list when the rows were built.
struct QMPresetBrowserRow
{
    enum Text
    {
        name,
        artist,
        bank,
        type,
        character,
        description
    };

    int ID = -1;
    juce::String path;
    std::array<juce::String, 6> texts;
    bool visible = true;
    bool factory = false;
};

// The browser's data: the rows of all preset files, the visible rows in sort order, the search and the
// write-back of metadata into a preset's "meta" element.
class QMPresetBrowserRowList
{
public:
    enum Column
    {
        idColumn = 1,
        nameColumn,
        artistColumn,
        bankColumn,
        typeColumn,
        characterColumn,
        descriptionColumn
    };

    static const juce::StringArray& typeVocabulary();
    static const juce::StringArray& characterVocabulary();

    // The preset name of a path as the menus show it: after the last separator, before the last full stop.
    static juce::String nameOfPath(const juce::String& path);
    // The words of a search text, cut at blanks as long as the next blank is not the first character.
    static juce::StringArray tokenise(juce::String text);
    // The five metadata texts of a preset file; empty when it can not be parsed or has none.
    static std::array<juce::String, 5> readMetadata(const juce::File& file);
    // Sets one attribute of the file's "meta" element, appending the element when missing. The file is
    // written whole or not at all; a failure says why it was left as it is: gone, unreadable as a preset,
    // holding text that is not UTF-8 (which writing back would lose), or the system's reason.
    static juce::Result writeMetadata(const juce::File& file, const juce::String& attribute,
                                      const juce::String& text);
    // The "meta" attribute a column writes.
    static juce::String attributeForColumn(int column);

    // Reads the rows from the manager's files as they are now: new rows when the path list differs from
    // the last build (true then), else each row's metadata again. The last search still applies.
    bool rebuild(const QMPresetManager& manager);
    // Sets the visible flags for a search text, which later rebuilds keep.
    void applySearch(const juce::String& searchText);
    // The visible position of the row of a file; -1 when none shows it.
    int findVisible(const juce::File& file) const;
    // The visible position of a row of that name, a user's preset before a factory one; -1 when none.
    int findVisibleByName(const juce::String& name) const;
    // The visible rows in row order, sorted by the stored column and direction.
    void refreshVisible();
    // Stores the sort and sorts the visible rows; column 0 leaves them as they are.
    void sort(int column, bool forwards);

    int getNumVisible() const noexcept { return static_cast<int>(visibleRows.size()); }
    int getNumRows() const noexcept { return static_cast<int>(rows.size()); }
    QMPresetBrowserRow* getVisible(int position) const;
    QMPresetBrowserRow* findById(int id) const;
    juce::String getCellText(int position, int column) const;
    const juce::StringArray& getBuiltPaths() const noexcept { return builtPaths; }
    int getSortColumn() const noexcept { return sortColumn; }
    bool isSortedForwards() const noexcept { return sortForwards; }

    // Writes a metadata value for the row with this ID into its file (by the row's path) and into the rows;
    // an ID that no row has writes nothing. Moves the manager's current index to the file. A value that
    // could not be written leaves the rows as the file is, and the manager tells the user why.
    void setPresetMetadata(QMPresetManager& manager, int id, int position, int column,
                           const juce::String& text);

private:
    std::vector<std::unique_ptr<QMPresetBrowserRow>> rows;
    std::vector<QMPresetBrowserRow*> visibleRows;
    juce::StringArray builtPaths;
    juce::String search;
    bool built = false;
    int sortColumn = 0;
    bool sortForwards = true;
};
