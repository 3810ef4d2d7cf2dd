/*
 * Declares a panel that owns its controls and looks but only refers to the options, the processor
 * and the colour scheme. Options are added one at a time, after which the layout, refresh and
 * colour methods bring the panel up to date; the listener callbacks handle what the user then
 * changes.
 */
#pragma once

#include "gui/QMEffectButtonLookAndFeel.h"
#include "gui/QMLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The option controls are incomplete types here although unique_ptrs to them are members, so the
// constructor and destructor must be defined where the full types are known.
class QMPluginProcessor;
class QMOption;
class QMOptionButton;
class QMOptionComboBox;
struct QMColourScheme;

// The options panel: the size buttons, then the global and the per-instance options as tick buttons or
// choice boxes. Owned by the processor; the preset bar shows it in a popup.
class QMOptionsMenu : public juce::Component, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    static constexpr int defaultWidth = 200, defaultHeight = 100;
    // A row is 24 high and the next starts 28 further down, leaving a gap of 4. Per-instance
    // choice boxes step by only 20.
    static constexpr int rowHeight = 24, rowStep = 28, instanceComboStep = 20;
    static constexpr int headingWidth = 184, headingHeight = 60;
    static constexpr float headingFontHeight = 14.0f;

    explicit QMOptionsMenu(QMPluginProcessor& processor);
    ~QMOptionsMenu() override;

    // The panel's controls keep using the option, so it must outlive them; a null option adds
    // nothing.
    void addButtonOption(QMOption* option);
    void addComboBoxOption(QMOption* option);

    // Changes the panel's own height, so run it before anything relies on the panel's size.
    void layoutPanel();
    void refreshValues();
    void applyColourScheme();

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    void buttonClicked(juce::Button* button) override;

    juce::Label& getGlobalHeading() noexcept { return globalHeading; }
    juce::Label& getInstanceHeading() noexcept { return instanceHeading; }
    juce::ToggleButton& getResetSizeButton() noexcept { return resetSizeButton; }
    juce::ToggleButton& getSaveSizeButton() noexcept { return saveSizeButton; }
    const std::vector<std::unique_ptr<QMOptionButton>>& getOptionButtons() const noexcept
    {
        return optionButtons;
    }
    const std::vector<std::unique_ptr<QMOptionComboBox>>& getOptionComboBoxes() const noexcept
    {
        return optionComboBoxes;
    }

private:
    QMPluginProcessor& processor;
    QMColourScheme* colourScheme;
    juce::Colour backgroundColour{0x00000000};
    std::shared_ptr<QMLookAndFeel> labelLook;
    std::shared_ptr<QMEffectButtonLookAndFeel> buttonLook;
    juce::Label globalHeading, instanceHeading;
    juce::ToggleButton resetSizeButton, saveSizeButton;
    std::vector<std::unique_ptr<QMOptionButton>> optionButtons;
    std::vector<std::unique_ptr<QMOptionComboBox>> optionComboBoxes;
    // Runs parallel to optionComboBoxes: label i belongs to box i.
    std::vector<std::unique_ptr<juce::Label>> optionLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMOptionsMenu)
};

// Sets the panels' shared font slots on a look-and-feel: regular 1.2, bold 1.2 (third), regular 1.4 (fourth).
void setPanelFonts(QMLookAndFeel& look);
