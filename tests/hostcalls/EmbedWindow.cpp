#include "EmbedWindow.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace zezi::hostcalls
{
namespace
{
// A display without a window manager lacks atoms such as WM_STATE, and requests naming them fail.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void EmbedWindow::prepareDisplay()
{
    XInitThreads();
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
    XSync(display, False);
}

EmbedWindow::~EmbedWindow()
{
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}
} // namespace zezi::hostcalls
