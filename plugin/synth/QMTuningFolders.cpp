#include "synth/QMTuningFolders.h"

#include "processor/presets/QMPresetFolders.h"

#include <algorithm>

namespace
{
// Deep enough for any tuning collection, and an end to folder links that lead back up.
constexpr int maximumDepth = 16;

void addTuningFiles(const juce::File& folder, int depth, juce::Array<juce::File>& found)
{
    if (depth > maximumDepth || !folder.isDirectory())
        return;
    auto entries = folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
    std::sort(entries.begin(), entries.end(),
              [](const juce::File& a, const juce::File& b)
              { return a.getFullPathName().compare(b.getFullPathName()) < 0; });
    for (const auto& entry : entries)
    {
        if (entry.isDirectory())
            addTuningFiles(entry, depth + 1, found);
        else if (entry.hasFileExtension("tun"))
            found.add(entry);
    }
}
} // namespace

juce::Array<juce::File> QMTuningFolders::factoryFolders()
{
    juce::Array<juce::File> folders{QMPresetFolders::below(QMPresetFolders::allUsersRoot(), folderName)};
    const auto installed = QMPresetFolders::below(QMPresetFolders::installedDataRoot(), folderName);
    if (installed != juce::File())
        folders.add(installed);
    return folders;
}

juce::File QMTuningFolders::userFolder()
{
    return QMPresetFolders::below(QMPresetFolders::userRoot(), folderName);
}

juce::Array<juce::File> QMTuningFolders::findTuningFiles(const juce::File& folder)
{
    juce::Array<juce::File> found;
    addTuningFiles(folder, 0, found);
    return found;
}
