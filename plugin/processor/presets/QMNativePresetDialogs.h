#pragma once

#include "gui/QMAlertWindow.h"
#include "gui/QMFileBoxLookAndFeel.h"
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
        // Without a parent the box is a window of its own on the desktop, centred on the window of the
        // editor `opener` belongs to and drawn at the scale `opener` is drawn at (see QMAlertWindow).
        FileBox(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                bool forSaving, juce::Component* parent = nullptr, juce::Component* opener = nullptr);
        ~FileBox();

        // Shows the box centred on the opener's editor (on the main display without one) and calls back
        // once it closes: true when the user confirmed.
        void open(std::function<void(bool)> onClosed);

        // The file the browser holds: the folder's child named in the field (or the one clicked).
        juce::File getChosenFile() const;
        // The folder the browser shows and the name field's text as typed.
        juce::File getFolder() const { return browser.getRoot(); }
        juce::String getTypedName() const;

        juce::FileBrowserComponent& getBrowser() noexcept { return browser; }
        juce::FileChooserDialogBox& getWindow() noexcept;
        // The browser's file name field; null should the toolkit's browser ever lack one.
        juce::TextEditor* getNameField() const;

    private:
        class Window;

        // Outlives the browser and the window that draw with it.
        QMFileBoxLookAndFeel look;
        juce::WildcardFileFilter filter;
        juce::FileBrowserComponent browser;
        juce::Component::SafePointer<juce::Component> opener;
        std::unique_ptr<Window> window;
    };

    // `opener` names, each time a dialog opens, the component of the editor it opens from (or none).
    explicit QMNativePresetDialogs(std::function<juce::Component*()> opener = nullptr);
    ~QMNativePresetDialogs() override;

    void chooseFile(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                    bool forSaving, std::function<void(const juce::File&)> onChosen) override;
    void chooseName(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                    std::function<void(const juce::File&, const juce::String&)> onChosen) override;
    void askOkCancel(const juce::String& title, const juce::String& message,
                     std::function<void(bool)> onAnswer) override;
    void showError(const juce::String& title, const juce::String& message) override;

private:
    // What a confirmed box held: the file the browser names, the folder it shows and the name as typed.
    struct Chosen
    {
        juce::File file, folder;
        juce::String typedName;
    };

    // Opens the toolkit's box in place of an open one; `onConfirmed` hears what it held once it has gone.
    void openFileBox(const juce::String& title, const juce::File& folder, const juce::String& pattern,
                     bool forSaving, std::function<void(const Chosen&)> onConfirmed);
    juce::Component* currentOpener() const { return opener != nullptr ? opener() : nullptr; }

    std::function<juce::Component*()> opener;
    // Kept until the chooser calls back; a new request replaces an open one.
    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<FileBox> fileBox;
    // Questions and warnings still open go with this object, and their answers with them.
    QMAlertWindow::Owner alertOwner;
};
