#pragma once

#include "gui/QMAlertWindow.h"
#include "processor/presets/QMPresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The system's own file chooser and our message boxes, shown without blocking the message thread.
class QMNativePresetDialogs : public QMPresetDialogs
{
public:
    // The toolkit's own chooser box, for systems without a file dialog of their own. Built here rather than
    // inside juce::FileChooser so that, when saving, the file name field holds the keyboard as soon as the
    // box shows: a name typed and Return save without a click into the field.
    class FileBox
    {
    public:
        // Without a parent the box is a window of its own on the desktop.
        FileBox(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                bool forSaving, juce::Component* parent = nullptr);
        ~FileBox();

        // Shows the box centred on the main display and calls back once it closes: true when the user
        // confirmed.
        void open(std::function<void(bool)> onClosed);

        // The file the browser holds: the folder's child named in the field (or the one clicked).
        juce::File getChosenFile() const;

        juce::FileBrowserComponent& getBrowser() noexcept { return browser; }
        juce::FileChooserDialogBox& getWindow() noexcept;
        // The browser's file name field; null should the toolkit's browser ever lack one.
        juce::TextEditor* getNameField() const;

    private:
        class Window;

        juce::WildcardFileFilter filter;
        juce::FileBrowserComponent browser;
        std::unique_ptr<Window> window;
    };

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
    std::shared_ptr<FileBox> fileBox;
    // Questions and warnings still open go with this object, and their answers with them.
    QMAlertWindow::Owner alertOwner;
};
