#pragma once

#include "gui/controls/QMButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ModulationManager;

// The modulation row's strip of text buttons: show the row, mute all modulation, show the preset browser.
// The row makes it and keeps it hidden; only the preset-browser button is a child.
class ModulationHeader : public juce::Component, public juce::Button::Listener
{
public:
    // The component ID by which the header finds the editor's preset browser.
    static constexpr const char* presetBrowserId = "PresetBrowser";

    static constexpr int buttonX = 5;
    static constexpr int buttonWidth = 80;
    static constexpr int buttonHeight = 16;
    static constexpr int buttonGap = 5;
    // The preset browser's place in the editor: its top this far above the bottom, this much narrower.
    static constexpr int browserFromBottom = 260;
    static constexpr int browserWidthMargin = 32;
    static constexpr int browserHeight = 200;

    explicit ModulationHeader(ModulationManager* manager);
    ~ModulationHeader() override;

    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics&) override {}

    QMButton& getShowModulationButton() noexcept { return showModulation; }
    QMButton& getShowPresetBrowserButton() noexcept { return showPresetBrowser; }
    QMButton& getMuteButton() noexcept { return mute; }

    // Brings the browser to the front at the bottom of an editor of the given size, shown or hidden.
    static void placePresetBrowser(juce::Component& browser, int editorWidth, int editorHeight, bool show);

private:
    void showPresetBrowserInEditor(bool show);

    ModulationManager* manager = nullptr;
    QMButton showModulation{"ShowModulation"};
    QMButton showPresetBrowser{"ShowPresetBrowser"};
    QMButton mute{"MuteButton"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationHeader)
};
