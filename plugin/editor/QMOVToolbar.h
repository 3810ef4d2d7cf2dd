#pragma once

#include "editor/DocumentOpener.h"
#include "gui/QMLoadSaveButtonLookFeel.h"
#include "gui/QMLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QMPluginProcessor;

// The black strip along the bottom of the panel: the distributor's logo and the purchase and help
// buttons, leading to the distributor's pages for the product and to the installed manual.
class QMOVToolbar : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr const char* siteAddress = "https://ruzodudov.example";
    static constexpr int initialWidth = 600, initialHeight = 28;
    static constexpr int iconButtonWidth = 25, iconButtonHeight = 32, iconButtonTop = -2;
    static constexpr int purchaseFromRight = 82, helpFromRight = 32;

    enum MenuItem
    {
        openManualItem = 1,
        productInfoItem,
        downloadsItem,
        websiteItem
    };

    explicit QMOVToolbar(QMPluginProcessor& processor);
    ~QMOVToolbar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void updateButtonImages();

    // What a help-menu result does; 0 (dismissed) nothing.
    void handleMenuResult(int result);

    juce::DrawableButton& getLogoButton() noexcept { return *logoButton; }
    juce::DrawableButton& getPurchaseButton() noexcept { return *purchaseButton; }
    juce::DrawableButton& getHelpButton() noexcept { return *helpButton; }
    const juce::PopupMenu& getHelpMenu() const noexcept { return helpMenu; }
    juce::URL webSite, purchasePage, productPage, downloadsPage;

    // Where a page goes; tests replace it so nothing is launched.
    std::function<void(const juce::URL&)> openPage = [](const juce::URL& url)
    {
        openDocument(url.toString(true));
    };
    std::function<void()> openManualAction;

private:
    std::unique_ptr<juce::DrawableButton> logoButton, purchaseButton, helpButton;
    std::unique_ptr<juce::Drawable> logoImage, dollarWhite, dollarBlue, helpWhite, helpBlue;
    std::unique_ptr<QMLoadSaveButtonLookFeel> buttonLook;
    // The help menu in the skin, as every other menu of the editor.
    std::unique_ptr<QMLookAndFeel> menuLook;
    juce::PopupMenu helpMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMOVToolbar)
};

// The folders the installer puts the product's documents in, the user's first.
juce::Array<juce::File> getManualFolders();
// The manual's file name, the same the installer writes.
juce::String getManualFileName();
// The installed manual: the first regular file of that name in those folders, or none.
juce::File findManual();
// Opens the manual with the system's application for it; nothing when it is not installed.
void openManual();
