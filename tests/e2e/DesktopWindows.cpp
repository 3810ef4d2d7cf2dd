/*
 * Finds X11 windows by title, reads their place on the screen, and gives them keyboard focus and
 * synthetic key presses through the XTest extension. The lookups and actions open their own
 * display connection and close it on return, so what carries over between calls is the server's
 * state, above all the focus. Without a display they return an empty result or false. Key events
 * name no window: they go to whichever one has the focus, which is why pressKeysIn sets it before
 * it hands over to pressKeys.
 */
#include "DesktopWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace zezi::e2e
{
namespace
{
// unique_ptr skips the deleter for null, so a failed XOpenDisplay needs no special case.
struct DisplayCloser
{
    void operator()(Display* d) const { XCloseDisplay(d); }
};

using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

::Window toWindow(void* handle)
{
    // The handle carries the window's numeric id in a pointer's clothing; it must not be
    // dereferenced.
    return static_cast<::Window>(reinterpret_cast<std::uintptr_t>(handle));
}

// The position in the attributes is relative to the parent window, so the window's own origin is
// translated to root coordinates instead. The size leaves out the border.
juce::Rectangle<int> boundsOf(Display* d, ::Window w, const XWindowAttributes& a)
{
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

// The window's name as the toolkit sets it (UTF-8 text, which XFetchName would refuse).
juce::String titleOf(Display* d, ::Window w)
{
    XTextProperty property{};
    if (XGetWMName(d, w, &property) == 0 || property.value == nullptr)
        return {};
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(property.value),
                                             static_cast<int>(property.nitems));
    // Xlib allocated the text and the caller frees it, after the String has taken its copy.
    XFree(property.value);
    return text;
}
} // namespace

namespace
{
// Looks only at direct children of the root, mapped or not, and reports whether the match is
// viewable. XQueryTree lists them from bottom to top, so of two windows with the same title the
// lower one is returned.
std::optional<DesktopWindow> findWindow(const juce::String& title)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr)
        return std::nullopt;
    auto* d = display.get();
    XSync(d, False);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0)
        return std::nullopt;
    std::optional<DesktopWindow> found;
    for (unsigned int i = 0; i < count && !found; ++i)
    {
        if (titleOf(d, children[i]) != title)
            continue;
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a) == 0)
            continue;
        found = DesktopWindow{reinterpret_cast<void*>(static_cast<std::uintptr_t>(children[i])),
                              boundsOf(d, children[i], a), a.map_state == IsViewable};
    }
    if (children != nullptr)
        XFree(children);
    return found;
}
} // namespace

std::optional<DesktopWindow> findDesktopWindow(const juce::String& title)
{
    return findWindow(title);
}

// Searches the whole tree depth first, so it also finds a window that a window manager has put
// inside a frame. A window's title is tested before its children, so the outermost match on a
// branch wins.
std::optional<DesktopWindow> findShownDesktopWindow(const juce::String& title)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr)
        return std::nullopt;
    auto* d = display.get();
    XSync(d, False);
    std::function<std::optional<DesktopWindow>(::Window)> search =
        [&](::Window w) -> std::optional<DesktopWindow>
    {
        XWindowAttributes a{};
        // A window is viewable only if all its ancestors are mapped, so nothing below an
        // unviewable one can be shown and the branch is dropped.
        if (XGetWindowAttributes(d, w, &a) == 0 || a.map_state != IsViewable)
            return std::nullopt;
        if (titleOf(d, w) == title)
            return DesktopWindow{reinterpret_cast<void*>(static_cast<std::uintptr_t>(w)), boundsOf(d, w, a),
                                 true};
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::optional<DesktopWindow> found;
        if (XQueryTree(d, w, &root, &parent, &children, &count) != 0)
            for (unsigned int i = 0; i < count && !found; ++i)
                found = search(children[i]);
        if (children != nullptr)
            XFree(children);
        return found;
    };
    return search(DefaultRootWindow(d));
}

std::optional<juce::Rectangle<int>> screenBoundsOf(void* nativeWindowHandle)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr || nativeWindowHandle == nullptr)
        return std::nullopt;
    XSync(display.get(), False);
    XWindowAttributes a{};
    if (XGetWindowAttributes(display.get(), toWindow(nativeWindowHandle), &a) == 0)
        return std::nullopt;
    return boundsOf(display.get(), toWindow(nativeWindowHandle), a);
}

bool pressEscapeIn(void* nativeWindowHandle)
{
    return pressKeysIn(nativeWindowHandle, {"Escape"});
}

// True means that the request was sent, not that the window now holds the focus; hasFocus answers
// that.
bool giveFocusTo(void* nativeWindowHandle)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr || nativeWindowHandle == nullptr)
        return false;
    XSetInputFocus(display.get(), toWindow(nativeWindowHandle), RevertToParent, CurrentTime);
    XSync(display.get(), False);
    return true;
}

bool hasFocus(void* nativeWindowHandle)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr || nativeWindowHandle == nullptr)
        return false;
    auto* d = display.get();
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    const auto target = toWindow(nativeWindowHandle);
    // Up from the focused window until the root: the target or a window inside it.
    while (focus != 0 && focus != PointerRoot)
    {
        if (focus == target)
            return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, focus, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        // A top-level window was reached without a match, and above it there is only the root.
        if (parent == root)
            return false;
        focus = parent;
    }
    // Reached when no particular window has the focus, or when the root itself has it.
    return false;
}

bool pressKeysIn(void* nativeWindowHandle, std::initializer_list<const char*> keys)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr || nativeWindowHandle == nullptr)
        return false;
    XSetInputFocus(display.get(), toWindow(nativeWindowHandle), RevertToParent, CurrentTime);
    XSync(display.get(), False);
    // Gives the application time to handle the focus change before the first key arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return pressKeys(keys);
}

// Takes keysym names such as "Escape" and presses and releases each before the next, so keys are
// never held together. An unknown name ends the call with false, but the keys before it have
// already been sent.
bool pressKeys(std::initializer_list<const char*> keys)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr)
        return false;
    auto* d = display.get();
    for (const char* name : keys)
    {
        const auto symbol = XStringToKeysym(name);
        const auto key = symbol != NoSymbol ? XKeysymToKeycode(d, symbol) : 0;
        if (key == 0)
            return false;
        XTestFakeKeyEvent(d, key, True, CurrentTime);
        // Sends the press out before the pause; left in Xlib's buffer, it could reach the server
        // together with the release.
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        XTestFakeKeyEvent(d, key, False, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
}
} // namespace zezi::e2e
