// Rerazozed ZEZI Installer: without arguments the windowed wizard; with arguments the scripted mode,
// which needs no display.
#include "InstallerApplication.h"
#include "ScriptedInstaller.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace
{
// The X library is looked up only here, as the toolkit does, so the scripted mode starts where it is missing.
bool canOpenDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    const auto open = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay>(dlsym(library, "XCloseDisplay"));
    void* display = open != nullptr && close != nullptr ? open(name) : nullptr;
    if (display != nullptr)
        close(display);
    dlclose(library);
    return display != nullptr;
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
