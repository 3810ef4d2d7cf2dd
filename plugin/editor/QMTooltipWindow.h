#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's tooltip window. Tips are held back while a mouse button is down, while the preset
// browser is open (the suppress flag) and, as JUCE decides, while the editor is not in the foreground.
class QMTooltipWindow : public juce::TooltipWindow
{
public:
    static constexpr int delayMilliseconds = 700;

    // A child of the editor: its tips are laid out inside the editor, whatever window holds it.
    explicit QMTooltipWindow(juce::Component* editor = nullptr)
        : juce::TooltipWindow(editor, delayMilliseconds)
    {
    }

    juce::String getTipFor(juce::Component& component) override;

    bool suppressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMTooltipWindow)
};
