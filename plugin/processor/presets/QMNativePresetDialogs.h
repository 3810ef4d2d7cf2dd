#pragma once

#include "processor/presets/QMPresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The system's own file chooser and our message boxes, shown without blocking the message thread.
class QMNativePresetDialogs : public QMPresetDialogs
{
public:
    QMNativePresetDialogs();
    ~QMNativePresetDialogs() override;

    void chooseFile(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                    bool forSaving, std::function<void(const juce::File&)> onChosen) override;
    void askOkCancel(const juce::String& title, const juce::String& message,
                     std::function<void(bool)> onAnswer) override;
    void showError(const juce::String& title, const juce::String& message) override;

private:
    // Kept until the chooser calls back; a new request replaces an open one.
    std::unique_ptr<juce::FileChooser> chooser;
};
