#include "processor/presets/QMPresetManager.h"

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

void QMPresetManager::rescan()
{
    setFolders();
    ensureFolders();
    presetFiles.clear();

    int runningId = menuIdOffset + 1;
    juce::Array<juce::File> factoryFolders;
    for (const auto& folder : {factoryFolder, installedFactoryFolder})
        if (folder != juce::File() && !factoryFolders.contains(folder))
            factoryFolders.add(folder);
    fillMenu(factoryFolders, factoryMenu, runningId, 0);
    fillMenu({userFolder}, userMenu, runningId, 0);
    if (hasExtraFolder())
        fillMenu({extraFolder}, extraMenu, runningId, 0);
    numPresets = presetFiles.size();
    ++scanCount;
}

void QMPresetManager::ensureFolders()
{
    if (userFolder != juce::File() && !userFolder.isDirectory())
        userFolder.createDirectory();
    if (hasExtraFolder() && extraFolder != juce::File() && !extraFolder.isDirectory())
        extraFolder.createDirectory();
}

void QMPresetManager::addFolderToMenu(const juce::File& folder, juce::PopupMenu& menu, int& runningId)
{
    fillMenu({folder}, menu, runningId, 0);
}

void QMPresetManager::fillMenu(const juce::Array<juce::File>& folders, juce::PopupMenu& menu, int& runningId,
                               int depth)
{
    menu = juce::PopupMenu();
    // Bounded, so a folder linked into itself cannot recurse without end.
    if (depth > maxFolderDepth)
        return;

    std::vector<juce::File> entries;
    for (const auto& folder : folders)
        if (folder.isDirectory())
            for (const auto& child : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
                entries.push_back(child);
    // By name in the browser's order; the same name in two factory folders keeps the folders' order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const juce::File& a, const juce::File& b)
                     {
                         return QMPresetName::compareForListing(a.getFileNameWithoutExtension(),
                                                                b.getFileNameWithoutExtension()) < 0;
                     });

    std::set<juce::String> foldersDone;
    for (const auto& entry : entries)
    {
        if (entry.isDirectory())
        {
            // Sub-folders of the same name in several factory folders make one sub-menu.
            const auto name = entry.getFileName();
            if (!foldersDone.insert(name).second)
                continue;
            juce::Array<juce::File> same;
            for (const auto& other : entries)
                if (other.isDirectory() && other.getFileName() == name)
                    same.add(other);
            juce::PopupMenu subMenu;
            fillMenu(same, subMenu, runningId, depth + 1);
            menu.addSubMenu(name, subMenu);
        }
        else if (entry.hasFileExtension(extension))
        {
            menu.addItem(runningId, entry.getFileNameWithoutExtension(), true, false);
            presetFiles.add(entry);
            ++runningId;
        }
    }
}

bool QMPresetManager::isFactoryPreset(const juce::File& file) const
{
    for (const auto& folder : {factoryFolder, installedFactoryFolder})
        if (folder != juce::File() && file.isAChildOf(folder))
            return true;
    return false;
}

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
    if (loadFile(file))
        setCurrentFile(file);
    else
        setCurrentFile({});
}

void QMPresetManager::loadPresetFile(const juce::File& file)
{
    if (file.getFullPathName().isNotEmpty() && file.exists())
        loadAndTrack(file);
}

void QMPresetManager::loadPresetByMenuId(int n)
{
    const int index = wrap(n - menuIdOffset);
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
    if (numPresets > 0)
        loadPresetByMenuId(std::rand() % numPresets + menuIdOffset);
}

void QMPresetManager::loadPresetWithChooser()
{
    ensureFolders();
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

juce::File QMPresetManager::getPresetFileAt(int index)
{
    const int wrapped = wrap(index);
    setCurrentIndex(wrapped);
    return presetFiles[wrapped];
}

// --- saving, deleting, resetting -----------------------------------------------------------------------

void QMPresetManager::savePresetAs()
{
    ensureFolders();
    const juce::WeakReference<QMPresetManager> self(this);
    getDialogs().chooseFile("Please name your Preset file...", userFolder, getFilePattern(), true,
                            [self](const juce::File& chosen)
                            {
                                if (auto* manager = self.get())
                                    manager->saveAsChosen(chosen);
                            });
}

void QMPresetManager::saveAsChosen(const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;
    // The typed name is what lies below the deepest folder that exists: separators in it would make
    // folders, so it is checked as one file name before anything is written.
    auto folder = chosen.getParentDirectory();
    while (!folder.isDirectory() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();
    const auto typed = chosen.getRelativePathFrom(folder);
    const auto name = chosen.isDirectory()         ? juce::String()
                      : typed.containsAnyOf("/\\") ? typed
                                                   : nameTyped(chosen.getFileName());
    if (const auto problem = QMPresetName::findProblem(name); problem.isNotEmpty())
    {
        getDialogs().showError("Preset Not Saved", problem);
        return;
    }
    const auto file = folder.getChildFile(name.trim() + extension);
    if (file.exists())
    {
        const juce::WeakReference<QMPresetManager> self(this);
        getDialogs().askOkCancel("Replace Preset?",
                                 "A preset named '" +
                                     QMPresetName::forMessage(file.getFileNameWithoutExtension()) +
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
    setCurrentName(file.getFileNameWithoutExtension());
    if (!saveFile(file))
    {
        setCurrentName(previousName);
        showNotWritten(file);
        return;
    }
    setCurrentFile(file);
    rescan();
    setCurrentIndex(index);
}

void QMPresetManager::showNotWritten(const juce::File& file)
{
    getDialogs().showError("Preset Not Saved",
                           "'" + QMPresetName::forMessage(file.getFileNameWithoutExtension()) +
                               "' could not be written to the folder '" +
                               QMPresetName::forMessage(file.getParentDirectory().getFullPathName()) + "'.");
}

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
        setCurrentName(file.getFileNameWithoutExtension());
        if (!saveFile(file))
            showNotWritten(file);
    }
    rescan();
}

bool QMPresetManager::deletePresetFile(const juce::File& file)
{
    return file.deleteFile() && !file.existsAsFile();
}

void QMPresetManager::deleteCurrentPreset()
{
    const auto file = getCurrentFile();
    const auto name = getCurrentName();
    if (name == "Default" || !file.existsAsFile())
        return;
    const juce::WeakReference<QMPresetManager> self(this);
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
    resetToDefaults();
}

void QMPresetManager::randomizeCurrent()
{
    {
        const juce::ScopedLock sl(currentLock);
        currentName = "Random";
        currentFile = juce::File();
    }
    randomize();
}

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

void QMPresetManager::forgetFileUnlessNamed()
{
    const juce::ScopedLock sl(currentLock);
    if (currentFile != juce::File() && currentFile.getFileNameWithoutExtension() != currentName)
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
    if (dialogs == nullptr)
        dialogs = std::make_unique<QMNativePresetDialogs>();
    return *dialogs;
}
