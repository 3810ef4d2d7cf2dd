/*
 * Keeps the randomisation settings in the state of its switches and depth bar, with getters that
 * only read them. Callers set a scheme before applying colours, and call layoutPanel before they
 * read the panel's size.
 */
#pragma once

#include "gui/DynamicSliderLookAndFeel.h"
#include "gui/QMEffectButtonLookAndFeel.h"
#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMLabeledSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class QMOptionsMenu;
class QMParameter;
struct QMColourScheme;

// Which sections the dice randomises and by how much. Owned by the processor for its whole life and
// shown by the preset bar's popup; the settings are never saved.
class QMRandomizationMenu : public juce::Component, public juce::Slider::Listener
{
public:
    // The initial height holds only until layoutPanel computes the one the rows need.
    static constexpr int panelWidth = 200, initialHeight = 200;
    static constexpr float defaultDepth = 0.1f;
    static constexpr juce::uint32 barColour = 0xff393939;
    static constexpr juce::uint32 unlinkedFill = 0xff323e44;

    explicit QMRandomizationMenu(QMOptionsMenu& optionsMenu);
    ~QMRandomizationMenu() override;

    // Deletes the effect switches, so a pointer from getEffectRowSwitch is not valid after this
    // call.
    void rebuildEffectRowSwitches();
    void layoutPanel();
    // Keeps the pointer without copying the scheme, which must therefore outlive its use here.
    void setColourScheme(QMColourScheme* scheme);
    void applyColourScheme();

    void sliderValueChanged(juce::Slider* slider) override;
    void paint(juce::Graphics& g) override;
    // Nothing to place here: layoutPanel positions the children and changes the size itself, so
    // calling it from resized would make the two call each other.
    void resized() override {}

    // Read by the processor's randomisation.
    float getDepth() const;
    bool isMainControlsEnabled() const { return mainControls.getToggleState(); }
    bool isEffectRowEnabled(int row) const;
    bool isModulationRowEnabled() const { return modulationRow.getToggleState(); }
    bool isDriftPreventionEnabled() const { return driftPrevention.getToggleState(); }

    juce::ToggleButton& getMainControlsSwitch() noexcept { return mainControls; }
    juce::ToggleButton& getModulationRowSwitch() noexcept { return modulationRow; }
    juce::ToggleButton& getDriftPreventionSwitch() noexcept { return driftPrevention; }
    juce::ToggleButton* getEffectRowSwitch(int row) const;
    QMLabeledSlider& getDepthControl() noexcept { return depthControl; }
    juce::Label& getTitle() noexcept { return title; }

private:
    juce::Label title;
    juce::ToggleButton mainControls, modulationRow, driftPrevention;
    std::vector<std::unique_ptr<juce::ToggleButton>> effectRowSwitches;
    QMLabeledSlider depthControl;
    juce::Label depthLabel;
    std::unique_ptr<QMParameter> depthParameter;
    // The section switches from top to bottom, owned by the members above. Drift prevention is not
    // among them, as it sits below the depth bar.
    std::vector<juce::Component*> layoutRows;
    int numEffectRows = 1;
    QMColourScheme* colourScheme = nullptr;
    juce::Colour backgroundColour{0x00000000};
    std::shared_ptr<QMLookAndFeel> panelLook;
    std::unique_ptr<QMEffectButtonLookAndFeel> switchLook;
    std::unique_ptr<DynamicSliderLookAndFeel> sliderLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMRandomizationMenu)
};
