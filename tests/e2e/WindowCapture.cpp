/*
 * Reads back and repaints X11 windows through Xlib for the tests. Each call opens its own display
 * connection and closes it on return, so no state is shared between calls or with a toolkit's
 * connection. A capture copies the server's pixels into a JUCE image, while an exposure only
 * queues repaint events for the windows' owners to act on.
 */
#include "WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>

namespace zezi::e2e
{
namespace
{
struct DisplayCloser
{
    void operator()(Display* d) const { XCloseDisplay(d); }
};

struct ImageDestroyer
{
    // XDestroyImage is a macro, so it needs this wrapper to serve as a deleter.
    void operator()(XImage* i) const { XDestroyImage(i); }
};

// The component of a pixel under a channel mask, scaled to 8 bits.
juce::uint8 channel(unsigned long pixel, unsigned long mask)
{
    // Without a set bit the shift loop below would never find its end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    // For mask 0xF800 the shift is 11 and max is 31, so pixel 0x8000 gives 16 * 255 / 31 = 131.
    const auto max = mask >> shift;
    return static_cast<juce::uint8>(((pixel & mask) >> shift) * 255u / max);
}

void exposeTree(Display* display, Window window)
{
    // Zero width and height reach to the window's far edges, and True asks for Expose events.
    XClearArea(display, window, 0, 0, 0, 0, True);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return;
    // XQueryTree lists direct children only, so deeper windows are reached by recursion.
    for (unsigned int i = 0; i < count; ++i)
        exposeTree(display, children[i]);
    if (children != nullptr)
        XFree(children);
}
} // namespace

juce::Image captureWindow(void* nativeWindowHandle)
{
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr || nativeWindowHandle == nullptr)
        return {};
    const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeWindowHandle));
    XSync(display.get(), False);

    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display.get(), window, &attributes) == 0 || attributes.width <= 0 ||
        attributes.height <= 0)
        return {};
    std::unique_ptr<XImage, ImageDestroyer> grabbed(
        XGetImage(display.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
    if (grabbed == nullptr)
        return {};

    // Left uncleared because the loops below write every pixel.
    juce::Image image(juce::Image::RGB, attributes.width, attributes.height, false);
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto p = XGetPixel(grabbed.get(), x, y);
            pixels.setPixelColour(x, y,
                                  juce::Colour(channel(p, grabbed->red_mask), channel(p, grabbed->green_mask),
                                               channel(p, grabbed->blue_mask)));
        }
    return image;
}

bool exposeWholeWindow(void* nativeWindowHandle)
{
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (display == nullptr || nativeWindowHandle == nullptr)
        return false;
    exposeTree(display.get(), static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeWindowHandle)));
    // Waits for the server to handle the clears, not for the repaint, so callers must let the
    // owners' event loops run before capturing.
    XSync(display.get(), False);
    return true;
}
} // namespace zezi::e2e
