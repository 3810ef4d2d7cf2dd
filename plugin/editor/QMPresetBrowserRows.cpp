/*
 * Keeps the rows behind the preset table: the name and metadata of each preset file, which rows
 * match the search, and the order they show in. Rebuilding takes the file paths from the preset
 * manager, reads the metadata from disk, then runs the stored search, which refills the visible
 * list and sorts it again by the stored column. The full list owns the rows and stays in ID order,
 * while the visible list holds plain pointers into it and is what sorting rearranges. A position
 * therefore means a place in the visible list and changes with search and sort, whereas an ID
 * holds until the set of files changes. Edits go to the file first and reach the row's text once
 * the write has succeeded.
 */
#include "editor/QMPresetBrowserRows.h"

#include "processor/presets/QMFileNames.h"
#include "processor/presets/QMPresetManager.h"
#include "processor/presets/QMPresetMeta.h"
#include "processor/presets/QMPresetName.h"
#include "processor/state/QMFileWriter.h"
#include "processor/state/QMXmlReader.h"

#include <algorithm>

namespace
{
// Ignores case and the order of the words. Empty words are skipped, so a list holding nothing else
// matches every text.
bool containsAll(const juce::String& text, const juce::StringArray& words)
{
    for (const auto& word : words)
        if (word.isNotEmpty() && !text.containsIgnoreCase(word))
            return false;
    return true;
}
} // namespace

// Built on the first call and kept for the rest of the run, so callers may hold on to the
// reference.
const juce::StringArray& QMPresetBrowserRowList::typeVocabulary()
{
    static const juce::StringArray list{"None",   "Ambient", "Bass",  "Drum", "FX",    "Lead",
                                        "Horn",   "Mallet",  "Mono",  "Pad",  "Piano", "Riser",
                                        "String", "Stab",    "Vocal", "Wind"};
    return list;
}

const juce::StringArray& QMPresetBrowserRowList::characterVocabulary()
{
    static const juce::StringArray list{
        "None",         "Acoustic", "Airy ",      "Analog",    "Arpeggiated", "Bright", "Clean",    "Dark",
        "Deep",         "Digital",  "Dirty",      "Distorted", "Dry",         "EDM",    "Evolving", "Fast",
        "Filtered",     "FM",       "Generative", "Granular",  "Hip Hop",     "Huge",   "Layered",  "LoFi",
        "Long Release", "Melodic",  "Processed",  "Nostalgic", "Seed",        "Slow",   "Surround"};
    return list;
}

juce::String QMPresetBrowserRowList::nameOfPath(const juce::String& path)
{
    // As the menus show it, whatever bytes the name holds.
    const auto bytes = path.toStdString();
    // Without a separator the whole text is taken as the name; otherwise "/a/b/Pad.x" passes
    // "Pad.x" on.
    const auto separator = bytes.rfind('/');
    return QMFileNames::shownName(
        std::string_view(bytes).substr(separator == std::string::npos ? 0 : separator + 1));
}

// Takes the text by value because the loop eats it from the front. "warm pad " gives "warm", "pad"
// and an empty last word, which containsAll skips.
juce::StringArray QMPresetBrowserRowList::tokenise(juce::String text)
{
    juce::StringArray words;
    for (int blank = text.indexOfChar(' '); blank > 0; blank = text.indexOfChar(' '))
    {
        words.add(text.substring(0, blank));
        text = text.substring(blank + 1);
    }
    words.add(text);
    return words;
}

// A file without readable metadata gives five empty texts, and a missing attribute gives an empty
// one.
std::array<juce::String, 5> QMPresetBrowserRowList::readMetadata(const juce::File& file)
{
    std::array<juce::String, 5> meta;
    if (const auto element = QMPresetMeta::readFrom(file))
    {
        // The order must match the row's text slots after the name, since rebuild copies entry m
        // to slot m + 1 and the columns count through the same slots.
        const char* names[] = {"artist", "bank", "tag", "character", "description"};
        for (size_t i = 0; i < meta.size(); ++i)
            meta[i] = element->getStringAttribute(names[i]);
    }
    return meta;
}

// Every column without a case of its own yields "description", so a caller has to check the
// column's range first, as setPresetMetadata does.
juce::String QMPresetBrowserRowList::attributeForColumn(int column)
{
    switch (column)
    {
    case artistColumn:
        return "artist";
    case bankColumn:
        return "bank";
    case typeColumn:
        return "tag";
    case characterColumn:
        return "character";
    default:
        return "description";
    }
}

juce::Result QMPresetBrowserRowList::writeMetadata(const juce::File& file, const juce::String& attribute,
                                                   const juce::String& text)
{
    if (!file.existsAsFile())
        return juce::Result::fail("the file no longer exists");
    // The preset reader's own bounds: a file it would refuse, or could read only by mending it, is left
    // as it is.
    auto root = QMXmlReader::fromFileToRewrite(file);
    if (root == nullptr)
    {
        // The second, more lenient read only picks the message: a file that fails here too is
        // unreadable, one that passes could be read but not rewritten without loss.
        if (QMXmlReader::fromFile(file) == nullptr)
            return juce::Result::fail("the file could not be read as a preset");
        return juce::Result::fail("the file holds text that is not UTF-8, which writing it back would lose. "
                                  "Load the preset and save it to store it as UTF-8, then edit it again");
    }
    // A preset without a metadata element gets a new one, which the root owns, so the pointer must
    // not outlive it.
    auto* meta = QMPresetMeta::find(*root);
    if (meta == nullptr)
        meta = root->createNewChildElement(QMPresetMeta::tag);
    meta->setAttribute(attribute, text);
    // Written whole or not at all, so a failure never truncates the preset; names that are not XML names
    // are not written back.
    return QMFileWriter::writeXml(*root, file, {.createFolder = true});
}

bool QMPresetBrowserRowList::rebuild(const QMPresetManager& manager)
{
    // Bounded by both the manager's count and the size of its file array, so a count larger than
    // the array never reads past its end.
    juce::StringArray paths;
    for (int i = 0; i < manager.numPresets && i < manager.presetFiles.size(); ++i)
        paths.add(manager.presetFiles.getReference(i).getFullPathName());
    // The comparison includes the order of the paths. The flag makes the first call count as a
    // change even when there are no presets and both lists are empty.
    const bool sameFiles = built && paths == builtPaths;
    if (!sameFiles)
    {
        built = true;
        builtPaths = paths;
        // Emptied before the rows are destroyed, because it points into them.
        visibleRows.clear();
        rows.clear();
        const bool allFactory = manager.factoryFolder.getFullPathName().isEmpty();
        for (int i = 0; i < paths.size(); ++i)
        {
            auto row = std::make_unique<QMPresetBrowserRow>();
            // The ID equals the row's index in the full list; findById relies on this, so that
            // list must never be reordered.
            row->ID = i;
            row->path = paths[i];
            row->factory = allFactory || manager.isFactoryPreset(juce::File(paths[i]));
            row->texts[QMPresetBrowserRow::name] = nameOfPath(paths[i]);
            rows.push_back(std::move(row));
        }
    }
    // A file saved over since the last build shows what it holds now.
    for (auto& row : rows)
    {
        const auto meta = readMetadata(juce::File(row->path));
        for (size_t m = 0; m < meta.size(); ++m)
            row->texts[m + 1] = meta[m];
    }
    // Runs even for unchanged files, as the metadata just read may alter which rows match and how
    // they sort.
    applySearch(search);
    return !sameFiles;
}

void QMPresetBrowserRowList::applySearch(const juce::String& searchText)
{
    search = searchText;
    const auto words = tokenise(searchText);
    for (auto& row : rows)
    {
        if (searchText.isEmpty())
        {
            row->visible = true;
            continue;
        }
        // All words must occur in the same text. "dark pad" finds a preset named "Dark Pad 2", but
        // not one whose only matches are the type "Pad" and the character "Dark".
        row->visible = std::any_of(row->texts.begin(), row->texts.end(),
                                   [&words](const juce::String& text) { return containsAll(text, words); });
    }
    refreshVisible();
}

void QMPresetBrowserRowList::refreshVisible()
{
    visibleRows.clear();
    for (auto& row : rows)
        if (row->visible)
            visibleRows.push_back(row.get());
    // The list was just refilled in ID order, so the last chosen sort has to be applied again.
    sort(sortColumn, sortForwards);
}

void QMPresetBrowserRowList::sort(int column, bool forwards)
{
    // Column 0 stands for no sorting: the current order and the remembered column stay as they
    // are.
    if (column == 0)
        return;
    sortColumn = column;
    sortForwards = forwards;
    const auto compare = [column](const QMPresetBrowserRow* a, const QMPresetBrowserRow* b)
    {
        if (column == idColumn)
            return a->ID < b->ID ? -1 : (a->ID > b->ID ? 1 : 0);
        if (column >= nameColumn && column <= descriptionColumn)
            return QMPresetName::compareForListing(a->texts[(size_t)(column - nameColumn)],
                                                   b->texts[(size_t)(column - nameColumn)]);
        return 0;
    };
    // Rows with equal keys keep one order, by name and then by ID, whichever way the column sorts.
    const auto less = [&compare, forwards](const QMPresetBrowserRow* a, const QMPresetBrowserRow* b)
    {
        if (const int key = compare(a, b); key != 0)
            return forwards ? key < 0 : key > 0;
        if (const int name = QMPresetName::compareForListing(a->texts[QMPresetBrowserRow::name],
                                                             b->texts[QMPresetBrowserRow::name]);
            name != 0)
            return name < 0;
        return a->ID < b->ID;
    };
    std::sort(visibleRows.begin(), visibleRows.end(), less);
}

QMPresetBrowserRow* QMPresetBrowserRowList::getVisible(int position) const
{
    return position >= 0 && position < getNumVisible() ? visibleRows[(size_t)position] : nullptr;
}

int QMPresetBrowserRowList::findVisible(const juce::File& file) const
{
    if (file == juce::File())
        return -1;
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (juce::File(visibleRows[i]->path) == file)
            return static_cast<int>(i);
    return -1;
}

// A user preset wins over a factory one of the same name. With a factory match at position 2 and a
// user match at 5 the result is 5; with factory matches at 2 and 6 it is 2.
int QMPresetBrowserRowList::findVisibleByName(const juce::String& name) const
{
    if (name.isEmpty())
        return -1;
    int found = -1;
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (visibleRows[i]->texts[QMPresetBrowserRow::name] == name)
        {
            if (!visibleRows[i]->factory)
                return static_cast<int>(i);
            if (found < 0)
                found = static_cast<int>(i);
        }
    return found;
}

QMPresetBrowserRow* QMPresetBrowserRowList::findById(int id) const
{
    return id >= 0 && id < getNumRows() ? rows[(size_t)id].get() : nullptr;
}

juce::String QMPresetBrowserRowList::getCellText(int position, int column) const
{
    const auto* row = getVisible(position);
    if (row == nullptr)
        return "-1";
    if (column == idColumn)
        return juce::String(row->ID);
    if (column >= nameColumn && column <= descriptionColumn)
        return row->texts[(size_t)(column - nameColumn)];
    return "-1";
}

void QMPresetBrowserRowList::setPresetMetadata(QMPresetManager& manager, int id, int position, int column,
                                               const juce::String& text)
{
    // Looked up by ID, since a search or sort may have moved another row to the given position.
    auto* row = findById(id);
    if (row == nullptr)
        return;
    const juce::File file(row->path);
    // The edited preset becomes the manager's current one before the write, and remains so if the
    // write fails.
    if (const int index = manager.presetFiles.indexOf(file); index >= 0)
        manager.setCurrentIndex(index);
    if (column >= artistColumn && column <= descriptionColumn)
    {
        // A text that could not be written is not shown as if it had been.
        if (const auto written = writeMetadata(file, attributeForColumn(column), text); written.failed())
        {
            manager.showNotWritten(file, written);
            return;
        }
    }
    if (column < nameColumn || column > descriptionColumn)
        return;
    // The list is neither filtered nor sorted again here, so an edited row keeps its place until
    // the next search, sort or rebuild.
    const auto slot = (size_t)(column - nameColumn);
    if (auto* shown = getVisible(position); shown != nullptr && shown->ID == id)
        shown->texts[slot] = text;
    row->texts[slot] = text;
}
