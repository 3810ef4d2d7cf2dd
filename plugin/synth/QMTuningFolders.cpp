/*
 * Resolves the tuning folders through the preset folder roots and lists their files through one
 * bounded walk, which the flat file list uses as well.
 */
#include "synth/QMTuningFolders.h"

#include "processor/presets/QMPresetFolders.h"

namespace
{
// Deep enough for any tuning collection.
constexpr QMFolderWalk::Limits limits{16, 20000, 1000.0};
} // namespace

juce::Array<juce::File> QMTuningFolders::factoryFolders()
{
    juce::Array<juce::File> folders{QMPresetFolders::below(QMPresetFolders::allUsersRoot(), folderName)};
    // An empty File here means there is no installed-data folder to offer, so the list keeps the
    // all-users folder alone.
    const auto installed = QMPresetFolders::below(QMPresetFolders::installedDataRoot(), folderName);
    if (installed != juce::File())
        folders.add(installed);
    return folders;
}

juce::File QMTuningFolders::userFolder()
{
    return QMPresetFolders::below(QMPresetFolders::userRoot(), folderName);
}

QMFolderWalk QMTuningFolders::walk(const juce::Array<juce::File>& folders)
{
    return QMFolderWalk(folders, "tun", limits);
}

juce::Array<juce::File> QMTuningFolders::findTuningFiles(const juce::File& folder)
{
    juce::Array<juce::File> found;
    const auto walked = walk({folder});
    // One folder went in, so root 0 is its tree.
    QMFolderWalk::collectFiles(walked.getRoot(0), found);
    return found;
}
