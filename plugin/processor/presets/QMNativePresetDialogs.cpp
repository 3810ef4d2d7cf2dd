#include "processor/presets/QMNativePresetDialogs.h"

#include "gui/QMAlertWindow.h"

QMNativePresetDialogs::QMNativePresetDialogs() = default;

QMNativePresetDialogs::~QMNativePresetDialogs() = default;

void QMNativePresetDialogs::chooseFile(const juce::String& title, const juce::File& folder,
                                       const juce::String& pattern, bool forSaving,
                                       std::function<void(const juce::File&)> onChosen)
{
    chooser = std::make_unique<juce::FileChooser>(title, folder, pattern, true);
    const int flags =
        (forSaving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode) |
        juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync(flags,
                         [done = std::move(onChosen)](const juce::FileChooser& fc)
                         {
                             const auto result = fc.getResult();
                             if (result != juce::File() && done)
                                 done(result);
                         });
}

void QMNativePresetDialogs::askOkCancel(const juce::String& title, const juce::String& message,
                                        std::function<void(bool)> onAnswer)
{
    QMAlertWindow::showAsync(juce::MessageBoxIconType::QuestionIcon, title, message,
                             {{juce::translate("OK"), 1}, {juce::translate("Cancel"), 0}},
                             [done = std::move(onAnswer)](int result)
                             {
                                 if (done)
                                     done(result == 1);
                             });
}

void QMNativePresetDialogs::showError(const juce::String& title, const juce::String& message)
{
    QMAlertWindow::showAsync(juce::MessageBoxIconType::WarningIcon, title, message,
                             {{juce::translate("OK"), 0}}, nullptr);
}
