#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Where and at what scale the editor's menus open. A menu takes its scale from the component it is shown
// for: one shown without any stays at the desktop's scale however large the editor is drawn.
namespace QMMenuOptions
{
// A menu opened by a click on `source`, at the pointer, drawn at the scale `source` is drawn at.
juce::PopupMenu::Options atPointer(juce::Component& source);
} // namespace QMMenuOptions
