#pragma once

namespace zezi::e2e
{
/** Presses and releases the left button at a point of a top-level window, through the X display's test
    extension, as a person's click reaches a plug-in's embedded editor. False without a display or window. */
bool clickInWindow(void* nativeWindowHandle, int x, int y);

/** Moves the pointer to the display's bottom-right corner, away from where the editor windows open, so
    that no tooltip left over from an earlier test shows up in a capture. */
void parkPointer();
} // namespace zezi::e2e
