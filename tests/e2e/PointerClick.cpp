#include "PointerClick.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace zezi::e2e
{
namespace
{
struct DisplayCloser
{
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
    if (!XTranslateCoordinates(d, (::Window)(unsigned long)nativeWindowHandle, DefaultRootWindow(d), x, y,
                               &screenX, &screenY, &child))
        return nullptr;
    XTestFakeMotionEvent(d, -1, screenX, screenY, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return display;
}
} // namespace

bool clickInWindow(void* nativeWindowHandle, int x, int y)
{
    auto display = pointAt(nativeWindowHandle, x, y);
    if (display == nullptr)
        return false;
    auto* d = display.get();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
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
} // namespace zezi::e2e
