/*
 * Reads a saved button's on/off value out of an effect's XML and sets a scale selector to match,
 * leaving the selector alone when the element, the button or the value does not fit.
 */
#include "effects/types/QuantizeSwitchUpgrade.h"

#include "modulation/ControlStateXml.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

bool upgradeQuantizeSwitch(const juce::XmlElement& element, const juce::String& typeId,
                           QMParameterComboBox& scale)
{
    if (element.getStringAttribute("type") != typeId)
        return false;
    const auto* buttons = element.getChildByName("buttons");
    if (buttons == nullptr)
        return false;
    const auto* q = ControlStateXml::findChild(*buttons, "Q");
    if (q == nullptr)
        return false;
    // A missing or unreadable value reads as the absent sentinel, which matches neither switch state.
    double value = ControlStateXml::absentNumber;
    const auto text = q->getStringAttribute("value").trim();
    // Text such as "on" would convert to 0 and pass for a switched-off button, so text with other
    // characters keeps the sentinel.
    if (text.isNotEmpty() && text.containsOnly("0123456789.-+eE"))
        value = text.getDoubleValue();
    if (value == 0.0)
        scale.setValueAndNotify(0.0f);
    else if (value == 1.0)
        scale.setValueAndNotify(scale.getValueForItemText("Chromatic"));
    else
        return false;
    return true;
}
