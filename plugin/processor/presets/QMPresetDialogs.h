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

    // An OK / Cancel question; calls back with true for OK.
    virtual void askOkCancel(const juce::String& title, const juce::String& message,
                             std::function<void(bool)> onAnswer) = 0;

    // Tells the user that something failed.
    virtual void showError(const juce::String& title, const juce::String& message) = 0;
};
