#pragma once

#include <juce_core/juce_core.h>

// Where the preset families, the tunings and the options file live. Every family has a per-user folder and
// an all-users (factory) folder under "Rerazozed"; on Linux the installer puts its custom data into the
// user's data folder, which is read as a second factory folder. The installer's payload lays its data out
// below "Rerazozed" in the same way, so these roots are the one rule for both.
//
//   per-user:   $XDG_CONFIG_HOME when absolute, else ~/.config (Linux; elsewhere JUCE's user
//               application-data folder). A "Rerazozed" folder found in ~/.config but not below
//               $XDG_CONFIG_HOME is used where it is, so that files kept by earlier versions stay found.
//   all-users:  /usr/share on Linux, else JUCE's common application-data folder
//   installed:  $XDG_DATA_HOME when absolute, else ~/.local/share (Linux only)
class QMPresetFolders
{
public:
    static constexpr const char* vendorFolder = "Rerazozed";

    static juce::File userRoot();
    // A file or folder of the user's configuration by the per-user rule above (the standalone program's
    // settings file too).
    static juce::File userConfigEntry(const juce::String& name);
    static juce::File allUsersRoot();
    // No file (an empty path) on systems without such a folder.
    static juce::File installedDataRoot();

    // The folder below a root given as a relative path ("ZEZI/Presets").
    static juce::File below(const juce::File& root, const juce::String& relativePath);
};
