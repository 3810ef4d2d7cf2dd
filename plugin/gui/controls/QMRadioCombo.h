#pragma once

#include "gui/controls/QMLockIndicator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QMLookAndFeel;
class QMParameterComboBox;
class ModulationManager;

// A choice parameter of an effect or modulator shown as radio buttons in columns. It owns its parameter,
// which is not a host parameter: a pick only tells the host that the plug-in state changed.
class QMRadioCombo : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int height = 80;
    static constexpr int radioGroup = 1001;
    static constexpr int cornerRounding = 5;

    // columns is kept between 1 and the number of choices.
    QMRadioCombo(const juce::String& name, QMParameterComboBox* ownedParameter, int width,
                 ModulationManager* rowManager, int columns, bool drawableButtons);
    ~QMRadioCombo() override;

    void setTooltip(const juce::String& text);
    void resetToDefault();
    // Reads this combo's "combo" child of a saved "combos" element: "value" when it is a whole number naming
    // a button, and "locked".
    void readState(const juce::XmlElement& combos);

    QMParameterComboBox* getParameter() const noexcept { return parameter.get(); }
    int getColumns() const noexcept { return columns; }
    QMLockIndicator& getLockIndicator() const noexcept { return *lockIndicator; }

    // --- juce::Component, juce::Button::Listener
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    juce::OwnedArray<juce::Button> buttons;

private:
    void showChoice(int index);

    std::unique_ptr<QMParameterComboBox> parameter;
    std::unique_ptr<QMLookAndFeel> lookAndFeel;
    std::unique_ptr<QMLockIndicator> lockIndicator;
    int columns = 1;
    ModulationManager* manager = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMRadioCombo)
};
