/*
 * Finds a program's window by title on an X server, sends it pointer and key events through XTest,
 * and reads its pixels back for comparing or saving as PNG. findWindow() stores the window that
 * clicks, the close request and capture() then work on, so it has to succeed before them. Input
 * ends with sync() and a short pause, which gives the program time to react. Without a connection
 * display stays null, and findWindow() and capture() answer with false and an empty picture.
 */
#include "XTestDriver.h"

#include <X11/Xlib.h>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <zlib.h>

namespace installer_test
{
void pauseMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace
{
// Windows of a program that is ending vanish while they are looked at: such errors are no failure.
int ignoreXError(Display*, XErrorEvent*)
{
    // Xlib's default handler would end the process here; the value returned is ignored.
    return 0;
}

int channel(uint32_t rgb, int shift)
{
    return int((rgb >> shift) & 0xFF);
}

// Searches depth first, a window before its children, and stops at the first exact title. Returns
// 0 when nothing matches or the tree cannot be read.
Window findByTitle(Display* display, Window parent, const std::string& title)
{
    XTextProperty name{};
    if (XGetWMName(display, parent, &name) != 0 && name.value != nullptr)
    {
        const bool match = title == std::string(reinterpret_cast<const char*>(name.value), name.nitems);
        XFree(name.value);
        if (match)
            return parent;
    }
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findByTitle(display, children[i], title);
    if (children != nullptr)
        XFree(children);
    return found;
}

// A PNG chunk is length, type, data and checksum. The length counts the data alone while the
// checksum also covers the type, so an empty IEND has length 0 and a checksum over four bytes.
void appendChunk(std::string& out, const char* type, const std::string& data)
{
    auto be32 = [&](uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(char((v >> s) & 0xFF));
    };
    be32(uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}
} // namespace

// Cuts the rectangle to the picture first: x = -2 with w = 5 reads columns 0 to 2. Each channel's
// mean is rounded down.
uint32_t WindowImage::average(int x, int y, int w, int h) const
{
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
    {
        for (int i = std::max(0, x); i < std::min(width, x + w); ++i)
        {
            const uint32_t p = pixels[size_t(j * width + i)];
            r += uint64_t(channel(p, 16));
            g += uint64_t(channel(p, 8));
            b += uint64_t(channel(p, 0));
            ++n;
        }
    }
    if (n == 0)
        return 0;
    return uint32_t((r / n) << 16 | (g / n) << 8 | (b / n));
}

// A pixel counts when all three channels lie within tolerance: with 24, 0x989898 is near 0x808080
// and 0x999898 is not. Pixels outside the picture are left out of the total too, and an empty
// total gives 0.
double WindowImage::shareNear(int x, int y, int w, int h, uint32_t rgb, int tolerance) const
{
    int near = 0, n = 0;
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
    {
        for (int i = std::max(0, x); i < std::min(width, x + w); ++i)
        {
            const uint32_t p = pixels[size_t(j * width + i)];
            bool close = true;
            for (int shift : {16, 8, 0})
                close = close && std::abs(channel(p, shift) - channel(rgb, shift)) <= tolerance;
            near += close ? 1 : 0;
            ++n;
        }
    }
    return n == 0 ? 0.0 : double(near) / double(n);
}

bool WindowImage::writePng(const std::string& path) const
{
    std::string raw;
    raw.reserve(size_t(height) * size_t(width * 3 + 1));
    for (int y = 0; y < height; ++y)
    {
        // PNG wants a filter byte ahead of each row; 0 leaves the row unfiltered. A 2 by 2 picture
        // thus has 2 * (6 + 1) = 14 raw bytes.
        raw.push_back('\0');
        for (int x = 0; x < width; ++x)
        {
            const uint32_t p = pixels[size_t(y * width + x)];
            raw.push_back(char(channel(p, 16)));
            raw.push_back(char(channel(p, 8)));
            raw.push_back(char(channel(p, 0)));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    // packedSize goes in as the room available and comes out as the bytes used, hence the resize
    // below.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string header;
    for (uint32_t v : {uint32_t(width), uint32_t(height)})
        for (int s = 24; s >= 0; s -= 8)
            header.push_back(char((v >> s) & 0xFF));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose() comes first so that the file is closed after a short write too; its result also
    // shows a failed flush.
    return std::fclose(file) == 0 && ok;
}

// Leaves display null when DISPLAY is unset, empty or cannot be opened. The error handler holds
// for the whole process, not just this connection.
XTestDriver::XTestDriver()
{
    const char* name = std::getenv("DISPLAY");
    if (name != nullptr && *name != '\0')
        display = XOpenDisplay(name);
    XSetErrorHandler(ignoreXError);
    // A window manager makes these; a program started on a bare server looks them up and finds none.
    if (display != nullptr)
        for (const char* atom : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING"})
            XInternAtom(display, atom, False);
}

XTestDriver::~XTestDriver()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

void XTestDriver::sync() const
{
    // Waits until the server has handled the requests sent so far; False keeps the queued events.
    XSync(display, False);
}

// Looks once even with a timeout of 0; 100 gives three looks, at 0, 50 and 100. The count adds up
// the pauses alone, so slow searches lengthen the real wait. A match that is not yet viewable is
// looked up again, and a timeout clears window.
bool XTestDriver::findWindow(const std::string& title, int timeoutMs)
{
    for (int waited = 0; display != nullptr && waited <= timeoutMs; waited += 50)
    {
        window = findByTitle(display, DefaultRootWindow(display), title);
        XWindowAttributes attributes{};
        if (window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
            attributes.map_state == IsViewable)
            return true;
        pauseMs(50);
    }
    window = 0;
    return false;
}

bool XTestDriver::windowOrigin(int& x, int& y) const
{
    Window child = 0;
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}

// Takes coordinates relative to the window; if its origin cannot be found the pointer stays where
// it is.
void XTestDriver::moveTo(int x, int y)
{
    int originX = 0, originY = 0;
    if (!windowOrigin(originX, originY))
        return;
    XTestFakeMotionEvent(display, -1, originX + x, originY + y, CurrentTime);
    sync();
    pauseMs(40);
}

void XTestDriver::click(int x, int y, int button)
{
    moveTo(x, y);
    // The window under the click gets the keyboard, as a window manager gives it.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XTestFakeButtonEvent(display, unsigned(button), True, CurrentTime);
    sync();
    pauseMs(40);
    XTestFakeButtonEvent(display, unsigned(button), False, CurrentTime);
    sync();
    pauseMs(80);
}

void XTestDriver::keyStroke(unsigned long keysym, bool control)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0)
        return;
    // Shift is needed when the key's unshifted symbol is another one: 'A' sits on the key that
    // gives 'a'.
    const bool shift = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode controlCode = XKeysymToKeycode(display, XK_Control_L);
    if (control)
        XTestFakeKeyEvent(display, controlCode, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(display, controlCode, False, CurrentTime);
    sync();
    pauseMs(15);
}

void XTestDriver::type(const std::string& text)
{
    // Latin-1 characters have keysyms equal to their codes; the cast through unsigned char keeps
    // codes above 127 from turning negative.
    for (const char c : text)
        keyStroke(c == ' ' ? XK_space : (unsigned long)(unsigned char)c, false);
    pauseMs(80);
}

void XTestDriver::controlKey(const std::string& keyName)
{
    keyStroke(XStringToKeysym(keyName.c_str()), true);
    pauseMs(80);
}

void XTestDriver::closeWindow()
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. It is a
    // request, so the window may still be open on return.
    XSendEvent(display, window, False, NoEventMask, &event);
    sync();
}

WindowImage XTestDriver::capture() const
{
    WindowImage image;
    XWindowAttributes attributes{};
    if (display == nullptr || window == 0 || XGetWindowAttributes(display, window, &attributes) == 0)
        return image;
    XImage* shot = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                             AllPlanes, ZPixmap);
    // The window can vanish between the attribute query and the picture.
    if (shot == nullptr)
        return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.resize(size_t(image.width * image.height));
    // The mask drops bits above the colour, which could make equal pictures compare as different.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[size_t(y * image.width + x)] = uint32_t(XGetPixel(shot, x, y) & 0xFFFFFF);
    XDestroyImage(shot);
    return image;
}
} // namespace installer_test
