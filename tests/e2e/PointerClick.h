#pragma once

namespace zezi::e2e
{
/** Presses and releases the left button at a point of a top-level window, through the X display's test
    extension, as a person's click reaches a plug-in's embedded editor. False without a display or window. */
bool clickInWindow(void* nativeWindowHandle, int x, int y);
} // namespace zezi::e2e
