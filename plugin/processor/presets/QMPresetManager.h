#pragma once

#include "processor/presets/QMFolderWalk.h"
#include "processor/presets/QMPresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class QMPluginProcessor;

// Manages one family of preset files: a factory folder for all users and a user folder, scanned into
// popup menus and into one flat list that stepping walks (factory presets first, then the user's, each
// depth first in menu order). It keeps the current preset's name and file and offers save, save as,
// load, stepping, random, delete and reset. What a preset holds is the business of the subclasses.
//
// Every operation runs on the message thread. The current name, file and index may also be written by
// a host thread restoring the plug-in state, so they are kept behind a lock.
class QMPresetManager
{
public:
    explicit QMPresetManager(QMPluginProcessor* owner);
    virtual ~QMPresetManager();

    // --- what the families fill in ---------------------------------------------------------------
    virtual void setFolders() = 0;
    // A failure, with the system's reason, when the file could not be written.
    virtual juce::Result saveFile(const juce::File& file) = 0;
    // False when the file held no preset of this family (nothing was loaded).
    virtual bool loadFile(const juce::File& file) = 0;
    virtual void resetToDefaults() = 0;
    virtual void randomize() = 0;
    virtual void unlockAll() = 0;
    virtual bool hasExtraFolder() const { return false; }

    // --- scanning ----------------------------------------------------------------------------------
    // Reads the folders now (QMFolderWalk's bounds), filling the menus and the list.
    void rescan();
    // Reads them again only when they may have changed since the last reading (FolderStamps), which a menu
    // asks each time it opens: the walk through a large folder stays off the click.
    void refresh();
    // Nothing reads the folders until a menu or the list is first needed: building the manager costs
    // nothing, and the accessors below scan first. Those who read the list itself call this.
    void ensureScanned();
    // The next reader scans again (the folders changed with the family's type).
    void markStale() noexcept { scanned = false; }
    // Counts the rescans, so views of the files know when to read them again.
    int getScanCount() const noexcept { return scanCount; }
    void ensureFolders();
    juce::PopupMenu getFactoryPresetsMenu();
    juce::PopupMenu getUserPresetsMenu();
    juce::String getFilePattern() const { return "*" + extension; }
    // True when the last scan reached a bound of the folder walk: the list holds the first presets in its
    // order, and the last menu ends in a disabled item that says so (getListCutNote).
    bool wasListCut() const noexcept { return listCut; }
    static juce::String getListCutNote();
    // The disabled item's id, which no preset or command uses.
    static constexpr int listCutItemId = -1000;
    // True for files anywhere below a factory folder.
    bool isFactoryPreset(const juce::File& file) const;

    // --- loading -----------------------------------------------------------------------------------
    void loadPresetFile(const juce::File& file);
    // n is a menu item id minus one.
    void loadPresetByMenuId(int n);
    void loadPreviousPreset();
    void loadNextPreset();
    void loadRandomPreset();
    void loadPresetWithChooser();
    juce::File getPreviousPresetFile();
    juce::File getNextPresetFile();
    juce::File getPresetFileAt(int index);

    // --- saving, deleting, resetting ---------------------------------------------------------------
    void savePresetAs();
    void saveCurrentPreset();
    void deleteCurrentPreset();
    void resetToDefaultPreset();
    void randomizeCurrent();
    void unlockAllLocks() { unlockAll(); }
    // Tells the user that a preset file was not written, and why; it stays as it was.
    void showNotWritten(const juce::File& file, const juce::Result& failure);
    // No current file, index 0.
    void clearCurrentFile();

    // --- the current preset ------------------------------------------------------------------------
    juce::String getCurrentName() const;
    void setCurrentName(const juce::String& name);
    juce::File getCurrentFile() const;
    void setCurrentFile(const juce::File& file);
    int getCurrentIndex() const;
    void setCurrentIndex(int index);
    // Clears the current file unless its name (without extension) is the current name.
    void forgetFileUnlessNamed();

    // --- the dialogs seam --------------------------------------------------------------------------
    void setDialogs(std::unique_ptr<QMPresetDialogs> newDialogs);
    QMPresetDialogs& getDialogs();
    // The component of the editor the family's dialogs open from: they stand on that editor at its scale.
    // The owner's editor panel by default; none without an owner.
    virtual juce::Component* getDialogOpener() const;

    static constexpr int maxFolderDepth = 8;
    // Bounds on one scan of all of a family's folders.
    static constexpr int maxFolderEntries = 20000;
    static constexpr double maxScanMilliseconds = 1000.0;
    // A delete resets to the default preset: the question says so.
    static constexpr const char* deleteConsequence = "The current sound is then reset to the defaults.";

    // Filled by rescan (message thread); valid once ensureScanned has run.
    juce::Array<juce::File> presetFiles;
    juce::PopupMenu factoryMenu, userMenu, extraMenu;
    int numPresets = 0;

    // Set by setFolders. A second factory folder holds what a per-user installation put in place.
    juce::File userFolder, factoryFolder, extraFolder, installedFactoryFolder;
    int menuIdOffset = 0;
    juce::String extension = ".qmp";
    juce::String extraFolderName = "Extra Presets";
    QMPluginProcessor* const owner;

protected:
    // Removes a preset file; false when it is still there.
    virtual bool deletePresetFile(const juce::File& file);
    // Save as under the name the user typed, in the folder the chooser was in; asks before replacing an
    // existing preset.
    void saveAsChosen(const juce::File& folder, const juce::String& typed);
    void saveAs(const juce::File& file);
    // The preset name in a file name the user typed: all of it but a trailing family extension.
    juce::String nameTyped(const juce::String& fileName) const;

private:
    // The folders a scan reads: the factory folders, then the user's, then the extra one.
    juce::Array<juce::File> scanRoots(int& numFactoryRoots);
    // One menu from folders of a walk, sub-folders of one name merged.
    void fillMenu(const std::vector<const QMFolderWalk::Folder*>& folders, juce::PopupMenu& menu,
                  int& runningId);
    int wrap(int index) const noexcept;
    // Loads the file when something exists at its path; a file that holds no preset of this family does
    // not become the current file, so a later "Save" cannot overwrite it.
    void loadAndTrack(const juce::File& file);

    mutable juce::CriticalSection currentLock;
    juce::String currentName{"Default"};
    juce::File currentFile;
    int currentIndex = 0;
    int scanCount = 0;
    bool scanned = false;
    bool listCut = false;
    // The last scan's roots and what its folders looked like.
    juce::Array<juce::File> scannedRoots;
    FolderStamps scannedStamps;

    std::unique_ptr<QMPresetDialogs> dialogs;

    JUCE_DECLARE_WEAK_REFERENCEABLE(QMPresetManager)
    JUCE_DECLARE_NON_COPYABLE(QMPresetManager)
};
