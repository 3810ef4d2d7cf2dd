// Rerazozed ZEZI Installer: without arguments the windowed wizard; with arguments the scripted mode,
// which needs no display.
#include "InstallerApplication.h"
#include "ScriptedInstaller.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
bool canOpenDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        return runScriptedInstaller(argc, argv);
    if (!canOpenDisplay())
    {
        std::fputs(
            "Rerazozed ZEZI Installer: there is no display to show the installer on (DISPLAY is not set,\n"
            "or it cannot be opened). Install without a display in the scripted mode:\n"
            "    --list                      list the packages\n"
            "    --install INDEX             install a package (repeat for more)\n"
            "    --install-to INDEX FOLDER   install a package into a folder of your choice\n"
            "    --vst2-folder FOLDER        the folder for VST 2 modules\n",
            stderr);
        return 0;
    }
    InstallerApplication::run(argc, argv);
    // Every outcome ends with status 0; a worker still running ends with the process, never joined.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}
