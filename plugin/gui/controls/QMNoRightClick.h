#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Makes a button deaf to the right mouse button: the press does not push it and its release does not click.
template <class ButtonBase> class QMNoRightClick : public ButtonBase
{
public:
    using ButtonBase::ButtonBase;

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!e.mods.isRightButtonDown())
            ButtonBase::mouseDown(e);
    }

protected:
    void internalClickCallback(const juce::ModifierKeys& modifiers) override
    {
        if (!modifiers.isRightButtonDown())
            ButtonBase::internalClickCallback(modifiers);
    }
};
