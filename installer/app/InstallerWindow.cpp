/*
 * Hosts the wizard in a desktop window and links the page logic to JUCE. The logic reports a
 * changed page through pageChanged, which refreshes that page's view, while a timer drives the
 * logic through idle. Links, the folder dialog and failure messages are also handled here on its
 * behalf. The views sit on top of each other in one holder, and each shows or hides itself.
 */
#include "InstallerWindow.h"

#include "GKOIPageVSTPath.h"
#include "WizardLayout.h"
#include "ZeziInstallerAssets.h"

#include <cstdio>

namespace
{
// The embedded size sets the length, so the text does not depend on a terminating zero.
std::string licenceText()
{
    return std::string(ZeziInstallerAssets::LICENSE, size_t(ZeziInstallerAssets::LICENSESize));
}
} // namespace

InstallerWindow::InstallerWindow()
    : juce::DocumentWindow("Ruzodudov Installer", juce::Colour(wizard::kBackgroundColour),
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      logo(juce::ImageCache::getFromMemory(ZeziInstallerAssets::OVLogoSmall_png,
                                           ZeziInstallerAssets::OVLogoSmall_pngSize)),
      checkbox(juce::ImageCache::getFromMemory(ZeziInstallerAssets::ButtonCheckbox_png,
                                               ZeziInstallerAssets::ButtonCheckbox_pngSize)),
      wizard(*new Wizard(*this, licenceText())), ui(wizard.ui)
{
    setUsingNativeTitleBar(true);
    setResizable(false, false);
    pageHolder.setSize(wizard::kPageWidth, wizard::kPageHeight);
    setContentNonOwned(&pageHolder, true);
    ui.open();
    // The logic is opened before this loop, as findView asks it for the pages. Creating the views
    // in this order also fixes their stacking, with later ones in front.
    for (const PageId id : {PageId::Initialize, PageId::Welcome, PageId::Eula, PageId::VSTPath,
                            PageId::Selection, PageId::Install, PageId::Finish})
        findView(id);
    centreWithSize(getWidth(), getHeight());
    startTimer(kIdleIntervalMs);
}

// The timer stops first so that no idle call meets a half-destroyed window. The views go while the
// page logic they refer to is still there, and the holder is detached before it is destroyed as a
// member.
InstallerWindow::~InstallerWindow()
{
    stopTimer();
    chooser.reset();
    for (auto& view : views)
        view.reset();
    clearContentComponent();
}

// Creates the view on first use and returns null when the logic has no such page. The page's value
// is the array index, so it must stay below 8.
InstallerPageView* InstallerWindow::findView(PageId page)
{
    auto& view = views[size_t(page)];
    if (view == nullptr)
    {
        GKOIPageBase* logic = ui.getPage(page);
        if (logic == nullptr)
            return nullptr;
        view = std::make_unique<InstallerPageView>(*logic, fonts, logo, checkbox);
        // Added without being made visible, because the view has already set its own visibility
        // from the page.
        pageHolder.addChildComponent(*view);
    }
    return view.get();
}

void InstallerWindow::pageChanged(PageId page)
{
    if (auto* view = findView(page))
        view->refresh();
}

// JUCE only asks the message loop to end, so the caller continues after this returns; the timer is
// stopped so that no further idle calls follow.
void InstallerWindow::quit()
{
    stopTimer();
    juce::JUCEApplicationBase::quit();
}

void InstallerWindow::closeButtonPressed()
{
    quit();
}

void InstallerWindow::openLink(const std::string& link)
{
    // A link the desktop cannot open is ignored.
    juce::URL(juce::String::fromUTF8(link.c_str())).launchInDefaultBrowser();
}

void InstallerWindow::browseForFolder(const std::string& title, const std::string& initialFolder)
{
    const juce::String start = juce::String::fromUTF8(initialFolder.c_str());
    // The chooser is a member because launchAsync returns at once and the object must live until
    // the user answers. A start folder that is not absolute is replaced by an empty file, leaving
    // the choice to the dialog.
    chooser = std::make_unique<juce::FileChooser>(juce::String::fromUTF8(title.c_str()),
                                                  juce::File::isAbsolutePath(start) ? juce::File(start)
                                                                                    : juce::File());
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
    chooser->launchAsync(flags,
                         [this](const juce::FileChooser& chosen)
                         {
                             // Cancelling gives an empty file, and the page is then not told
                             // anything.
                             const juce::File folder = chosen.getResult();
                             if (folder != juce::File())
                                 ui.getVSTPathPage()->folderChosen(folder.getFullPathName().toStdString());
                         });
}

void InstallerWindow::reportFailure(const std::string& message)
{
    // As the scripted mode reports it.
    std::fprintf(stderr, "installer: %s\n", message.c_str());
    std::fflush(stderr);
}

void InstallerWindow::timerCallback()
{
    ui.idle();
}
