#pragma once

// The toolkit's standalone window reads these modules without including them.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The standalone program's window: the toolkit's, with its title bar, its buttons and the Options button
// and menu drawn at the editor's scale, so that they grow with the editor instead of staying at 100 %.
class QMStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    QMStandaloneWindow(const juce::String& title, juce::Colour background, juce::PropertySet* settings);

    void resized() override;
    // The content (the editor) changed size: the bar takes the editor's scale before the window grows
    // around both, so the window changes size once.
    void childBoundsChanged(juce::Component* child) override;

    // The scale the title bar is drawn at: the editor's, never below 1 so the bar stays usable.
    float getTitleBarScale() const noexcept { return titleScale; }

private:
    // The Options menu, as the toolkit's, opened at the button's scale.
    void buttonClicked(juce::Button* button) override;

    // The editor's scale in the window (1 without an editor of ours).
    float editorScale() const;
    // Takes the editor's scale for the title bar without laying the window out again; true when the bar
    // changed height.
    bool takeEditorScale();
    void placeOptionsButton();

    juce::TextButton* optionsButton = nullptr;
    const int baseTitleBarHeight;
    float titleScale = 1.0f;
    bool holdingLayout = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMStandaloneWindow)
};
