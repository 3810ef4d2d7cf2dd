/*
 * Wires three toggle buttons to the modulation row and the open editor. The constructor sets the
 * buttons up from one table, and each click comes back through a single handler that changes the
 * row's state or looks up the preset browser in the editor.
 */
#include "modulation/ModulationHeader.h"

#include "editor/QMPluginEditorWindow.h"
#include "modulation/ModulationManager.h"
#include "processor/QMPluginProcessor.h"

ModulationHeader::ModulationHeader(ModulationManager* m) : manager(m)
{
    struct Setup
    {
        QMButton& button;
        const char* text;
        const char* tooltip;
        int x;
    };
    // The mute button starts at 5 + 80 + 5 = 90. The other two share x = 5, which does not clash
    // because only the preset button becomes a child.
    const Setup setups[] = {
        {showModulation, "MODULATION", "Show and Hide Modulation.", buttonX},
        {mute, "MUTE ALL", "Mute all modulation.", buttonX + buttonWidth + buttonGap},
        {showPresetBrowser, "PRESETS", "Show and Hide Preset Browser.", buttonX},
    };
    for (const auto& s : setups)
    {
        s.button.setButtonText(TRANS(s.text));
        s.button.setTooltip(TRANS(s.tooltip));
        s.button.setClickingTogglesState(true);
        s.button.setBounds(s.x, 0, buttonWidth, buttonHeight);
        s.button.addListener(this);
    }
    addAndMakeVisible(showPresetBrowser);
}

ModulationHeader::~ModulationHeader()
{
    for (auto* b : {&showModulation, &showPresetBrowser, &mute})
        b->removeListener(this);
}

void ModulationHeader::buttonClicked(juce::Button* button)
{
    if (manager == nullptr)
        return;
    // The toggle has already flipped when this runs, so the state read is the new one. Switching
    // this button off changes nothing in the row.
    if (button == &showModulation)
    {
        if (showModulation.getToggleState())
        {
            manager->footerMode = 0;
            manager->updateLayout(true);
        }
    }
    else if (button == &mute)
        manager->mute.store(mute.getToggleState());
    else if (button == &showPresetBrowser)
        showPresetBrowserInEditor(showPresetBrowser.getToggleState());
}

// Relies on the caller's null check of the manager. The editor is looked up on every click because
// the row outlives it; with none open, nothing happens.
void ModulationHeader::showPresetBrowserInEditor(bool show)
{
    auto* window = dynamic_cast<QMPluginEditorWindow*>(manager->getProcessor().getActiveEditor());
    if (window == nullptr)
        return;
    auto* editor = window->getEditorComponent();
    if (editor == nullptr)
        return;
    if (auto* browser = editor->findChildWithID(presetBrowserId))
        placePresetBrowser(*browser, editor->getWidth(), editor->getHeight(), show);
}

void ModulationHeader::placePresetBrowser(juce::Component& browser, int editorWidth, int editorHeight,
                                          bool show)
{
    // False leaves the keyboard focus where it is.
    browser.toFront(false);
    // In an editor 1000 by 700 the browser spans y 440 to 640 and is 968 wide.
    browser.setTopLeftPosition(0, editorHeight - browserFromBottom);
    browser.setSize(juce::jmax(0, editorWidth - browserWidthMargin), browserHeight);
    browser.setVisible(show);
}
