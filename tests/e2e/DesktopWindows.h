#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <optional>

namespace zezi::e2e
{
/** A window the plug-in put on the X display by itself (a dialog of its own, not the host's window). */
struct DesktopWindow
{
    void* handle = nullptr;
    juce::Rectangle<int> bounds; // on the screen
    bool viewable = false;       // mapped, as a shown window is
};

/** The top-level window with the given title, if the display has one. */
std::optional<DesktopWindow> findDesktopWindow(const juce::String& title);

/** A shown window with the given title anywhere on the display, inside a window manager's frame too. */
std::optional<DesktopWindow> findShownDesktopWindow(const juce::String& title);

/** Where a window lies on the screen, if the display has it. */
std::optional<juce::Rectangle<int>> screenBoundsOf(void* nativeWindowHandle);

/** Gives a window the keyboard focus, as a click on it does, then presses and releases the Escape key
    through the display's test extension. */
bool pressEscapeIn(void* nativeWindowHandle);

/** Gives a window the keyboard focus and presses and releases each key in turn, named as X names key
    symbols ("Down", "Return", "a"). False without a display, a window or a known key. */
bool pressKeysIn(void* nativeWindowHandle, std::initializer_list<const char*> keys);

/** Gives a window the keyboard focus, as a window manager does when the window is clicked. */
bool giveFocusTo(void* nativeWindowHandle);

/** Whether the keyboard focus is in the window or in a window inside it. */
bool hasFocus(void* nativeWindowHandle);

/** Presses and releases each key in turn into whatever window has the keyboard focus, as typing after a
    click into a plug-in's embedded editor does. False without a display or a known key. */
bool pressKeys(std::initializer_list<const char*> keys);
} // namespace zezi::e2e
