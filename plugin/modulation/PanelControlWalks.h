#pragma once

#include "gui/controls/QMRadioCombo.h"
#include "modulation/ModulationButton.h"
#include "processor/parameters/QMParameter.h"

// The walks a panel makes over its controls' parameters (knobs, buttons, menus, radio rows): randomise,
// reset and lock. Effects and modulators keep their controls in different containers, so the walks take
// any range of control pointers.
namespace PanelControlWalks
{
// Calls `fn` with the parameter of every knob, button and menu that has one.
template <typename Sliders, typename Buttons, typename Combos, typename Fn>
void forEachParameter(const Sliders& sliders, const Buttons& buttons, const Combos& combos, Fn&& fn)
{
    for (auto* s : sliders)
        if (auto* p = s->getParameter())
            fn(*p);
    for (auto* b : buttons)
        if (auto* p = b->getParameter())
            fn(*p);
    for (auto* c : combos)
        if (auto* p = c->getParameter())
            fn(*p);
}

inline void resetParameter(QMParameter& p)
{
    p.setValueAndNotify(p.getDefaultValue());
}

template <typename Sliders, typename Buttons, typename Combos, typename Radios>
void resetToDefaults(const Sliders& sliders, const Buttons& buttons, const Combos& combos,
                     const Radios& radios)
{
    forEachParameter(sliders, buttons, combos, [](QMParameter& p) { resetParameter(p); });
    for (auto* r : radios)
        r->resetToDefault();
}

// Randomises at full depth whatever the instrument-wide depth is, and shows the new states of buttons
// and radio rows at once.
template <typename Sliders, typename Buttons, typename Combos, typename Radios>
void randomize(const Sliders& sliders, const Buttons& buttons, const Combos& combos, const Radios& radios)
{
    const float depth = QMParameter::randomizationDepth;
    QMParameter::randomizationDepth = 1.0f;
    forEachParameter(sliders, buttons, combos, [](QMParameter& p) { p.randomize(); });
    for (auto* b : buttons)
        if (auto* p = b->getParameter())
            b->button->setToggleState(p->getValue() != 0.0f, juce::dontSendNotification);
    for (auto* r : radios)
        if (auto* p = r->getParameter())
        {
            p->randomize();
            if (auto* b = r->buttons[(int)p->getScaledValue()])
                b->setToggleState(true, juce::dontSendNotification);
        }
    QMParameter::randomizationDepth = depth;
}

template <typename Sliders, typename Buttons, typename Combos, typename Radios>
void setAllLocked(const Sliders& sliders, const Buttons& buttons, const Combos& combos, const Radios& radios,
                  bool locked)
{
    forEachParameter(sliders, buttons, combos, [locked](QMParameter& p) { p.locked = locked; });
    for (auto* r : radios)
    {
        if (auto* p = r->getParameter())
            p->locked = locked;
        r->getLockIndicator().refresh();
    }
}
} // namespace PanelControlWalks
