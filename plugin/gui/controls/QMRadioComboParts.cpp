/*
 * Chooses the concrete look and button classes for a radio combo, so its code handles only base
 * types.
 */
#include "gui/controls/QMRadioComboParts.h"

#include "gui/QMRadioComboLookAndFeel.h"
#include "gui/controls/QMDrawableButtonNoRightClick.h"
#include "gui/controls/QMToggleButtonNoRightClick.h"

std::unique_ptr<QMLookAndFeel> QMRadioComboParts::makeLookAndFeel()
{
    return std::make_unique<QMRadioComboLookAndFeel>();
}

std::unique_ptr<juce::Button> QMRadioComboParts::makeSegment(const juce::String& name, bool drawable)
{
    if (drawable)
        return std::make_unique<QMDrawableButtonNoRightClick>(name);
    // Both kinds take their name from the item; only this one toggles before the combo sets it up.
    auto toggle = std::make_unique<QMToggleButtonNoRightClick>(name);
    toggle->setClickingTogglesState(true);
    return toggle;
}
