#pragma once

#include "gui/QMLoadSaveButtonLookFeel.h"
#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMSVGButton.h"
#include "gui/controls/QMSVGButtonNoRightClick.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QMPluginProcessor;
class QMPluginPresetManager;
class QMOptionsMenu;
class QMRandomizationMenu;
struct QMColourScheme;

// The preset bar: options, save, load, the preset name with its menu, previous, next and the dice (its
// right button opens the randomisation panel). Every action goes to the processor's preset manager.
class QMPresetMenu : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int buttonSize = 32, buttonStep = 33, nameX = 99, nameWidthLess = 213;
    static constexpr int previousFromRight = 113, nextFromRight = 81, diceFromRight = 48;
    static constexpr int initialWidth = 260, initialHeight = 44;

    enum MenuItem
    {
        savePresetItem = -1,
        savePresetAsItem = -2,
        loadPresetItem = -3,
        loadRandomItem = -4,
        deletePresetItem = -5,
        resetItem = -6,
        unlockItem = -7
    };

    QMPresetMenu(QMPluginProcessor& processor, juce::Component& editor);
    ~QMPresetMenu() override;

    void updatePresetName();
    void applyColourScheme();
    void rebuildPresetMenu();
    void handlePresetMenuResult(int itemId);

    void buttonClicked(juce::Button* button) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::Button& getOptionsButton() noexcept { return *optionsButton; }
    juce::Button& getSaveButton() noexcept { return *saveButton; }
    juce::Button& getLoadButton() noexcept { return *loadButton; }
    juce::TextButton& getNameButton() noexcept { return *nameButton; }
    QMLoadSaveButtonLookFeel& getButtonLook() noexcept { return *buttonLook; }
    juce::Button& getPreviousButton() noexcept { return *previousButton; }
    juce::Button& getNextButton() noexcept { return *nextButton; }
    juce::Button& getDiceButton() noexcept { return *diceButton; }
    const juce::PopupMenu& getPresetMenu() const noexcept { return presetMenu; }
    juce::Colour getAppliedIconColour() const noexcept { return appliedIconColour; }
    // The drawable a button shows: 0 load, 1 save, 2 options, 3 previous, 4 next, 5 dice.
    juce::Drawable* getIcon(int index) const;

    // Counts the popups the bar opened, for tests that may not open real menus.
    int optionsPopupsShown = 0, randomizationPopupsShown = 0;
    // False keeps the popups closed (headless tests); the counters still count.
    bool popupsEnabled = true;

private:
    void showOptionsPopup();
    void showRandomizationPopup();

    QMPluginProcessor& processor;
    QMPluginPresetManager* manager;
    QMColourScheme& colourScheme;
    QMOptionsMenu* optionsPanel;
    QMRandomizationMenu* randomizationPanel;
    std::unique_ptr<QMSVGButton> optionsButton, saveButton, loadButton, previousButton, nextButton;
    std::unique_ptr<QMSVGButtonNoRightClick> diceButton;
    std::unique_ptr<juce::TextButton> nameButton;
    juce::PopupMenu presetMenu, optionsPopup, randomizationPopup;
    std::unique_ptr<QMLoadSaveButtonLookFeel> buttonLook;
    std::unique_ptr<QMLookAndFeel> menuLook;
    std::unique_ptr<juce::Drawable> loadIcon, saveIcon, optionsIcon, previousIcon, nextIcon, diceIcon;
    juce::Colour appliedIconColour{0xff000000};
    // The manager's scan the preset menu was built from.
    int menuScanCount = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMPresetMenu)
};
