/*
 * Builds the strip's three buttons and its help menu, turns clicks into addresses handed to
 * openPage, and locates the installed manual on disk. The constructor derives the four pages once
 * from the product slug. buttonClicked() serves the buttons directly, while a menu choice arrives
 * later through handleMenuResult(). The manual functions stand apart from the class and form a
 * chain: candidate folders, file name, first match, open.
 */
#include "editor/QMOVToolbar.h"

#include "editor/DocumentOpener.h"
#include "editor/QMEditorArt.h"
#include "processor/QMPluginProcessor.h"

namespace
{
constexpr const char* productName = "Rerazozed ZEZI";
constexpr const char* vendorFolder = "Ruzodudov";
constexpr juce::uint32 stripColour = 0xff000000;
const juce::Rectangle<int> logoBounds(3, 1, 134, 24);

// The strip listens to each button made here and tells them apart by pointer in buttonClicked().
// Neither a click nor tabbing moves keyboard focus to them.
std::unique_ptr<juce::DrawableButton> makeButton(juce::Button::Listener& listener)
{
    auto b =
        std::make_unique<juce::DrawableButton>("new button", juce::DrawableButton::ImageOnButtonBackground);
    b->addListener(&listener);
    b->setWantsKeyboardFocus(false);
    b->setMouseClickGrabsKeyboardFocus(false);
    return b;
}

// A value that is empty or not an absolute path counts as unset, and the fallback is taken
// instead.
juce::File dataFolderFromEnvironment(const char* variable, const juce::String& fallback)
{
    const juce::String value = juce::SystemStats::getEnvironmentVariable(variable, {});
    return juce::File::isAbsolutePath(value) ? juce::File(value) : juce::File(fallback);
}
} // namespace

// The order is the order of precedence, since findManual() stops at the first hit. With neither
// variable set, the roots are .local/share in the home folder, /usr/local/share and /usr/share,
// each extended by the vendor and product folders. Whether a folder exists is not checked here.
juce::Array<juce::File> getManualFolders()
{
    juce::Array<juce::File> roots;
    roots.add(dataFolderFromEnvironment("XDG_DATA_HOME",
                                        juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                            .getChildFile(".local/share")
                                            .getFullPathName()));
    auto systemList = juce::StringArray::fromTokens(
        juce::SystemStats::getEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ":", {});
    // Relative entries are dropped, as they would depend on the host's working directory.
    for (const auto& entry : systemList)
        if (juce::File::isAbsolutePath(entry))
            roots.add(juce::File(entry));
    juce::Array<juce::File> folders;
    for (const auto& root : roots)
        folders.add(root.getChildFile(vendorFolder).getChildFile(productName));
    return folders;
}

juce::String getManualFileName()
{
    return juce::String(productName) + " Manual.md";
}

juce::File findManual()
{
    for (const auto& folder : getManualFolders())
        if (const auto file = folder.getChildFile(getManualFileName()); file.existsAsFile())
            return file;
    return {};
}

void openManual()
{
    if (const auto manual = findManual(); manual != juce::File())
        openDocument(manual.getFullPathName());
}

QMOVToolbar::QMOVToolbar(QMPluginProcessor& processor)
    : buttonLook(std::make_unique<QMLoadSaveButtonLookFeel>(juce::Colour(stripColour))),
      menuLook(std::make_unique<QMLookAndFeel>())
{
    // The menu look keeps a pointer to the processor's scheme, so the processor has to outlive the
    // toolbar.
    menuLook->colourScheme = &processor.colourScheme;
    const auto slug = QMPluginProcessor::getProductUrlSlug();
    webSite = juce::URL(juce::String(siteAddress) + "/");
    purchasePage = juce::URL(juce::String(siteAddress) + "/buy/" + slug);
    productPage = juce::URL(juce::String(siteAddress) + "/plugins/" + slug);
    downloadsPage = juce::URL(juce::String(siteAddress) + "/downloads/" + slug);

    logoButton = makeButton(*this);
    purchaseButton = makeButton(*this);
    helpButton = makeButton(*this);
    logoImage = QMEditorArt::make(QMEditorArt::Image::distributorLogo);
    dollarWhite = QMEditorArt::make(QMEditorArt::Image::dollarWhite);
    dollarBlue = QMEditorArt::make(QMEditorArt::Image::dollarBlue);
    helpWhite = QMEditorArt::make(QMEditorArt::Image::helpWhite);
    helpBlue = QMEditorArt::make(QMEditorArt::Image::helpBlue);
    // The art has to be loaded by now, because updateButtonImages() passes these pointers to the
    // buttons.
    updateButtonImages();
    for (auto* b : {logoButton.get(), purchaseButton.get(), helpButton.get()})
    {
        b->setLookAndFeel(buttonLook.get());
        addAndMakeVisible(*b);
    }
    logoButton->setBounds(logoBounds);

    helpMenu.setLookAndFeel(menuLook.get());
    helpMenu.addItem(openManualItem, "Open Manual...");
    helpMenu.addSeparator();
    helpMenu.addItem(productInfoItem, "Product Info...");
    helpMenu.addItem(downloadsItem, "Download Updates...");
    helpMenu.addItem(websiteItem, "Ruzodudov Website...");

    openManualAction = []
    {
        openManual();
    };
    // Comes last because the size change calls resized(), which dereferences the purchase and help
    // buttons.
    setSize(initialWidth, initialHeight);
}

QMOVToolbar::~QMOVToolbar()
{
    // buttonLook is declared after the buttons and is therefore destroyed before them, so they
    // must let go of it here.
    for (auto* b : {logoButton.get(), purchaseButton.get(), helpButton.get()})
        b->setLookAndFeel(nullptr);
    helpMenu.setLookAndFeel(nullptr);
}

void QMOVToolbar::updateButtonImages()
{
    logoButton->setImages(logoImage.get(), nullptr, nullptr, nullptr, logoImage.get());
    purchaseButton->setImages(dollarWhite.get(), nullptr, dollarBlue.get(), nullptr, dollarWhite.get(),
                              nullptr, dollarBlue.get());
    helpButton->setImages(helpWhite.get(), nullptr, helpBlue.get(), nullptr, helpWhite.get(), nullptr,
                          helpBlue.get());
}

void QMOVToolbar::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(stripColour));
}

void QMOVToolbar::resized()
{
    // Both buttons keep their distance from the right edge. At the initial width of 600 they start
    // at x 518 and 568; from -2 to 30 they overhang the 28-pixel strip by 2 pixels above and
    // below.
    const int w = getWidth();
    purchaseButton->setBounds(w - purchaseFromRight, iconButtonTop, iconButtonWidth, iconButtonHeight);
    helpButton->setBounds(w - helpFromRight, iconButtonTop, iconButtonWidth, iconButtonHeight);
}

void QMOVToolbar::buttonClicked(juce::Button* button)
{
    if (button == logoButton.get())
        openPage(webSite);
    else if (button == purchaseButton.get())
        openPage(purchasePage);
    else if (button == helpButton.get())
    {
        // Recolours the look on each opening, so the menu follows a scheme changed since the last
        // one.
        menuLook->applyColourScheme();
        // The menu is asynchronous, so the toolbar may be deleted while it is open. forComponent()
        // then passes null to the callback, hence the test. The unary plus turns the lambda into
        // the plain function pointer that forComponent() takes.
        helpMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(helpButton.get()),
                               juce::ModalCallbackFunction::forComponent(
                                   +[](int result, QMOVToolbar* toolbar)
                                   {
                                       if (toolbar != nullptr)
                                           toolbar->handleMenuResult(result);
                                   },
                                   this));
    }
}

void QMOVToolbar::handleMenuResult(int result)
{
    switch (result)
    {
    case openManualItem:
        if (openManualAction)
            openManualAction();
        break;
    case productInfoItem:
        openPage(productPage);
        break;
    case downloadsItem:
        openPage(downloadsPage);
        break;
    case websiteItem:
        openPage(webSite);
        break;
    default:
        break;
    }
}
