/*
 * Declares a choice control that joins a round combo box, two labels and the parameter they show,
 * together with its fixed pixel sizes.
 */
#pragma once

#include "gui/controls/QMRoundSVGComboBox.h"
#include "modulation/QMMinimizableComponent.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationManager;

// A small round choice box of a modulator or effect panel, over a choice parameter it owns.
class ModulationComboBox : public juce::ComboBox::Listener, public QMMinimizableComponent
{
public:
    static constexpr int expandedWidth = 20;
    static constexpr int expandedHeight = 33;
    static constexpr int collapsedWidth = 14;
    static constexpr int boxWidth = 14;
    static constexpr int boxHeight = 20;
    static constexpr int labelInset = 3;
    // A share of the control's width, not of its height.
    static constexpr float labelHeightShare = 0.2f;
    static constexpr float labelFontSize = 12.0f;
    static constexpr int lockIndicatorX = 10;
    static constexpr int lockIndicatorY = 0;

    // Takes ownership of the parameter; owner and manager are borrowed, and any of the three may
    // be null.
    ModulationComboBox(const juce::String& name, QMParameterComboBox* parameter,
                       juce::ComboBox::Listener* owner, ModulationManager* manager);
    ~ModulationComboBox() override;

    void comboBoxChanged(juce::ComboBox* comboBox) override;
    // The force argument is ignored: a call that changes nothing returns at once.
    void setMinimised(bool shouldBeMinimised, bool force) override;
    void readFromXml(const juce::XmlElement& element);
    // Selects the item the parameter names; none when it names no item.
    void refreshFromParameter();

    QMParameterComboBox* getParameter() const noexcept { return parameter.get(); }

    juce::Label nameLabel;
    juce::Label shortLabel;
    // Declared before the parameter and so destroyed after it, which is why the destructor
    // detaches the two first.
    std::unique_ptr<QMRoundSVGComboBox> comboBox;
    ModulationManager* manager = nullptr;

private:
    bool nameHasRoom() const;

    std::unique_ptr<QMParameterComboBox> parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationComboBox)
};
