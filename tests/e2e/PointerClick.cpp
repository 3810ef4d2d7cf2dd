/*
 * Sends pointer and keyboard input to the X server through the XTest extension, so that windows
 * receive it as if from hardware. Each call opens its own display connection, which closes on
 * return. The functions that take a window start with pointAt, which turns window coordinates into
 * screen ones, moves the pointer there and hands over the open connection; the presses that follow
 * carry no position and land where the pointer is. XSync makes the server handle the events sent
 * so far before each pause, which gives the receiving program time to react.
 */
#include "PointerClick.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace zezi::e2e
{
namespace
{
struct DisplayCloser
{
    // unique_ptr calls this only for a non-null pointer, which XCloseDisplay needs.
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// Opens the display and moves the pointer to a point of a top-level window; null without either.
std::unique_ptr<Display, DisplayCloser> pointAt(void* nativeWindowHandle, int x, int y)
{
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr || nativeWindowHandle == nullptr)
        return nullptr;
    auto* d = display.get();
    int screenX = 0, screenY = 0;
    ::Window child = 0;
    // Motion events take root coordinates: point (10, 20) of a window whose corner is at (300,
    // 200) becomes (310, 220).
    if (!XTranslateCoordinates(d, (::Window)(unsigned long)nativeWindowHandle, DefaultRootWindow(d), x, y,
                               &screenX, &screenY, &child))
        return nullptr;
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(d, -1, screenX, screenY, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return display;
}
} // namespace

bool clickInWindow(void* nativeWindowHandle, int x, int y, int clicks)
{
    auto display = pointAt(nativeWindowHandle, x, y);
    if (display == nullptr)
        return false;
    auto* d = display.get();
    for (int i = 0; i < clicks; ++i)
    {
        // Presses follow each other about 90 ms apart, 30 held and 60 released. With clicks at 0
        // the pointer only moves and the result is still true.
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
    }
    return true;
}

bool rightClickInWindow(void* nativeWindowHandle, int x, int y)
{
    auto display = pointAt(nativeWindowHandle, x, y);
    if (display == nullptr)
        return false;
    auto* d = display.get();
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    XSync(d, False);
    return true;
}

bool doubleClickInWindow(void* nativeWindowHandle, int x, int y)
{
    auto display = pointAt(nativeWindowHandle, x, y);
    if (display == nullptr)
        return false;
    auto* d = display.get();
    // The window must be viewable here, since X answers a focus request for an unmapped one with a
    // BadMatch error.
    XSetInputFocus(d, (::Window)(unsigned long)nativeWindowHandle, RevertToPointerRoot, CurrentTime);
    for (int i = 0; i < 2; ++i)
    {
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return true;
}

namespace
{
// Types each character, then the key symbol `last` unless it is NoSymbol.
bool typeKeys(const std::string& text, KeySym last)
{
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr)
        return false;
    auto* d = display.get();
    const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    auto stroke = [d, shiftCode](KeySym keysym)
    {
        const KeyCode code = XKeysymToKeycode(d, keysym);
        // No key on the current layout gives this symbol; typing stops with the earlier characters
        // already sent.
        if (code == 0)
            return false;
        // Signs such as '/' or '%' lie on a shifted key on some layouts.
        const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != keysym;
        // For 'A' the key's unshifted symbol is 'a', so Shift is held; for 'a' both match and it
        // is not.
        if (shift)
            XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        return true;
    };
    // Printable ASCII characters have the same numbers as their key symbols, so the cast is
    // enough.
    for (const char c : text)
        if (!stroke(c == ' ' ? XK_space : (KeySym)(unsigned char)c))
            return false;
    return last == NoSymbol || stroke(last);
}
} // namespace

// The keys go to the window with the keyboard focus, so that has to be set first, as
// doubleClickInWindow does.
bool typeText(const std::string& text)
{
    return typeKeys(text, NoSymbol);
}

bool typeLine(const std::string& text)
{
    return typeKeys(text, XK_Return);
}

bool moveInWindow(void* nativeWindowHandle, int x, int y)
{
    return pointAt(nativeWindowHandle, x, y) != nullptr;
}

bool wheelInWindow(void* nativeWindowHandle, int x, int y, int notches)
{
    auto display = pointAt(nativeWindowHandle, x, y);
    if (display == nullptr)
        return false;
    auto* d = display.get();
    // X reports the wheel as buttons 4 (up) and 5 (down).
    const unsigned int button = notches > 0 ? 4 : 5;
    // For -3, button 5 is pressed and released three times; for 0 the pointer only moves.
    for (int i = 0; i < std::abs(notches); ++i)
    {
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
}

bool dragInWindow(void* nativeWindowHandle, int fromX, int fromY, int toX, int toY,
                  const std::function<void()>& between, int steps)
{
    auto display = pointAt(nativeWindowHandle, fromX, fromY);
    if (display == nullptr)
        return false;
    auto* d = display.get();
    int screenX = 0, screenY = 0;
    ::Window child = 0;
    // Finds the window's corner on the screen once, so the window must stay put during the drag.
    // Done before the press, so that a failure leaves no button held down.
    if (!XTranslateCoordinates(d, (::Window)(unsigned long)nativeWindowHandle, DefaultRootWindow(d), 0, 0,
                               &screenX, &screenY, &child))
        return false;
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    if (between)
        between();
    // Below 1 the loop would not run and the button would be released at the starting point.
    steps = steps < 1 ? 1 : steps;
    for (int i = 1; i <= steps; ++i)
    {
        // Multiplying before dividing makes the last step land exactly on the target: from 10 to
        // 20 in 4 steps gives 12, 15, 17, 20.
        const int x = fromX + (toX - fromX) * i / steps, y = fromY + (toY - fromY) * i / steps;
        XTestFakeMotionEvent(d, -1, screenX + x, screenY + y, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        if (between)
            between();
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return true;
}

void parkPointer()
{
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr)
        return;
    auto* d = display.get();
    const int screen = DefaultScreen(d);
    XTestFakeMotionEvent(d, screen, DisplayWidth(d, screen) - 1, DisplayHeight(d, screen) - 1, CurrentTime);
    XSync(d, False);
}
bool clickOnDesktop()
{
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr)
        return false;
    auto* d = display.get();
    const int screen = DefaultScreen(d);
    XTestFakeMotionEvent(d, screen, DisplayWidth(d, screen) - 2, DisplayHeight(d, screen) - 2, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return true;
}

bool windowManagerRuns()
{
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr)
        return false;
    auto* d = display.get();
    // True asks only for an existing atom; None means no client has named it on this server, so no
    // manager can have set the property.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, but with no items, so the item count decides.
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type,
                                          &format, &items, &after, &data) == Success &&
                       items == 1;
    if (data != nullptr)
        XFree(data);
    return found;
}
} // namespace zezi::e2e
