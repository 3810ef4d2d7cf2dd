/*
 * Gives the host a plain black top-level window on a display connection of its own, which lives as
 * long as the object. Creating and resizing end in XSync, so the server has handled the request
 * before the caller goes on. Sizes are asked of the server anew each time instead of being
 * remembered.
 */
#include "EmbedWindow.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <stdexcept>

namespace zezi::hostcalls
{
namespace
{
// A display without a window manager lacks atoms such as WM_STATE, and requests naming them fail.
int ignoreError(Display*, XErrorEvent*)
{
    // Xlib ignores this value; that the handler returns at all is what keeps the process running.
    return 0;
}
} // namespace

void EmbedWindow::prepareDisplay()
{
    XInitThreads();
    // The handler is one for the whole process, so it also receives errors from other connections
    // made through this Xlib.
    XSetErrorHandler(ignoreError);
}

EmbedWindow::EmbedWindow(int width, int height)
{
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        throw std::runtime_error("no X display to open the editor on (run under scripts/with-display)");
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                 BlackPixel(display, screen));
    XStoreName(display, window, "host calls");
    XMapRaised(display, window);
    // The window must exist on the server before its id is used over another connection, such as a
    // plug-in's.
    XSync(display, False);
}

void EmbedWindow::resize(int width, int height)
{
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

EmbedWindow::Sizes EmbedWindow::sizes() const
{
    Sizes result;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0)
    {
        result.width = attributes.width;
        result.height = attributes.height;
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count; ++i)
            if (XGetWindowAttributes(display, children[i], &attributes) != 0)
            {
                // Measures to the child's far edge: a child at x 10 that is 1000 wide counts as
                // 1010. Without children both values stay 0.
                result.childWidth = std::max(result.childWidth, attributes.x + attributes.width);
                result.childHeight = std::max(result.childHeight, attributes.y + attributes.height);
            }
        if (children != nullptr)
            XFree(children);
    }
    return result;
}

EmbedWindow::~EmbedWindow()
{
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
} // namespace zezi::hostcalls
