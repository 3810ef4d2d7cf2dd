/*
 * Starts the JUCE application and ties the window's life to it: run registers the factory and
 * enters main, which creates the object, calls initialise, loops until quit and then calls
 * shutdown.
 */
#include "InstallerApplication.h"

#include "InstallerWindow.h"

namespace
{
juce::JUCEApplicationBase* createInstallerApplication()
{
    return new InstallerApplication();
}
} // namespace

// Defined here because destroying the unique_ptr needs the complete InstallerWindow type, which
// the header only declares.
InstallerApplication::InstallerApplication() = default;
InstallerApplication::~InstallerApplication() = default;

void InstallerApplication::initialise(const juce::String&)
{
    window = std::make_unique<InstallerWindow>();
    window->setVisible(true);
}

void InstallerApplication::shutdown()
{
    // The window must go while JUCE is still running, not later with the application object.
    window.reset();
}

void InstallerApplication::systemRequestedQuit()
{
    quit();
}

int InstallerApplication::run(int argc, char** argv)
{
    // Must be set before main, which calls it to create the application.
    juce::JUCEApplicationBase::createInstance = &createInstallerApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
