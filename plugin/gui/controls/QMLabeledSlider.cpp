/*
 * Keeps a text label and a slider on the same parameter. refreshFromParameter writes the
 * parameter's value into the label; a double-click on the label opens its editor, and the typed
 * text comes back through labelTextChanged and goes to the parameter.
 */
#include "gui/controls/QMLabeledSlider.h"

#include "processor/parameters/QMParameter.h"

QMLabeledSlider::QMLabeledSlider(const juce::String& name) : QMSlider(name), label(name + " label", {})
{
    label.setFont(juce::Font(labelFontHeight));
    // The slider opens the label's editor itself, and clicks on the text reach the slider.
    label.setEditable(false, false, false);
    label.setWantsKeyboardFocus(false);
    label.setInterceptsMouseClicks(false, false);
    label.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label.setJustificationType(juce::Justification::centred);
    label.addListener(this);
    addAndMakeVisible(label);
}

QMLabeledSlider::~QMLabeledSlider()
{
    label.removeListener(this);
}

void QMLabeledSlider::mouseDown(const juce::MouseEvent& e)
{
    QMSlider::mouseDown(e);
}

void QMLabeledSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    // A double-click on the label ends here even when no editor opens, so the slider's own
    // double-click action does not run.
    if (editOnDoubleClick && label.getBounds().contains(e.getPosition()))
    {
        if (label.isEnabled() && !e.mods.isPopupMenu())
            label.showEditor();
        return;
    }
    if (isEnabled())
        juce::Slider::mouseDoubleClick(e);
}

void QMLabeledSlider::paint(juce::Graphics& g)
{
    juce::Slider::paint(g);
}

void QMLabeledSlider::resized()
{
    QMSlider::resized();
    // A label moved to another parent keeps the bounds it has there.
    if (label.getParentComponent() == this)
        label.setBounds(0, getHeight() - labelHeight, getWidth(), labelHeight);
}

void QMLabeledSlider::refreshFromParameter()
{
    QMSlider::refreshFromParameter();
    // A refresh must not overwrite text that is being typed.
    if (parameter != nullptr && !label.isBeingEdited())
        label.setText(parameter->getCurrentValueText(valueTextLength), juce::dontSendNotification);
}

void QMLabeledSlider::labelTextChanged(juce::Label* changedLabel)
{
    if (changedLabel != &label || parameter == nullptr)
        return;
    const auto text = label.getText();
    if (QMParameterLabel::isNumberText(text))
        parameter->setValueFromText(text);
    // Shows the parameter's own wording again, which also discards typed text that is not a
    // number. A notification here would call this method again.
    label.setText(parameter->getCurrentValueText(QMParameterLabel::valueTextLength),
                  juce::dontSendNotification);
}
