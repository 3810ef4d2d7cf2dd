#pragma once

#include <functional>
#include <string>

namespace zezi::e2e
{
/** Presses and releases the left button at a point of a top-level window, through the X display's test
    extension, as a person's click reaches a plug-in's embedded editor; `clicks` times in quick succession
    for a double click. False without a display or window. */
bool clickInWindow(void* nativeWindowHandle, int x, int y, int clicks = 1);

/** Presses and releases the right button at a point of a top-level window, as a person opens a context
    menu. False without a display or window. */
bool rightClickInWindow(void* nativeWindowHandle, int x, int y);
/** Clicks twice at a point of a top-level window, quickly enough to count as a double click; the window
    takes the keyboard, as a window manager gives it to the window clicked. */
bool doubleClickInWindow(void* nativeWindowHandle, int x, int y);

/** Types the text on the keyboard (letters, digits, blanks and ASCII signs). */
bool typeText(const std::string& text);

/** Types the text and then presses Return. */
bool typeLine(const std::string& text);

/** Moves the pointer to a point of a top-level window without pressing anything, as a hovering mouse does. */
bool moveInWindow(void* nativeWindowHandle, int x, int y);

/** Turns the mouse wheel by `notches` at a point of a top-level window: away from the user (up) for a
    positive count, towards the user for a negative one. False without a display or window. */
bool wheelInWindow(void* nativeWindowHandle, int x, int y, int notches);

/** Presses the left button at (fromX, fromY) of a top-level window, moves the pointer to (toX, toY) in
    `steps` even steps and releases it there. `between` runs after the press and after every step (a test
    pumps its message loop there, so the plug-in sees the drag as a person's). */
bool dragInWindow(void* nativeWindowHandle, int fromX, int fromY, int toX, int toY,
                  const std::function<void()>& between, int steps = 16);

/** Moves the pointer to the display's bottom-right corner, away from where the editor windows open, so
    that no tooltip left over from an earlier test shows up in a capture. */
void parkPointer();

/** Clicks the desktop at the display's bottom-right corner, away from every window, as a person closes a
    menu by clicking elsewhere. False without a display. */
bool clickOnDesktop();

/** True when a window manager runs on the display (it announces itself on the root window). */
bool windowManagerRuns();
} // namespace zezi::e2e
