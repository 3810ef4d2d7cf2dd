/*
 * Turns folders of preset files into pop-up menus and one flat list, and keeps track of which
 * preset is current. A scan walks the factory, user and extra folders in that order and fills
 * menus and list together, so that a position in the list belongs to one menu item. Stepping,
 * random choice and loading by number go through that list. Saving and deleting ask through the
 * dialogs object, whose answer may come later, and scan again once the disk has changed. The
 * current name, file and index are shared state behind one lock; an empty current file makes a
 * plain save ask for a name.
 */
#include "processor/presets/QMPresetManager.h"

#include "processor/QMPluginProcessor.h"
#include "processor/presets/QMFileNames.h"
#include "processor/presets/QMFolderWalk.h"
#include "processor/presets/QMNativePresetDialogs.h"
#include "processor/presets/QMPresetName.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

QMPresetManager::QMPresetManager(QMPluginProcessor* ownerProcessor) : owner(ownerProcessor)
{
}

QMPresetManager::~QMPresetManager() = default;

// --- scanning ------------------------------------------------------------------------------------------

juce::Array<juce::File> QMPresetManager::scanRoots(int& numFactoryRoots)
{
    // Runs before anything below reads the folder members, so a changed location is picked up by
    // the next scan or refresh.
    setFolders();
    ensureFolders();
    juce::Array<juce::File> roots;
    // An empty path is no root, and a folder named twice would list its presets twice. The factory
    // count is therefore 0, 1 or 2.
    for (const auto& folder : {factoryFolder, installedFactoryFolder})
        if (folder != juce::File() && !roots.contains(folder))
            roots.add(folder);
    numFactoryRoots = roots.size();
    // rescan finds the roots by position: the user folder at numFactoryRoots and the extra one
    // right after it. With two factory roots these are 2 and 3, so a new root must not be slipped
    // in between.
    roots.add(userFolder);
    if (hasExtraFolder())
        roots.add(extraFolder);
    return roots;
}

// Scans again when there was no scan yet, when the list of roots differs from the last one, or
// when the stamps taken by the last walk no longer hold. Otherwise menus and list stay as they
// are, and with them the meaning of the current index.
void QMPresetManager::refresh()
{
    int numFactoryRoots = 0;
    if (!scanned || scanRoots(numFactoryRoots) != scannedRoots || !scannedStamps.unchanged())
        rescan();
}

// Rebuilds menus and list from the disk without asking whether anything changed. The current name,
// file and index are not touched here.
void QMPresetManager::rescan()
{
    int numFactoryRoots = 0;
    const auto roots = scanRoots(numFactoryRoots);
    presetFiles.clear();
    const QMFolderWalk walk(roots, extension, {maxFolderDepth, maxFolderEntries, maxScanMilliseconds},
                            QMFolderWalk::Order::presetNames);

    // One counter runs through all the menus and moves in step with presetFiles: the first file
    // gets menuIdOffset + 1 and index 0, the fifth menuIdOffset + 5 and index 4.
    int runningId = menuIdOffset + 1;
    std::vector<const QMFolderWalk::Folder*> factory;
    for (int i = 0; i < numFactoryRoots; ++i)
        factory.push_back(&walk.getRoot(i));
    fillMenu(factory, factoryMenu, runningId);
    fillMenu({&walk.getRoot(numFactoryRoots)}, userMenu, runningId);
    if (hasExtraFolder())
        fillMenu({&walk.getRoot(numFactoryRoots + 1)}, extraMenu, runningId);
    // The list ends where the bound cut it: its last menu says so.
    listCut = walk.wasCut();
    // The note is a disabled item, so it cannot be picked, and it is not added to presetFiles, so
    // the count below leaves it out.
    if (listCut)
        (hasExtraFolder() ? extraMenu : userMenu).addItem(listCutItemId, getListCutNote(), false);
    numPresets = presetFiles.size();
    // Roots and stamps are kept from this very walk, because refresh compares against them.
    scannedRoots = roots;
    scannedStamps = walk.getStamps();
    ++scanCount;
    scanned = true;
}

// Makes the first scan on demand. Later changes on disk go unnoticed here; refresh looks for
// those.
void QMPresetManager::ensureScanned()
{
    if (!scanned)
        rescan();
}

// Creates the folders presets are saved to, so that a scan or a file dialog finds them there.
// Factory folders are not created.
void QMPresetManager::ensureFolders()
{
    if (userFolder != juce::File() && !userFolder.isDirectory())
        userFolder.createDirectory();
    if (hasExtraFolder() && extraFolder != juce::File() && !extraFolder.isDirectory())
        extraFolder.createDirectory();
}

juce::PopupMenu QMPresetManager::getFactoryPresetsMenu()
{
    ensureScanned();
    return factoryMenu;
}

juce::PopupMenu QMPresetManager::getUserPresetsMenu()
{
    ensureScanned();
    return userMenu;
}

// Fills one menu from one or more folders shown as if they were one, and calls itself for
// sub-folders. Files join presetFiles in the order the menus show them, a sub-menu's files at the
// place of that sub-menu, so stepping through the list follows the menus from top to bottom.
void QMPresetManager::fillMenu(const std::vector<const QMFolderWalk::Folder*>& folders, juce::PopupMenu& menu,
                               int& runningId)
{
    menu = juce::PopupMenu();
    struct Shown
    {
        // Points into the walk's own entries, so the walk has to live until the menus are filled.
        const QMFolderWalk::Entry* entry;
        juce::String name;
    };
    std::vector<Shown> entries;
    for (const auto* folder : folders)
        for (const auto& entry : folder->entries)
            entries.push_back({&entry, QMFileNames::shownName(entry.file)});
    // By name in the browser's order; the same name in two factory folders keeps the folders' order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Shown& a, const Shown& b)
                     { return QMPresetName::compareForListing(a.name, b.name) < 0; });

    // Names of sub-folders already turned into a sub-menu. With "Bass" in both factory folders,
    // the first "Bass" gathers both and the second is skipped. Files of the same name are not
    // merged; each keeps its own item.
    std::set<juce::String> foldersDone;
    for (const auto& [entry, shownName] : entries)
    {
        if (entry->folder != nullptr)
        {
            // Sub-folders of the same name in several factory folders make one sub-menu.
            const auto name = QMFileNames::shownFileName(entry->file);
            if (!foldersDone.insert(name).second)
                continue;
            std::vector<const QMFolderWalk::Folder*> same;
            for (const auto& other : entries)
                if (other.entry->folder != nullptr && QMFileNames::shownFileName(other.entry->file) == name)
                    same.push_back(other.entry->folder);
            juce::PopupMenu subMenu;
            fillMenu(same, subMenu, runningId);
            menu.addSubMenu(name, subMenu);
        }
        else
        {
            // Item, list entry and counter belong together: leaving out one of the three would
            // shift the index of the presets after it.
            menu.addItem(runningId, shownName, true, false);
            presetFiles.add(entry->file);
            ++runningId;
        }
    }
}

juce::String QMPresetManager::getListCutNote()
{
    // The bound with its thousands marked, as a reader counts it.
    const auto digits = juce::String(maxFolderEntries);
    juce::String bound;
    for (int i = 0; i < digits.length(); ++i)
    {
        // A comma goes in wherever the digits left are a multiple of three: 12500 gets one before
        // its third digit, with three left, and reads 12,500. The test for i > 0 keeps 100 from
        // becoming ",100".
        if (i > 0 && (digits.length() - i) % 3 == 0)
            bound << ",";
        bound << digits[i];
    }
    return "(only the first " + bound + " presets are listed)";
}

// True for a file at any depth below a factory folder. saveCurrentPreset relies on it to ask for a
// new name instead of overwriting such a file.
bool QMPresetManager::isFactoryPreset(const juce::File& file) const
{
    for (const auto& folder : {factoryFolder, installedFactoryFolder})
        if (folder != juce::File() && file.isAChildOf(folder))
            return true;
    return false;
}

// Steps round the ends and is no modulo: with five presets, -1 gives 4, while 5 and 7 both give 0.
// An empty list gives 0 too, so callers still have to check the file they get.
int QMPresetManager::wrap(int index) const noexcept
{
    if (numPresets <= 0)
        return 0;
    if (index < 0)
        return numPresets - 1;
    if (index >= numPresets)
        return 0;
    return index;
}

// --- loading -------------------------------------------------------------------------------------------

void QMPresetManager::loadAndTrack(const juce::File& file)
{
    // After a failed load no file is current, so a later save asks for a name rather than
    // overwriting the file that could not be read.
    if (loadFile(file))
        setCurrentFile(file);
    else
        setCurrentFile({});
}

// An empty path or a missing file is ignored and the current preset stays. The index is not
// changed here, so after a file picked in the chooser, next and previous go on from the old place.
void QMPresetManager::loadPresetFile(const juce::File& file)
{
    if (file.getFullPathName().isNotEmpty() && file.exists())
        loadAndTrack(file);
}

void QMPresetManager::loadPresetByMenuId(int n)
{
    ensureScanned();
    // The number is menuIdOffset plus the index counted from zero; one outside the list goes to an
    // end by wrap.
    const int index = wrap(n - menuIdOffset);
    // The index moves before the file is checked, so stepping can get past a preset that has
    // vanished since the scan.
    setCurrentIndex(index);
    const auto file = presetFiles[index];
    if (file.getFullPathName().isNotEmpty() && file.exists())
        loadAndTrack(file);
}

void QMPresetManager::loadPreviousPreset()
{
    loadPresetFile(getPreviousPresetFile());
}

void QMPresetManager::loadNextPreset()
{
    loadPresetFile(getNextPresetFile());
}

void QMPresetManager::loadRandomPreset()
{
    ensureScanned();
    // The check also keeps the remainder from dividing by zero.
    if (numPresets > 0)
        loadPresetByMenuId(std::rand() % numPresets + menuIdOffset);
}

void QMPresetManager::loadPresetWithChooser()
{
    ensureFolders();
    // The dialog may answer after this manager is gone; the weak reference then gives null and the
    // answer is dropped.
    const juce::WeakReference<QMPresetManager> self(this);
    getDialogs().chooseFile("Please choose a Preset file...", userFolder, getFilePattern(), false,
                            [self](const juce::File& file)
                            {
                                if (auto* manager = self.get())
                                    manager->loadPresetFile(file);
                            });
}

juce::File QMPresetManager::getPreviousPresetFile()
{
    return getPresetFileAt(getCurrentIndex() - 1);
}

juce::File QMPresetManager::getNextPresetFile()
{
    return getPresetFileAt(getCurrentIndex() + 1);
}

// Moves the current index as well as returning the file, so asking twice for the next preset goes
// two steps on, even if nothing is loaded.
juce::File QMPresetManager::getPresetFileAt(int index)
{
    ensureScanned();
    const int wrapped = wrap(index);
    setCurrentIndex(wrapped);
    return presetFiles[wrapped];
}

// --- saving, deleting, resetting -----------------------------------------------------------------------

void QMPresetManager::savePresetAs()
{
    ensureFolders();
    const juce::WeakReference<QMPresetManager> self(this);
    getDialogs().chooseName("Please name your Preset file...", userFolder, getFilePattern(),
                            [self](const juce::File& folder, const juce::String& name)
                            {
                                if (auto* manager = self.get())
                                    manager->saveAsChosen(folder, name);
                            });
}

// Checks the name, asks before replacing an existing file, and only then hands over to saveAs. A
// refused name or a Cancel leaves disk and current preset as they were.
void QMPresetManager::saveAsChosen(const juce::File& folder, const juce::String& typed)
{
    if (folder.getFullPathName().isEmpty())
        return;
    // Separators in the name would make folders: it is checked as one file name before anything is
    // written.
    const auto name = typed.containsAnyOf("/\\") ? typed : nameTyped(typed);
    if (const auto problem = QMPresetName::findProblem(name); problem.isNotEmpty())
    {
        getDialogs().showError("Preset Not Saved", problem);
        return;
    }
    // Trimmed again because dropping a typed extension can leave a space that stood before it.
    const auto file = folder.getChildFile(name.trim() + extension);
    if (file.exists())
    {
        const juce::WeakReference<QMPresetManager> self(this);
        getDialogs().askOkCancel("Replace Preset?",
                                 "A preset named '" + QMPresetName::forMessage(QMFileNames::shownName(file)) +
                                     "' already exists. Do you want to replace it?",
                                 [self, file](bool ok)
                                 {
                                     if (auto* manager = self.get(); manager != nullptr && ok)
                                         manager->saveAs(file);
                                 });
        return;
    }
    saveAs(file);
}

// Drops the extension once and in any case of letters, so that typing it does not double it when
// saveAsChosen appends it.
juce::String QMPresetManager::nameTyped(const juce::String& fileName) const
{
    // Full stops belong to the name ("Lead v1.2"); only the family's own extension is dropped.
    const auto trimmed = fileName.trim();
    return trimmed.endsWithIgnoreCase(extension) ? trimmed.dropLastCharacters(extension.length()) : trimmed;
}

void QMPresetManager::saveAs(const juce::File& file)
{
    const int index = getCurrentIndex();
    const auto previousName = getCurrentName();
    // The name goes into the preset, so it is set before the file is written.
    setCurrentName(QMFileNames::shownName(file));
    if (const auto saved = saveFile(file); saved.failed())
    {
        // The preset in use is still the old one, so it gets its name back; file and index were
        // not changed yet.
        setCurrentName(previousName);
        showNotWritten(file, saved);
        return;
    }
    setCurrentFile(file);
    rescan();
    setCurrentIndex(index);
}

void QMPresetManager::showNotWritten(const juce::File& file, const juce::Result& failure)
{
    getDialogs().showError("Preset Not Saved",
                           "'" + QMPresetName::forMessage(QMFileNames::shownName(file)) +
                               "' could not be written to the folder '" +
                               QMPresetName::forMessage(file.getParentDirectory().getFullPathName()) +
                               "': " + failure.getErrorMessage() + ".");
}

// Overwrites in place only when the current file exists, lies outside the factory folders and the
// name is not "Default". In other cases it asks for a name, and saveAs does its own scan once that
// is answered.
void QMPresetManager::saveCurrentPreset()
{
    const auto file = getCurrentFile();
    if (isFactoryPreset(file) || getCurrentName() == "Default" || file == juce::File() ||
        !file.existsAsFile())
    {
        savePresetAs();
    }
    else
    {
        const auto previousName = getCurrentName();
        setCurrentName(QMFileNames::shownName(file));
        if (const auto saved = saveFile(file); saved.failed())
        {
            setCurrentName(previousName);
            showNotWritten(file, saved);
        }
    }
    rescan();
}

bool QMPresetManager::deletePresetFile(const juce::File& file)
{
    // deleteFile also reports success for a file that was not there, so the second test settles
    // whether it is gone.
    return file.deleteFile() && !file.existsAsFile();
}

void QMPresetManager::deleteCurrentPreset()
{
    const auto file = getCurrentFile();
    const auto name = getCurrentName();
    if (name == "Default" || !file.existsAsFile())
        return;
    const juce::WeakReference<QMPresetManager> self(this);
    // File and name are copied into the answer, so it deletes the preset the question named even
    // if another was loaded meanwhile.
    getDialogs().askOkCancel(
        "Delete Preset?",
        "Are you sure that you wish to delete '" + QMPresetName::forMessage(name) + "'? " + deleteConsequence,
        [self, file, name](bool ok)
        {
            auto* manager = self.get();
            if (manager == nullptr || !ok)
                return;
            // A failed delete keeps the current preset and says so.
            if (!manager->deletePresetFile(file))
            {
                manager->getDialogs().showError("Preset Not Deleted", "'" + QMPresetName::forMessage(name) +
                                                                          "' could not be deleted.");
                return;
            }
            manager->resetToDefaultPreset();
            manager->rescan();
        });
}

void QMPresetManager::resetToDefaultPreset()
{
    {
        const juce::ScopedLock sl(currentLock);
        currentName = "Default";
        currentFile = juce::File();
        currentIndex = 0;
    }
    // Called after the lock is released, so readers of the current preset do not wait for the
    // reset.
    resetToDefaults();
}

// Unlike a reset this keeps the index, so next and previous go on from the preset used before.
void QMPresetManager::randomizeCurrent()
{
    {
        const juce::ScopedLock sl(currentLock);
        currentName = "Random";
        currentFile = juce::File();
    }
    randomize();
}

// Keeps the name, unlike resetToDefaultPreset, and leaves the sound settings alone.
void QMPresetManager::clearCurrentFile()
{
    const juce::ScopedLock sl(currentLock);
    currentFile = juce::File();
    currentIndex = 0;
}

// --- the current preset --------------------------------------------------------------------------------

juce::String QMPresetManager::getCurrentName() const
{
    const juce::ScopedLock sl(currentLock);
    return currentName;
}

void QMPresetManager::setCurrentName(const juce::String& name)
{
    const juce::ScopedLock sl(currentLock);
    currentName = name;
}

juce::File QMPresetManager::getCurrentFile() const
{
    const juce::ScopedLock sl(currentLock);
    return currentFile;
}

void QMPresetManager::setCurrentFile(const juce::File& file)
{
    const juce::ScopedLock sl(currentLock);
    currentFile = file;
}

int QMPresetManager::getCurrentIndex() const
{
    const juce::ScopedLock sl(currentLock);
    return currentIndex;
}

void QMPresetManager::setCurrentIndex(int index)
{
    const juce::ScopedLock sl(currentLock);
    currentIndex = index;
}

// Drops a file that no longer matches the name: with the file shown as "Lead" and the name
// "Random", the file is cleared, the index goes to 0 and the name stays. Both are compared under
// one lock so they belong to the same moment.
void QMPresetManager::forgetFileUnlessNamed()
{
    const juce::ScopedLock sl(currentLock);
    if (currentFile != juce::File() && QMFileNames::shownName(currentFile) != currentName)
    {
        currentFile = juce::File();
        currentIndex = 0;
    }
}

// --- the dialogs seam ----------------------------------------------------------------------------------

void QMPresetManager::setDialogs(std::unique_ptr<QMPresetDialogs> newDialogs)
{
    dialogs = std::move(newDialogs);
}

QMPresetDialogs& QMPresetManager::getDialogs()
{
    // Built at first use, so a manager given other dialogs beforehand never creates the native
    // ones.
    if (dialogs == nullptr)
        dialogs = std::make_unique<QMNativePresetDialogs>([this] { return getDialogOpener(); });
    return *dialogs;
}

juce::Component* QMPresetManager::getDialogOpener() const
{
    return owner != nullptr ? owner->editorComponent.get() : nullptr;
}
