#pragma once

// The per-user options and the options file they live in ("Rerazozed ZEZI.qmo" in the user's folder
// "Rerazozed" of QMPresetFolders: below $XDG_CONFIG_HOME or ~/.config on Linux).
//
// How the processor uses it (all on the message thread):
//   initialise():          store.createOptionsFile();
//   createOptions():        auto fw = store.createFrameworkOptions(hasFirstEffectRow);  // keeps the pointers
//   createPluginOptions():  enableMTS = store.addOption<QMZARNOptionEnableMTS>();
//   then:                   store.readAllOptions(); store.writeAllOptions();   // every key held here
//   options menu:           store.readOption(o) before showing; o.setValue(v); store.saveOption(o);
//   editor opening:         store.reloadOptionsFile();
// The store owns the options; getOptions() lists them in creation order. The file object saves itself
// a fixed delay after a change and once more when the store is destroyed. Keys the program does not
// know are kept. The file is read with bounds and without recursion (QMOptionsText), so no damaged file
// crashes or holds up an instance: one that cannot be read whole is set aside beside itself and gives up
// only the entries that no longer parse, each option missing from it keeping its default.
//
// A change that cannot be saved (a full disk, a read-only file) still applies, and stays to be saved at the
// next save; onNotSaved tells the user once for each run of such failures.

#include "QMFrameworkOptions.h"
#include "QMOption.h"
#include "QMOptionsFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMOptionsStore
{
public:
    static constexpr int defaultSaveDelayMs = 3000;
    static constexpr const char* notSavedTitle = "Option Not Saved";

    // The delay is fixed in the plug-in; tests shorten it.
    explicit QMOptionsStore(int saveDelayMilliseconds = defaultSaveDelayMs);
    ~QMOptionsStore();

    // Where the plug-in keeps its options file for the current user.
    static juce::File getDefaultOptionsFile();
    // The settings of the file, in the terms of JUCE's properties files, which read and write the same
    // layout.
    juce::PropertiesFile::Options getFileOptions() const;

    // Opens the options file (replacing any file object held before) at the default place, or at the
    // given file.
    void createOptionsFile();
    void createOptionsFile(const juce::File& file);
    QMOptionsFile* getOptionsFile() const noexcept { return optionsFile.get(); }

    // True when the last load found a file it could not read whole and kept what still parsed.
    bool wasRepaired() const noexcept { return optionsFile != nullptr && !optionsFile->isValidFile(); }

    QMOption* addOption(std::unique_ptr<QMOption> option);
    template <class OptionType> OptionType* addOption()
    {
        auto option = std::make_unique<OptionType>();
        auto* raw = option.get();
        addOption(std::move(option));
        return raw;
    }

    // The framework's options in their listed order: dark mode, tooltips, default height and width,
    // and the true DUZOR bypass when the processor's first effect row is set.
    QMFrameworkOptions createFrameworkOptions(bool withTrueDUZORBypass);

    const std::vector<std::unique_ptr<QMOption>>& getOptions() const noexcept { return options; }
    QMOption* findOption(const juce::String& key) const;

    // A missing entry, a -1 or a text that is not a finite number leaves the option as it is.
    void readOption(QMOption& option);
    void readAllOptions();
    // Sets every option's entry. The file is written only for a value it does not give its option, or when
    // it is missing or was damaged: the defaults of entries it lacks are filled in here alone.
    void writeAllOptions();
    // Sets the option's entry and writes the file at once; the failure, with the system's reason, when it
    // could not be written.
    juce::Result saveOption(QMOption& option);
    void reloadOptionsFile();

    // Hears, with the text to show the user, the first change that could not be saved: once for each run of
    // failures with one reason, until a save succeeds.
    std::function<void(const juce::String& message)> onNotSaved;
    // What the user is told when a change to the option could not be saved to the file.
    static juce::String describeNotSaved(const QMOption& option, const juce::File& file,
                                         const juce::String& reason);

private:
    // The option's value as the file gives it: none for a missing entry, a -1 or a text that is not a finite
    // number.
    std::optional<float> valueInFile(const QMOption& option) const;

    int saveDelayMs;
    // The reason last told to the user; empty after a save that succeeded.
    juce::String failureTold;
    std::unique_ptr<QMOptionsFile> optionsFile;
    std::vector<std::unique_ptr<QMOption>> options;

    JUCE_DECLARE_NON_COPYABLE(QMOptionsStore)
};
