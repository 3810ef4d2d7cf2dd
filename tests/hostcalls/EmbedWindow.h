#pragma once

#include <functional>

typedef struct _XDisplay Display;

namespace zezi::hostcalls
{
/** A top-level X window of the host's, into which a plug-in embeds its editor. */
class EmbedWindow
{
public:
    /** Readies Xlib as hosts do before anything opens a display: for calls from several threads, and with
        an error handler that notes an error instead of ending the process (the default handler exits). */
    static void prepareDisplay();

    /** Opens the display and maps a window of this size; throws std::runtime_error without a display. */
    EmbedWindow(int width, int height);
    ~EmbedWindow();

    EmbedWindow(const EmbedWindow&) = delete;
    EmbedWindow& operator=(const EmbedWindow&) = delete;

    /** Resizes the window, as a host does when the user drags its frame. */
    void resize(int width, int height);

    /** The size of the window, and the largest width and height of the windows inside it (a plug-in's). */
    struct Sizes
    {
        int width = 0, height = 0, childWidth = 0, childHeight = 0;
    };
    Sizes sizes() const;

    unsigned long id() const { return window; }
    void* handle() const { return reinterpret_cast<void*>(window); }

private:
    Display* display = nullptr;
    unsigned long window = 0;
};
} // namespace zezi::hostcalls
