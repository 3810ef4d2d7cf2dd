#include "editor/QMStandaloneWindow.h"

#include "editor/QMPluginEditorWindow.h"

namespace
{
// The toolkit's place for the Options button in its title bar at 100 %: left, top, width, and the height
// the bar leaves below and above it.
constexpr int optionsX = 8, optionsY = 6, optionsWidth = 60, optionsHeightInset = 8;
} // namespace

QMStandaloneWindow::QMStandaloneWindow(const juce::String& title, juce::Colour background,
                                       juce::PropertySet* settings)
    : juce::StandaloneFilterWindow(title, background, settings, false),
      baseTitleBarHeight(getTitleBarHeight())
{
    // The toolkit's window keeps its Options button to itself; it is the window's only text button.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            optionsButton = button;
    // An editor that opens at another scale than 100 %: the window grows around the bar and the editor.
    if (auto* content = getContentComponent(); content != nullptr && takeEditorScale())
        childBoundsChanged(content);
    placeOptionsButton();
}

void QMStandaloneWindow::resized()
{
    // While the bar changes height the window keeps its layout: it grows around the content next.
    if (holdingLayout)
        return;
    juce::StandaloneFilterWindow::resized();
    // The window's own border dragged gives the editor a new scale without a new content size: the
    // window grows around the bar it takes.
    if (auto* content = getContentComponent(); content != nullptr && takeEditorScale())
        childBoundsChanged(content);
    placeOptionsButton();
}

void QMStandaloneWindow::childBoundsChanged(juce::Component* child)
{
    if (child != nullptr && child == getContentComponent())
        takeEditorScale();
    juce::StandaloneFilterWindow::childBoundsChanged(child);
}

float QMStandaloneWindow::editorScale() const
{
    auto* processor = getAudioProcessor();
    const auto* window =
        processor != nullptr ? dynamic_cast<QMPluginEditorWindow*>(processor->getActiveEditor()) : nullptr;
    return window != nullptr ? (float)window->getScale() : 1.0f;
}

bool QMStandaloneWindow::takeEditorScale()
{
    titleScale = juce::jmax(1.0f, editorScale());
    const int height = juce::roundToInt((float)baseTitleBarHeight * titleScale);
    if (height == getTitleBarHeight())
        return false;
    const juce::ScopedValueSetter<bool> hold(holdingLayout, true);
    setTitleBarHeight(height);
    return true;
}

void QMStandaloneWindow::placeOptionsButton()
{
    if (optionsButton == nullptr)
        return;
    // At its place at 100 %, scaled as a whole with the bar.
    optionsButton->setTransform(juce::AffineTransform::scale(titleScale));
    optionsButton->setBounds(optionsX, optionsY, optionsWidth, baseTitleBarHeight - optionsHeightInset);
}

void QMStandaloneWindow::buttonClicked(juce::Button* button)
{
    juce::PopupMenu menu;
    menu.addItem(1, TRANS("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem(2, TRANS("Save current state..."));
    menu.addItem(3, TRANS("Load a saved state..."));
    menu.addSeparator();
    menu.addItem(4, TRANS("Reset to default state"));
    // The button as the target: the menu is drawn at its scale.
    menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(button),
        juce::ModalCallbackFunction::forComponent(menuCallback, static_cast<StandaloneFilterWindow*>(this)));
}
