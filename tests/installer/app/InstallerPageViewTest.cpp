#include "GKOIPageEula.h"
#include "GKOIPageWelcome.h"
#include "InstallerFonts.h"
#include "InstallerPageView.h"
#include "WizardTestSupport.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using namespace wizard_test;

namespace
{
const juce::Colour kBackground(0xFF191B1F), kContent(0xFF363A41), kBlue(0xFF0CBFF2), kWhite(0xFFFFFFFF);
} // namespace

TEST(InstallerPageView, DrawsTheWelcomePageFromItsContents)
{
    Wizard wizard({package("Product", PackageFormat::VST3, PackagePlatform::Linux64)});
    wizard.ui.open();
    wizard.idleAfterInterval();
    ASSERT_EQ(wizard.current(), PageId::Welcome);

    InstallerFonts fonts;
    juce::Image logo(juce::Image::ARGB, 216, 114, true);
    logo.clear(logo.getBounds(), kBlue);
    InstallerPageView view(*wizard.ui.getPage(PageId::Welcome), fonts, logo, {});
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(0, 0, 600, 386));
    EXPECT_TRUE(view.isVisible());

    const juce::Image image = probes::render(view);
    writeGalleryImage("installer-page-welcome", image);
    EXPECT_GT(probes::share(image, {2, 2, 130, 300}, kBackground), 0.99f);
    // The logo at half its pixel size, the content area, the two buttons with their captions.
    EXPECT_GT(probes::share(image, {17, 314, 106, 55}, kBlue), 0.98f);
    EXPECT_GT(probes::share(image, {130, 314, 10, 55}, kBackground), 0.99f);
    EXPECT_GT(probes::share(image, {150, 200, 400, 100}, kContent), 0.99f);
    for (const int left : {498, 388})
    {
        const juce::Rectangle<int> button(left, 342, 90, 32);
        EXPECT_GT(probes::share(image, button, kBlue), 0.5f);
        EXPECT_GT(probes::count(image, button, kWhite, 40), 20);
    }
    EXPECT_GT(probes::share(image, {278, 342, 90, 32}, kContent), 0.99f);
    // Title text in white near the top of the content area.
    EXPECT_GT(probes::count(image, {152, 6, 300, 20}, kWhite, 40), 50);

    // A press of Next reaches the page logic, which moves on; the view follows the page's visibility.
    auto* next = dynamic_cast<CGKWIKickButton*>(view.getContentArea().getComponentAt(400, 350));
    ASSERT_NE(next, nullptr);
    next->mouseDown(syntheticMouseEvent(*next, {5, 5}, juce::ModifierKeys::leftButtonModifier));
    next->mouseUp(syntheticMouseEvent(*next, {5, 5}));
    EXPECT_EQ(wizard.current(), PageId::Eula);
    view.refresh();
    EXPECT_FALSE(view.isVisible());
}

TEST(InstallerPageView, TheLicenceSitsInAScrollViewWithItsLinks)
{
    std::string licence;
    for (int i = 0; i < 60; ++i)
        licence +=
            "Line " + std::to_string(i) + " of the licence, see www.example.org/terms.html for more.\n";
    Wizard wizard({package("Product", PackageFormat::VST3, PackagePlatform::None)}, licence);
    wizard.ui.open();
    wizard.idleAfterInterval();
    wizard.press(PageId::Welcome, 0);
    ASSERT_EQ(wizard.current(), PageId::Eula);

    InstallerFonts fonts;
    InstallerPageView view(*wizard.ui.getPage(PageId::Eula), fonts, {}, {});
    CGKWIScrollView* scroll = nullptr;
    for (auto* child : view.getContentArea().getChildren())
        if (auto* s = dynamic_cast<CGKWIScrollView*>(child))
            scroll = s;
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getBounds(), juce::Rectangle<int>(10, 80, 428, 245));
    auto* content = scroll->getViewedComponent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getHeight(), 60 * 15 + 46);
    // Above the horizontal scrollbar the text shows in whole lines: the bar cuts none of them.
    ASSERT_TRUE(scroll->isHorizontalScrollBarShown());
    const int textHeight = scroll->getHorizontalScrollBar().getY();
    EXPECT_EQ(textHeight, scroll->getViewHeight());
    EXPECT_EQ((textHeight - 6) % 15, 0) << textHeight;

    // The mono font's advance is 5.5 at its size: the link button lies over the link's characters.
    const juce::Font mono = fonts.getFont(FontRole::Mono);
    EXPECT_NEAR(mono.getStringWidthFloat("0123456789"), 55.0f, 1.0f);

    const juce::Image image = probes::render(view);
    writeGalleryImage("installer-page-licence", image);
    // The last line above the bar is drawn whole: white text in its middle, none at the bar's edge.
    const int barTop = 6 + 80 + textHeight;
    EXPECT_GT(probes::count(image, {156 + 6, barTop - 11, 300, 5}, kWhite, 60), 20);
    EXPECT_EQ(probes::count(image, {156, barTop - 1, 414, 1}, kWhite, 60), 0);
    // Link captions in blue over the grey content.
    EXPECT_GT(probes::count(image, {156 + 10 + 6, 86, 420, 240}, kBlue, 40), 100);

    // A click on a link opens it through the view's host.
    auto* link = dynamic_cast<CGKWILinkButton*>(content->getComponentAt(6 + 5.5 * 45, 8));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getLink(), "www.example.org/terms.html");
    link->mouseDown(syntheticMouseEvent(*link, {2, 2}, juce::ModifierKeys::leftButtonModifier));
    link->mouseUp(syntheticMouseEvent(*link, {2, 2}));
    EXPECT_EQ(wizard.host.links, std::vector<std::string>{"www.example.org/terms.html"});
}

// A failure's cause is broken into lines that the body font draws within the page's width.
TEST(InstallerPageView, TheCauseOfAFailureFitsTheFinishPage)
{
    Wizard wizard({package("Product", PackageFormat::VST2, PackagePlatform::None)});
    wizard.backend.failAt = 1;
    wizard.backend.failure = "cannot write \"/home/Someone Else/Music/Plug-Ins/VST 2 Modules/Rerazozed ZEZI/"
                             "Rerazozed ZEZI.so.WRITING\": No space left on device (WRITE QUOTA EXCEEDED FOR "
                             "THE USER, MOUNT POINT /home/Someone Else)";
    wizard.openToSelection();
    wizard.press(PageId::Selection, 0);
    wizard.backend.runDeferred();
    wizard.idleAfterInterval();
    wizard.idleAfterInterval();
    ASSERT_EQ(wizard.current(), PageId::Finish);

    InstallerFonts fonts;
    InstallerPageView view(*wizard.ui.getPage(PageId::Finish), fonts, {}, {});
    const auto& labels = wizard.contents(PageId::Finish).labels;
    ASSERT_GT(labels.size(), 6u) << "the cause takes two lines or more";
    const juce::Font body = fonts.getFont(FontRole::Body);
    for (size_t i = 5; i < labels.size(); ++i)
        EXPECT_LE(body.getStringWidthFloat(juce::String::fromUTF8(labels[i].text.c_str())),
                  float(labels[i].rect.getWidth() - 6))
            << labels[i].text;
    writeGalleryImage("installer-page-finish-failed", probes::render(view));
}
