#include "gui/controls/QMRadioComboParts.h"

#include "gui/QMRadioComboLookAndFeel.h"

namespace
{
// A button that ignores the right mouse button, so a right click never presses it.
template <class Base> class IgnoringRightClick : public Base
{
public:
    using Base::Base;

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            Base::mouseDown(e);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            Base::mouseUp(e);
    }
};
} // namespace

std::unique_ptr<QMLookAndFeel> QMRadioComboParts::makeLookAndFeel()
{
    return std::make_unique<QMRadioComboLookAndFeel>();
}

std::unique_ptr<juce::Button> QMRadioComboParts::makeSegment(const juce::String& name, bool drawable)
{
    if (drawable)
        return std::make_unique<IgnoringRightClick<juce::DrawableButton>>(name,
                                                                          juce::DrawableButton::ImageFitted);
    auto toggle = std::make_unique<IgnoringRightClick<juce::ToggleButton>>(name);
    toggle->setClickingTogglesState(true);
    return toggle;
}
