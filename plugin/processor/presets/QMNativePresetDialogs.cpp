#include "processor/presets/QMNativePresetDialogs.h"

#include "gui/QMAlertWindow.h"

namespace
{
int browserFlags(bool forSaving)
{
    return (forSaving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode) |
           juce::FileBrowserComponent::canSelectFiles;
}
} // namespace

// The chooser box that takes the keyboard once the window system shows it, drawn at its opener's scale.
class QMNativePresetDialogs::FileBox::Window final : public juce::FileChooserDialogBox
{
public:
    Window(const juce::String& title, juce::FileBrowserComponent& browser, juce::Component* parent,
           juce::TextEditor* fieldToFocus, float openerScale)
        : juce::FileChooserDialogBox(title, {}, browser, false,
                                     browser.findColour(juce::AlertWindow::backgroundColourId), parent),
          field(fieldToFocus), scale(openerScale), nameReturn(*this)
    {
        // The name field keeps Escape from the Cancel button's shortcut: it cancels from there too.
        if (field != nullptr)
        {
            field->onEscapeKey = [this]
            {
                exitModalState(0);
            };
            field->addKeyListener(&nameReturn);
        }
    }

    ~Window() override
    {
        if (field != nullptr)
            field->removeKeyListener(&nameReturn);
    }

    float getDesktopScaleFactor() const override
    {
        return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
    }

    void focusField()
    {
        if (field != nullptr && field->isShowing())
            field->grabKeyboardFocus();
    }

    // A window takes the keyboard only once the window system has mapped it, which it reports by bringing
    // it to the front: the box takes it then, once, as a click on it would. Without a window manager
    // nothing else moves the keyboard to a new window.
    void broughtToFront() override
    {
        juce::FileChooserDialogBox::broughtToFront();
        auto* peer = getPeer();
        if (keyboardTaken || peer == nullptr || !isCurrentlyModal())
            return;
        if (!peer->isFocused())
            peer->grabFocus();
        keyboardTaken = peer->isFocused();
        focusField();
    }

private:
    // Return on a name holding a path separator confirms the box as the Save button does: the browser
    // would otherwise move into the folders the name spells, and the name itself is refused as a name.
    struct NameReturn final : juce::KeyListener
    {
        explicit NameReturn(Window& w) : window(w) {}

        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override
        {
            auto* typed = dynamic_cast<juce::TextEditor*>(origin);
            if (key != juce::KeyPress(juce::KeyPress::returnKey) || typed == nullptr ||
                !typed->getText().containsAnyOf("/\\") || !window.isCurrentlyModal())
                return false;
            window.exitModalState(1);
            return true;
        }

        Window& window;
    };

    juce::TextEditor* field;
    const float scale;
    NameReturn nameReturn;
    bool keyboardTaken = false;
};

QMNativePresetDialogs::FileBox::FileBox(const juce::String& title, const juce::File& folder,
                                        const juce::String& pattern, bool forSaving, juce::Component* parent,
                                        juce::Component* openedFrom)
    : filter(pattern.containsNonWhitespaceChars() ? pattern : juce::String("*"), {}, {}),
      browser(browserFlags(forSaving), folder, &filter, nullptr), opener(openedFrom)
{
    window = std::make_unique<Window>(title, browser, parent, forSaving ? getNameField() : nullptr,
                                      QMAlertWindow::scaleOf(openedFrom));
    window->setLookAndFeel(&look);
}

QMNativePresetDialogs::FileBox::~FileBox()
{
    // Closed unanswered: the callback this posts finds its box gone and answers nothing.
    window->exitModalState(0);
    window->setLookAndFeel(nullptr);
    window.reset();
}

void QMNativePresetDialogs::FileBox::open(std::function<void(bool)> onClosed)
{
    // The window goes on the desktop only once sized and centred: a window system asked to move one it
    // already has can still be placing it at its first bounds (the smallest size, in the corner) when
    // it maps it.
    window->removeFromDesktop();
    window->centreWithDefaultSize(QMAlertWindow::editorWindowOf(opener.getComponent()));
    window->addToDesktop();
    QMAlertWindow::keepPlaced(*window);
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [done = std::move(onClosed)](int result)
                                {
                                    if (done)
                                        done(result != 0);
                                }),
                            false);
    window->focusField();
}

juce::File QMNativePresetDialogs::FileBox::getChosenFile() const
{
    return browser.getNumSelectedFiles() > 0 ? browser.getSelectedFile(0) : juce::File();
}

juce::String QMNativePresetDialogs::FileBox::getTypedName() const
{
    auto* field = getNameField();
    return field != nullptr ? field->getText() : juce::String();
}

juce::FileChooserDialogBox& QMNativePresetDialogs::FileBox::getWindow() noexcept
{
    return *window;
}

juce::TextEditor* QMNativePresetDialogs::FileBox::getNameField() const
{
    // The browser's only text editor of its own; its path box is a combo box.
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*>(child))
            return field;
    return nullptr;
}

QMNativePresetDialogs::QMNativePresetDialogs(std::function<juce::Component*()> openerOfDialogs)
    : opener(std::move(openerOfDialogs))
{
}

QMNativePresetDialogs::~QMNativePresetDialogs() = default;

void QMNativePresetDialogs::openFileBox(const juce::String& title, const juce::File& folder,
                                        const juce::String& pattern, bool forSaving,
                                        std::function<void(const Chosen&)> onConfirmed)
{
    chooser.reset();
    fileBox.reset();
    auto box = std::make_shared<FileBox>(title, folder, pattern, forSaving, nullptr, currentOpener());
    fileBox = box;
    // Only this object holds the box, so a box still alive at the callback means this object is too.
    box->open(
        [this, request = std::weak_ptr<FileBox>(box), done = std::move(onConfirmed)](bool confirmed)
        {
            auto closing = request.lock();
            if (closing == nullptr)
                return;
            const Chosen chosen{closing->getChosenFile(), closing->getFolder(), closing->getTypedName()};
            // The box goes before the answer, which may open the next dialog.
            fileBox.reset();
            closing.reset();
            if (confirmed && done)
                done(chosen);
        });
}

void QMNativePresetDialogs::chooseFile(const juce::String& title, const juce::File& folder,
                                       const juce::String& pattern, bool forSaving,
                                       std::function<void(const juce::File&)> onChosen)
{
    if (!juce::FileChooser::isPlatformDialogAvailable())
    {
        openFileBox(title, folder, pattern, forSaving,
                    [done = std::move(onChosen)](const Chosen& chosen)
                    {
                        if (chosen.file != juce::File() && done)
                            done(chosen.file);
                    });
        return;
    }
    fileBox.reset();
    chooser = std::make_unique<juce::FileChooser>(title, folder, pattern, true);
    chooser->launchAsync(browserFlags(forSaving),
                         [done = std::move(onChosen)](const juce::FileChooser& fc)
                         {
                             const auto result = fc.getResult();
                             if (result != juce::File() && done)
                                 done(result);
                         });
}

void QMNativePresetDialogs::chooseName(const juce::String& title, const juce::File& folder,
                                       const juce::String& pattern,
                                       std::function<void(const juce::File&, const juce::String&)> onChosen)
{
    // The system's own dialog answers with a path alone.
    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        QMPresetDialogs::chooseName(title, folder, pattern, std::move(onChosen));
        return;
    }
    openFileBox(title, folder, pattern, true,
                [done = std::move(onChosen)](const Chosen& chosen)
                {
                    if (done)
                        done(chosen.folder, chosen.typedName);
                });
}

void QMNativePresetDialogs::askOkCancel(const juce::String& title, const juce::String& message,
                                        std::function<void(bool)> onAnswer)
{
    QMAlertWindow::showAsync(
        juce::MessageBoxIconType::QuestionIcon, title, message,
        {{juce::translate("OK"), 1}, {juce::translate("Cancel"), 0}},
        [done = std::move(onAnswer)](int result)
        {
            if (done)
                done(result == 1);
        },
        &alertOwner, currentOpener());
}

void QMNativePresetDialogs::showError(const juce::String& title, const juce::String& message)
{
    QMAlertWindow::showAsync(juce::MessageBoxIconType::WarningIcon, title, message,
                             {{juce::translate("OK"), 0}}, nullptr, &alertOwner, currentOpener());
}
