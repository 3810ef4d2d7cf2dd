#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace installer_test
{
// An RGB picture of a window, row by row.
struct WindowImage
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB

    // Average colour over a rectangle, as 0xRRGGBB; 0 when the rectangle lies outside.
    uint32_t average(int x, int y, int w, int h) const;
    // Share of the rectangle's pixels within tolerance of a colour.
    double shareNear(int x, int y, int w, int h, uint32_t rgb, int tolerance = 24) const;
    bool operator==(const WindowImage&) const = default;
    bool writePng(const std::string& path) const;
};

// Drives a real window on the X display through the XTest extension: the pointer, the buttons and
// the keys, as a person would, and reads back what the window shows.
class XTestDriver
{
public:
    XTestDriver();
    ~XTestDriver();
    XTestDriver(const XTestDriver&) = delete;
    XTestDriver& operator=(const XTestDriver&) = delete;

    bool isOpen() const { return display != nullptr; }

    // Waits for a window with this title; false after the timeout.
    bool findWindow(const std::string& title, int timeoutMs);

    void moveTo(int x, int y);
    void click(int x, int y, int button = 1);
    // Types plain text, with Shift where the keyboard needs it.
    void type(const std::string& text);
    // A key with Control held, such as "a" to select everything.
    void controlKey(const std::string& keyName);

    // Asks the window to close, as a window manager's close box does.
    void closeWindow();

    WindowImage capture() const;

    // Waits until the captured picture passes the test, then for it to settle; false after the timeout.
    template <typename Test> bool waitFor(Test test, int timeoutMs, WindowImage& image);

private:
    void keyStroke(unsigned long keysym, bool control);
    void sync() const;
    bool windowOrigin(int& x, int& y) const;

    // The X connection and window, kept opaque so that Xlib's macros stay out of the tests.
    ::_XDisplay* display = nullptr;
    unsigned long window = 0;
};

void pauseMs(int ms);

template <typename Test> bool XTestDriver::waitFor(Test test, int timeoutMs, WindowImage& image)
{
    for (int waited = 0; waited <= timeoutMs; waited += 50)
    {
        image = capture();
        if (test(image))
        {
            // Let a page finish drawing: two equal pictures in a row.
            for (int settle = 0; settle < 40; ++settle)
            {
                pauseMs(60);
                WindowImage again = capture();
                if (again == image)
                    return test(image);
                image = std::move(again);
            }
            return test(image);
        }
        pauseMs(50);
    }
    return false;
}
} // namespace installer_test
