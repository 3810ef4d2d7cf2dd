#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The file choosers and question boxes of the preset managers. The managers only talk to this seam, so
// their logic runs without a screen; QMNativePresetDialogs shows the real ones.
class QMPresetDialogs
{
public:
    virtual ~QMPresetDialogs() = default;

    // Asks for a file in the folder; calls back with the chosen file only when the user confirms.
    virtual void chooseFile(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                            bool forSaving, std::function<void(const juce::File&)> onChosen) = 0;

    // Asks for the name of a file to save in the folder (or in one the user moves to); calls back, only when
    // the user confirms, with the folder the name goes into and the name as the user typed it. A chooser
    // that answers with a path alone gives as the folder the deepest one of it that exists and as the name
    // the rest, separators and all, so that a name holding one is refused rather than made into folders.
    virtual void chooseName(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                            std::function<void(const juce::File& folder, const juce::String& name)> onChosen)
    {
        chooseFile(title, folder, pattern, true,
                   [done = std::move(onChosen)](const juce::File& chosen)
                   {
                       auto parent = chosen.getParentDirectory();
                       while (!parent.isDirectory() && parent != parent.getParentDirectory())
                           parent = parent.getParentDirectory();
                       if (done)
                           done(parent,
                                chosen.isDirectory() ? juce::String() : chosen.getRelativePathFrom(parent));
                   });
    }

    // An OK / Cancel question; calls back with true for OK.
    virtual void askOkCancel(const juce::String& title, const juce::String& message,
                             std::function<void(bool)> onAnswer) = 0;

    // Tells the user that something failed.
    virtual void showError(const juce::String& title, const juce::String& message) = 0;
};
