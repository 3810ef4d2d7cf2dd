#pragma once

#include "processor/presets/QMFolderWalk.h"

#include <juce_core/juce_core.h>

// Where the tunings menu finds its .tun files: "Tunings" below the same roots as the presets
// (QMPresetFolders), so the installer's custom data lands where the menu looks.
//
//   factory:  /usr/share/Rerazozed/Tunings, then $XDG_DATA_HOME/Rerazozed/Tunings (Linux)
//   user:     Tunings in the per-user root (QMPresetFolders::userRoot: $XDG_CONFIG_HOME/Rerazozed or
//             ~/.config/Rerazozed)
class QMTuningFolders
{
public:
    static constexpr const char* folderName = "Tunings";

    // Existing or not; the all-users folder first. Systems without an installed-data folder have one.
    static juce::Array<juce::File> factoryFolders();
    static juce::File userFolder();

    // Reads tuning folders as the menu lists them (.tun files; folders 16 deep, QMFolderWalk's bounds).
    static QMFolderWalk walk(const juce::Array<juce::File>& folders);

    // The .tun files of a folder and its sub-folders as the menu lists them: a folder's entries in
    // order of their names (case counts), each sub-folder's files in its place.
    static juce::Array<juce::File> findTuningFiles(const juce::File& folder);
};
