/*
 * Checks the logo, the credits panel with its footer, the toolbar and the search for the manual.
 * The drawing tests lay a component out, take a snapshot and count the pixels of a colour within a
 * region, with limits loose enough for smoothed edges. The toolbar tests replace the actions that
 * open pages and the manual with recorders, so they compare addresses without starting anything.
 * The manual's test works on real files below the user's data folder, which the environment names.
 */
#include "editor/QMCredits.h"
#include "editor/QMLogo.h"
#include "editor/QMOVToolbar.h"

#include "processor/ZeziAudioProcessor.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"
#include "support/TextProbe.h"

#include <gtest/gtest.h>

namespace
{
// The black count taken first is the measure for the later colours: recoloured artwork must cover
// about as many pixels as before.
TEST(QMLogoArtwork, OnlyTheArtworkShowsAndItTakesTheSchemeColour)
{
    QMLogo logo;
    logo.setBounds(0, 0, 190, 36);
    EXPECT_EQ(logo.getAboutButton().getBounds(), juce::Rectangle<int>(8, 8, 158, 18));
    EXPECT_EQ(logo.getAboutButton().getButtonText(), "about");
    EXPECT_FALSE(logo.getCreditsWindow().isVisible());
    const auto blackImage = logo.createComponentSnapshot(logo.getLocalBounds(), true, 1.0f);
    // Black artwork on transparent; the button draws neither body nor caption.
    const auto area = juce::Rectangle<int>(4, 2, 164, 24);
    const int black = probes::count(blackImage, area, juce::Colours::black, 60);
    EXPECT_GT(black, 150);
    // With no white at the start, the white counted later can only come from the recolouring.
    EXPECT_EQ(probes::count(blackImage, area, juce::Colours::white, 60), 0);

    logo.setLogoColour(juce::Colours::white);
    EXPECT_EQ(logo.getAppliedColour(), juce::Colours::white);
    const auto whiteImage = logo.createComponentSnapshot(logo.getLocalBounds(), true, 1.0f);
    writeGalleryImage("logo_white", whiteImage);
    // A fifth either way is allowed for smoothed edges: a black count of 200 accepts 160 to 240.
    EXPECT_NEAR(probes::count(whiteImage, area, juce::Colours::white, 60), black, black / 5);
    // The colour applied last is the one replaced next.
    logo.setLogoColour(juce::Colours::red);
    // A logo that still looked for black would find none after the white step, and the red count
    // would be zero.
    const auto redImage = logo.createComponentSnapshot(logo.getLocalBounds(), true, 1.0f);
    EXPECT_NEAR(probes::count(redImage, area, juce::Colours::red, 60), black, black / 5);
}

TEST(QMLogoArtwork, AboutClicksWithoutADisplayDoNothing)
{
    // With a display, the click could open a real window, so the test runs only where there is
    // none.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        GTEST_SKIP() << "headless only";
    QMLogo logo;
    // The handler is called directly; a triggered click would arrive later, through the message
    // loop.
    logo.buttonClicked(&logo.getAboutButton());
    EXPECT_FALSE(logo.getCreditsWindow().isOnDesktop());
    // Closing must also be harmless for a window that was never opened.
    logo.getCreditsWindow().closeButtonPressed();
    EXPECT_FALSE(logo.getCreditsWindow().isVisible());
}

TEST(QMCreditsPanel, LaysOutLabelsFooterAndLinks)
{
    QMCredits credits;
    EXPECT_EQ(credits.getWidth(), 600);
    // The footer fits inside the panel, with the sides' margin below it.
    EXPECT_EQ(credits.getHeight(), 262 + 128 + 16);
    EXPECT_EQ(credits.getVersionLabel().getText(), "1.3.0");
    EXPECT_TRUE(credits.getAuthorsLabel().getText().startsWith("by\n"));
    EXPECT_TRUE(credits.getThanksLabel().getText().startsWith("Thanks: "));
    auto& footer = credits.getFooter();
    // The panel's 600 less a margin of 16 on each side leaves 568; the footer ends at 262 + 128 =
    // 390.
    EXPECT_EQ(footer.getBounds(), juce::Rectangle<int>(16, 262, 568, 128));
    EXPECT_EQ(footer.getFacebookLink().getX(), 154);
    EXPECT_EQ(footer.getTwitterLink().getX(), 257);
    EXPECT_EQ(footer.getInstagramLink().getX(), 344);
    // Positions inside the footer count from its own corner. The site link is centred: (568 - 134)
    // / 2 = 217.
    EXPECT_EQ(footer.getSiteLink().getBounds(), juce::Rectangle<int>(217, 35, 134, 22));
    EXPECT_EQ(footer.getIntroLabel().getBounds(), juce::Rectangle<int>(0, 0, 568, 40));
    EXPECT_EQ(footer.getContactLabel().getBounds(), juce::Rectangle<int>(0, 89, 568, 38));
    EXPECT_TRUE(footer.getIntroLabel().getText().endsWith("deals! "));
    // The program is free software: the notice names its licence and reserves no rights.
    const auto notice = footer.getContactLabel().getText();
    EXPECT_TRUE(notice.contains("GNU General Public License, version 3")) << notice;
    EXPECT_FALSE(notice.containsIgnoreCase("rights reserved")) << notice;
    // The tooltip must match the address without its query parameters, which toString(false)
    // leaves out.
    for (auto* link : {&footer.getSiteLink(), &footer.getFacebookLink(), &footer.getTwitterLink(),
                       &footer.getInstagramLink()})
        EXPECT_EQ(link->getTooltip(), link->getURL().toString(false));
    // Bad widths do not crash.
    for (const int w : {0, 1, 10000})
        footer.setSize(w, 128);
    // Back to the panel's own layout, or the snapshot below would show the footer 10000 wide.
    footer.setSize(568, 128);

    const auto image = credits.createComponentSnapshot(credits.getLocalBounds(), true, 1.0f);
    writeGalleryImage("credits", image);
    // Three samples of the panel: the black border left of the footer's margin, white artwork or
    // text across the top, and the panel colour further down.
    EXPECT_GT(probes::share(image, {2, 2, 10, 100}, juce::Colours::black, 8), 0.95f);
    EXPECT_GT(probes::count(image, {22, 9, 562, 100}, juce::Colours::white, 60), 300);
    EXPECT_GT(probes::share(image, {24, 120, 10, 100}, juce::Colour(QMCredits::panelColour), 8), 0.9f);
}

// Each test gets a new processor and toolbar, with both of the toolbar's outward actions replaced
// before anything is clicked. Pages are noted in the order they are opened, without query
// parameters.
class QMPluginToolbar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        toolbar = std::make_unique<QMOVToolbar>(*processor);
        toolbar->openPage = [this](const juce::URL& url)
        {
            opened.add(url.toString(false));
        };
        toolbar->openManualAction = [this]
        {
            ++manuals;
        };
    }
    std::unique_ptr<ZeziAudioProcessor> processor;
    // Declared after the processor it was built on, so it is destroyed first.
    std::unique_ptr<QMOVToolbar> toolbar;
    juce::StringArray opened;
    int manuals = 0;
};

TEST_F(QMPluginToolbar, ButtonsFollowTheRightEdge)
{
    // The right-hand buttons keep their distance from the edge: 1052 - 82 = 970 and 1052 - 32 =
    // 1020, then 1400 - 32 = 1368 once the bar is widened. They are taller than the bar and start
    // above it.
    toolbar->setBounds(0, 0, 1052, 24);
    EXPECT_EQ(toolbar->getLogoButton().getBounds(), juce::Rectangle<int>(3, 1, 134, 24));
    EXPECT_EQ(toolbar->getPurchaseButton().getBounds(), juce::Rectangle<int>(970, -2, 25, 32));
    EXPECT_EQ(toolbar->getHelpButton().getBounds(), juce::Rectangle<int>(1020, -2, 25, 32));
    toolbar->setSize(1400, 24);
    EXPECT_EQ(toolbar->getHelpButton().getX(), 1368);
    const auto image = toolbar->createComponentSnapshot(toolbar->getLocalBounds(), true, 1.0f);
    writeGalleryImage("toolbar", image);
    // The stretch from 300 to 1100 lies between the logo and the right-hand buttons, so it must be
    // plain background.
    EXPECT_GT(probes::share(image, {300, 2, 800, 20}, juce::Colours::black, 4), 0.99f);
    EXPECT_GT(probes::count(image, {1368, 0, 25, 24}, juce::Colours::white, 60), 20);
    EXPECT_GT(probes::count(image, {3, 1, 134, 24}, juce::Colours::white, 60), 60);
}

TEST_F(QMPluginToolbar, PagesAndTheHelpMenuLeadWhereTheySay)
{
    toolbar->buttonClicked(&toolbar->getLogoButton());
    toolbar->buttonClicked(&toolbar->getPurchaseButton());
    const juce::String site(QMOVToolbar::siteAddress);
    juce::StringArray expected;
    expected.add(site + "/");
    expected.add(site + "/buy/rerazozed_zezi");
    EXPECT_EQ(opened, expected);
    juce::StringArray items;
    // Separators are skipped, leaving each entry's number and text. The numbers matter because the
    // results handled below are chosen by them.
    for (juce::PopupMenu::MenuItemIterator it(toolbar->getHelpMenu()); it.next();)
        if (!it.getItem().isSeparator)
            items.add(juce::String(it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ(items, juce::StringArray({"1 Open Manual...", "2 Product Info...", "3 Download Updates...",
                                        "4 Ruzodudov Website..."}));
    // Drops the pages the two buttons opened, so that only the menu's remain.
    opened.clear();
    // 0 is what a dismissed menu returns and 99 belongs to no entry; neither may open anything. Of
    // the other four, 1 goes to the manual's action and three open pages.
    for (const int result : {0, 1, 2, 3, 4, 99})
        toolbar->handleMenuResult(result);
    EXPECT_EQ(manuals, 1);
    expected.clear();
    expected.add(site + "/plugins/rerazozed_zezi");
    expected.add(site + "/downloads/rerazozed_zezi");
    expected.add(site + "/");
    EXPECT_EQ(opened, expected);
}

TEST(QMPluginManual, IsFoundInTheUsersDataFolderAndNeverAsAFolder)
{
    // Needs XDG_DATA_HOME to name a folder meant for tests: whatever lies at the manual's path
    // there is deleted below, folders included.
    const auto folder = getManualFolders()[0];
    EXPECT_EQ(folder, juce::File(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}))
                          .getChildFile("Ruzodudov/Rerazozed ZEZI"));
    EXPECT_EQ(getManualFileName(), "Rerazozed ZEZI Manual.md");
    const auto manual = folder.getChildFile(getManualFileName());
    manual.deleteRecursively();
    // An empty File is the answer for "not found".
    EXPECT_EQ(findManual(), juce::File());
    // A folder of the manual's name is not opened.
    manual.createDirectory();
    EXPECT_EQ(findManual(), juce::File());
    manual.deleteRecursively();
    // An empty file is enough: the search goes by the file's existence, not its contents.
    manual.create();
    EXPECT_EQ(findManual(), manual);
    manual.deleteFile();
}
} // namespace

// The whole footer shows: its last rows and the rights line under the contact address.
TEST(QMCreditsPanel, TheFooterShowsWholeInsideThePanel)
{
    QMCredits credits;
    const auto image = credits.createComponentSnapshot(credits.getLocalBounds());
    writeGalleryImage("about_panel", image);
    // Taken from the panel rather than written as numbers, so the samples below move with the
    // footer.
    const auto footer = credits.getFooter().getBounds();
    EXPECT_LE(footer.getBottom(), credits.getHeight());
    // Three rows just above the footer's lower edge (386 to 388 with the edge at 390) must be bare
    // panel, which shows that no text runs into the edge.
    EXPECT_GT(
        probes::share(image, {40, footer.getBottom() - 4, 520, 3}, juce::Colour(QMCredits::panelColour), 4),
        0.95f);
    // The 16 rows above that strip must hold the white text of the last line.
    EXPECT_GT(probes::count(image, {180, footer.getBottom() - 20, 240, 16}, juce::Colours::white, 90), 20);
    // From 392 to 404, below the footer and inside the panel's height of 406, only the black
    // margin shows.
    EXPECT_GT(probes::share(image, {0, footer.getBottom() + 2, 600, 12}, juce::Colours::black, 4), 0.99f);
    EXPECT_TRUE(probes::findCutText(credits, 1.0f).empty()) << "every line of the panel shows whole";
}
