#include "editor/QMStandaloneWindow.h"
#include "processor/presets/QMPresetFolders.h"

#include <memory>

// The standalone program: one window holding the instrument. Its settings (audio devices and the
// instrument's state) stay in the toolkit's own file, so those of earlier versions carry over.
class ZeziStandaloneApp : public juce::JUCEApplication
{
public:
    // How long a quit waits for a dialog it closed to go before it asks again.
    static constexpr int quitRetryMs = 100;

    ZeziStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        // The plug-in's rule for the user's configuration ($XDG_CONFIG_HOME when absolute, but for a file an
        // earlier version left in ~/.config).
        options.folderName =
            QMPresetFolders::userConfigEntry(options.applicationName + options.filenameSuffix)
                .getParentDirectory()
                .getFullPathName();
        settings.setStorageParameters(options);
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        window = std::make_unique<QMStandaloneWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            settings.getUserSettings());
        window->setVisible(true);
    }

    void shutdown() override
    {
        window = nullptr;
        settings.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        // An open dialog closes first; the quit is asked again once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay(quitRetryMs,
                                        []
                                        {
                                            if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
        else
            quit();
    }

private:
    juce::ApplicationProperties settings;
    std::unique_ptr<QMStandaloneWindow> window;
};

// The standalone wrapper's entry point starts this program in place of the toolkit's own.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ZeziStandaloneApp();
}
