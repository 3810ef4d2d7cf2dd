/*
 * Runs the installer wizard against scripted packages, licences and backend results, and checks
 * what each page shows and where its buttons lead. A test builds a Wizard, opens it, lets an idle
 * interval pass so that the first page appears, then presses buttons by tag. Expectations are read
 * from the page contents, from the package model and from what the host and backend recorded.
 * Installation runs when the deferred work is run, and further idle polls then lead to the Finish
 * page. Two fixtures start their tests directly at the Selection and the folder page.
 */
#include "GKOIPageSelection.h"
#include "GKOIPageVSTPath.h"
#include "WizardTestSupport.h"

#include <gtest/gtest.h>

using namespace wizard_test;

namespace
{
// One expected label. Alignment is not part of it, since expectLabels() wants all labels on the
// left.
struct Line
{
    std::string text;
    PageRect rect;
    FontRole font;
};

// Compares a page's labels in order, so a missing, extra or swapped label fails. The size check
// comes first because it returns before the loop could index past the shorter list; it leaves this
// helper only, and the calling test goes on.
void expectLabels(const Wizard& wizard, PageId page, const std::vector<Line>& lines)
{
    const auto& labels = wizard.contents(page).labels;
    ASSERT_EQ(labels.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ(labels[i].text, lines[i].text) << i;
        EXPECT_EQ(labels[i].rect, lines[i].rect) << i;
        EXPECT_EQ(labels[i].font, lines[i].font) << i;
        EXPECT_EQ(labels[i].align, TextAlign::Left) << i;
    }
}

// Builds the five labels of the Finish page, whose places stay the same while the texts vary. An
// unused line is passed as an empty string rather than left out, because the page still holds a
// label for it and expectLabels() compares the count.
std::vector<Line> finishLines(const std::string& a, const std::string& b, const std::string& c,
                              const std::string& d, const std::string& e)
{
    return {{a, {6, 0, 448, 26}, FontRole::Title},
            {b, {6, 20, 448, 46}, FontRole::Title},
            {c, {6, 70, 448, 96}, FontRole::Body},
            {d, {6, 84, 448, 110}, FontRole::Body},
            {e, {6, 112, 448, 138}, FontRole::Body}};
}

// Walks a wizard from the start to the Install page with every row as built (all checked), and lets
// the installation run there.
void installEverything(Wizard& wizard, bool uncheckFirstRow = false)
{
    wizard.openToSelection();
    // Row tags are 10000 plus the package's index, so 10000 is the row of the first package; value
    // 0 unchecks it.
    if (uncheckFirstRow)
        wizard.ui.getPage(PageId::Selection)->valueChanged(10000, 0.0f, 0);
    wizard.press(PageId::Selection, 0);
    // The folder page comes up just for some VST2 packages, so it is passed when it is there.
    if (wizard.current() == PageId::VSTPath)
        wizard.press(PageId::VSTPath, 0);
    // Pressing the buttons merely reaches the Install page; the packages are installed inside this
    // call, which is where backend.onInstall fires.
    wizard.backend.runDeferred();
}
} // namespace

// The product name and version come from the first package: the second has a longer name and the
// higher version 9.9.9, and neither appears.
TEST(InstallerPages, WelcomeShowsTitleAndVersion)
{
    Wizard wizard({package("X", PackageFormat::VST3, PackagePlatform::Win64, 1, 0, 0),
                   package("Longer name", PackageFormat::Documentation, PackagePlatform::None, 9, 9, 9)});
    wizard.ui.open();
    // The first page is not up right after open(); it takes an idle interval.
    wizard.idleAfterInterval();
    ASSERT_EQ(wizard.current(), PageId::Welcome);
    expectLabels(wizard, PageId::Welcome,
                 {{"Welcome to the X", {6, 0, 448, 26}, FontRole::Title},
                  {"Setup Wizard", {6, 20, 448, 46}, FontRole::Title},
                  {"This will install X V1.0.0 on your computer.", {6, 70, 448, 96}, FontRole::Body},
                  {"It is recommended that you close all other applications before",
                   {6, 98, 448, 124},
                   FontRole::Body},
                  {"continuing.", {6, 112, 448, 138}, FontRole::Body},
                  {"Click Next to continue, or Cancel to exit Setup.", {6, 140, 448, 166}, FontRole::Body}});
    // Tag 0 leads on and tag 1 is the button to its left. Both are 90 wide and their left edges
    // lie 110 apart: 352 - 110 = 242.
    const auto& buttons = wizard.contents(PageId::Welcome).buttons;
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].tag, 0);
    EXPECT_EQ(buttons[0].rect, (PageRect{352, 336, 442, 368}));
    EXPECT_EQ(buttons[1].tag, 1);
    EXPECT_EQ(buttons[1].rect, (PageRect{242, 336, 332, 368}));

    // Every notification of a button reports: a release away from Next still moves on.
    wizard.ui.getPage(PageId::Welcome)->valueChanged(0, 0.0f, 0);
    EXPECT_EQ(wizard.current(), PageId::Eula);
}

// A start that cannot go on skips Welcome and opens Finish with an error code. The bundle's result
// can be at fault, or a good result can come with unusable packages.
TEST(InstallerPages, FinishAfterAFailedStart)
{
    struct Case
    {
        BundleResult result;
        PackageInfos packages;
        std::string lineD;
    };
    // A package with an empty name gives code 7. An empty package list gives code 2 when the
    // result is Ok, and code 1 when no footer was found.
    const Case cases[] = {
        {BundleResult::NoFooter, {}, "There are no product packages contained (Error code: 1)."},
        {BundleResult::WrongTag, {}, "Error code: 4"},
        {BundleResult::Ok, {package("", PackageFormat::VST3, PackagePlatform::None)}, "Error code: 7"},
        {BundleResult::Ok, {}, "There are no product packages contained (Error code: 2)."},
    };
    for (const Case& c : cases)
    {
        Wizard wizard(c.packages);
        // Set before open(), so that the start already meets this result.
        wizard.backend.result = c.result;
        wizard.ui.open();
        wizard.idleAfterInterval();
        ASSERT_EQ(wizard.current(), PageId::Finish) << c.lineD;
        expectLabels(wizard, PageId::Finish,
                     finishLines("Initialisation Error", "",
                                 "Error: This is not a valid Ruzodudov Installer.", c.lineD, ""));
        wizard.press(PageId::Finish, 0);
        // At least one quit is asked for; the exact number is left open.
        EXPECT_GE(wizard.host.quits, 1);
    }
}

// Three packages with the second failing show all sides at once: one done, one failed and one
// never begun.
TEST(InstallerPages, FinishNamesTheFailedPackageItsCauseAndTheRestIsNotAttempted)
{
    Wizard wizard({package("X", PackageFormat::VST3, PackagePlatform::None),
                   package("X", PackageFormat::Documentation, PackagePlatform::None),
                   package("X", PackageFormat::CustomData, PackagePlatform::None)});
    // Counts from 1, so this is the Documentation package.
    wizard.backend.failAt = 2;
    wizard.backend.failure =
        "cannot make the folder \"/proc/zezi-vst/a folder name long enough to need/two lines\": No such file "
        "or directory";
    std::vector<std::string> progress;
    wizard.backend.onInstall = [&]
    {
        // The percentage is brought up to date by polling, so the label is read after an idle
        // interval.
        wizard.idleAfterInterval();
        progress.push_back(wizard.contents(PageId::Install).labels.front().text);
    };
    installEverything(wizard);
    // The failing package is listed because it was attempted; the CustomData package after it is
    // missing.
    EXPECT_EQ(wizard.backend.installed, (std::vector<std::string>{"X VST3", "X Documentation"}));
    // One of three packages done gives 100 / 3, cut to 33.
    EXPECT_EQ(progress, (std::vector<std::string>{"Installing...  (0 %)", "Installing...  (33 %)"}));
    // The first poll after the end shows 100 % even though a package failed; the second one opens
    // Finish.
    wizard.idleAfterInterval();
    EXPECT_EQ(wizard.contents(PageId::Install).labels.front().text, "Installing...  (100 %)");
    wizard.idleAfterInterval();
    ASSERT_EQ(wizard.current(), PageId::Finish);
    // The cause stands under the page's lines, broken at a blank, and goes to the failure report.
    auto lines =
        finishLines("Completing the X", "Setup Wizard", "Setup failed during installation of X Documentation",
                    "", "Click Finish to exit Setup.");
    // This line has 64 characters and the next word would make it 67, so the break falls before
    // "to". It stands 28 below the last fixed line, 112 + 28 = 140, and the next follows 14 lower.
    lines.push_back({"cannot make the folder \"/proc/zezi-vst/a folder name long enough",
                     {6, 140, 448, 166},
                     FontRole::Body});
    lines.push_back({"to need/two lines\": No such file or directory", {6, 154, 448, 180}, FontRole::Body});
    expectLabels(wizard, PageId::Finish, lines);
    // The report carries the cause unbroken, with the package's name in front.
    EXPECT_EQ(wizard.host.failures, std::vector<std::string>{"X Documentation: " + wizard.backend.failure});
    // Shown again, the page adds nothing and reports nothing more.
    wizard.ui.showPage(PageId::Finish);
    EXPECT_EQ(wizard.contents(PageId::Finish).labels.size(), lines.size());
    EXPECT_EQ(wizard.host.failures.size(), 1u);
}

// The same five lines as after a failure, but the fourth is now in use and the host gets no
// failure report.
TEST(InstallerPages, FinishAfterSuccess)
{
    Wizard wizard({package("X", PackageFormat::VST3, PackagePlatform::None)});
    installEverything(wizard);
    // Two polls are needed: one shows 100 %, the next changes the page.
    wizard.idleAfterInterval();
    wizard.idleAfterInterval();
    ASSERT_EQ(wizard.current(), PageId::Finish);
    expectLabels(wizard, PageId::Finish,
                 finishLines("Completing the X", "Setup Wizard", "Setup has finished installing X",
                             "on your computer.", "Click Finish to exit Setup."));
    EXPECT_TRUE(wizard.host.failures.empty());
}

// A notice is not a failure: the success lines stay, the notice is added below them, and nothing
// is reported to the host.
TEST(InstallerPages, FinishAfterSuccessSaysWhatItLeftUndone)
{
    Wizard wizard({package("X", PackageFormat::VST3, PackagePlatform::None),
                   package("X", PackageFormat::Documentation, PackagePlatform::None)});
    // Counts from 1 like failAt, so the notice belongs to the last package.
    wizard.backend.noticeAt = 2;
    wizard.backend.noticeText = "the old file \"/home/u/.vst3/.x.zezi-old-1\" could not be removed "
                                "(permission denied); the next installation removes it";
    installEverything(wizard);
    wizard.idleAfterInterval();
    wizard.idleAfterInterval();
    ASSERT_EQ(wizard.current(), PageId::Finish);
    auto lines = finishLines("Completing the X", "Setup Wizard", "Setup has finished installing X",
                             "on your computer.", "Click Finish to exit Setup.");
    // The page puts "Note: " in front of the backend's text and a full stop behind it; the text
    // set above has neither.
    lines.push_back({"Note: the old file \"/home/u/.vst3/.x.zezi-old-1\" could not be",
                     {6, 140, 448, 166},
                     FontRole::Body});
    lines.push_back({"removed (permission denied); the next installation removes it.",
                     {6, 154, 448, 180},
                     FontRole::Body});
    expectLabels(wizard, PageId::Finish, lines);
    EXPECT_TRUE(wizard.host.failures.empty());
}

// Checks that the percentage is the number of finished packages over the number chosen, rounded
// down: with three, 1 gives 33 and 2 gives 66. With nothing to install it is 100 from the first
// poll.
TEST(InstallerPages, InstallPercentages)
{
    struct Case
    {
        int packages;
        std::vector<std::string> seen; // by the poll before each installation, then after the last
    };
    const Case cases[] = {
        {4, {"0", "25", "50", "75", "100"}},
        {3, {"0", "33", "66", "100"}},
        {0, {"100"}},
    };
    for (const Case& c : cases)
    {
        PackageInfos packages;
        for (int i = 0; i < c.packages; ++i)
            packages.push_back(package("P", PackageFormat::VST3, PackagePlatform::None));
        // An empty package list would end at the error page, so the case of nothing to install
        // needs one package whose row is then unchecked. A MacOS VST2 package also keeps the
        // folder page away.
        if (packages.empty())
            packages.push_back(package("P", PackageFormat::VST2, PackagePlatform::MacOS));
        Wizard wizard(packages);
        std::vector<std::string> seen;
        auto percent = [&]
        {
            const std::string text = wizard.contents(PageId::Install).labels.front().text;
            const size_t open = text.find("(");
            // In "Installing...  (33 %)" the bracket is at 15 and " %" at 18, so 18 - 15 - 1 = 2
            // characters are taken from 16.
            seen.push_back(text.substr(open + 1, text.find(" %") - open - 1));
            EXPECT_EQ(text.substr(0, open + 1), "Installing...  (");
        };
        // Runs before each package is installed, so the first value seen is 0 and the last
        // package's own share shows up after the loop.
        wizard.backend.onInstall = [&]
        {
            wizard.idleAfterInterval();
            percent();
        };
        installEverything(wizard, c.packages == 0);
        // The work is over by now, yet the page stays until it has been polled twice.
        ASSERT_EQ(wizard.current(), PageId::Install);
        wizard.idleAfterInterval();
        percent();
        EXPECT_EQ(seen, c.seen) << c.packages;
        wizard.idleAfterInterval();
        EXPECT_EQ(wizard.current(), PageId::Finish);
        EXPECT_EQ(wizard.labelTexts(PageId::Finish)[2], "Setup has finished installing P");
    }
}

// Follows one licence text through splitting into lines, finding links and placing them, then
// tries the link's button and Accept.
TEST(InstallerPages, LicenceTextLinksAndButtons)
{
    const std::string line1 = "Read more at          www.example.com/terms.html today";
    // The parts cover a carriage return before the newline, a plain newline, a bare host name that
    // must not become a link, and a last line without an end.
    const std::string licence = "Header line\r\n" + line1 + "\nNo link at www.example.com here\nlast";
    // The zero byte is added as a one-character string because a literal would stop at it. What
    // follows must not be shown, so four lines remain.
    Wizard wizard({package("X", PackageFormat::VST3, PackagePlatform::None)},
                  licence + std::string(1, '\0') + "gone");
    wizard.ui.open();
    wizard.idleAfterInterval();
    wizard.press(PageId::Welcome, 0);
    ASSERT_EQ(wizard.current(), PageId::Eula);
    const PageContents& page = wizard.contents(PageId::Eula);
    EXPECT_EQ(wizard.labelTexts(PageId::Eula),
              (std::vector<std::string>{
                  "License Agreement",
                  "Please read the following License Agreement. You must accept the terms of this",
                  "agreement before continuing with the installation."}));
    ASSERT_EQ(page.scrollViews.size(), 1u);
    // Of the height of 245, 14 go to the scrollbar. The remaining 231 are the 6 above the first
    // line and 15 lines of 15.
    const ScrollSpec& scroll = page.scrollViews.front();
    // Five taller than 240, so that the text above the 14 high scrollbar ends after a whole line.
    EXPECT_EQ(scroll.rect, (PageRect{10, 80, 438, 325}));
    EXPECT_EQ(scroll.containerWidth, 650);
    // Four lines give 3 * 15 + 46 = 91: the first is covered by the 46 that an empty licence gets
    // too.
    EXPECT_EQ(scroll.containerHeight, 3 * 15 + 46);
    ASSERT_EQ(scroll.lines.size(), 4u);
    // Lines are split at the newline alone, so the carriage return stays in the text.
    EXPECT_EQ(scroll.lines[0].text, "Header line\r");
    // The first line starts at 6 and each is 15 high, so the second runs from 21 to 36.
    EXPECT_EQ(scroll.lines[1].rect, (PageRect{6, 21, 422, 36}));
    EXPECT_EQ(scroll.lines[3].text, "last");
    EXPECT_EQ(scroll.lines[3].font, FontRole::Mono);

    ASSERT_EQ(scroll.links.size(), 1u);
    const size_t column = line1.find("www.");
    ASSERT_EQ(column, 22u);
    EXPECT_EQ(scroll.links[0].link, "www.example.com/terms.html");
    // A character is 5.5 wide. The link starts at column 22 and has 26 characters, so it reaches
    // from 6 + 121 = 127 to 6 + 264 = 270.
    EXPECT_EQ(scroll.links[0].rect, (PageRect{6 + 5.5 * 22, 21, 6 + 5.5 * (22 + 26), 36}));

    // A link opens on the press only; Accept leads on.
    auto* eula = wizard.ui.getPage(PageId::Eula);
    // Neither value 0 nor a last argument other than 0 opens the link; it takes value 1 together
    // with 0, as in the third call.
    eula->valueChanged(2, 0.0f, 0);
    eula->valueChanged(2, 1.0f, 5);
    EXPECT_TRUE(wizard.host.links.empty());
    eula->valueChanged(2, 1.0f, 0);
    EXPECT_EQ(wizard.host.links, std::vector<std::string>{"www.example.com/terms.html"});
    wizard.press(PageId::Eula, 0);
    EXPECT_EQ(wizard.current(), PageId::Selection);
}

// A licence that starts with a zero byte counts as empty, just like one without characters. The
// page must still come up, since Accept is the way on.
TEST(InstallerPages, AnEmptyLicenceShowsAnEmptyScrollViewAndAcceptWorks)
{
    for (const std::string& licence : {std::string(), std::string(1, '\0') + "hidden"})
    {
        Wizard wizard({package("X", PackageFormat::VST3, PackagePlatform::None)}, licence);
        wizard.ui.open();
        wizard.idleAfterInterval();
        wizard.press(PageId::Welcome, 0);
        // at() throws if the scroll view is missing, where front() would be undefined.
        const ScrollSpec& scroll = wizard.contents(PageId::Eula).scrollViews.at(0);
        EXPECT_TRUE(scroll.lines.empty());
        EXPECT_EQ(scroll.containerHeight, 46);
        wizard.press(PageId::Eula, 0);
        EXPECT_EQ(wizard.current(), PageId::Selection);
    }
}

// The address follows the digits without a blank and is still found. Ten characters of 5.5 after
// the margin of 6 give 6 + 55 = 61, and the 16 of the address end at column 26, which is 149.
TEST(InstallerPages, ALinkColumnOfTenPutsTheButtonAt61)
{
    Wizard wizard({package("X", PackageFormat::VST3, PackagePlatform::None)}, "0123456789http://a.b/c.htm");
    wizard.ui.open();
    wizard.idleAfterInterval();
    wizard.press(PageId::Welcome, 0);
    const auto& links = wizard.contents(PageId::Eula).scrollViews.at(0).links;
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].rect.left, 61);
    EXPECT_EQ(links[0].rect.right, 6 + 5.5 * 26);
}

// Starts each test on the Selection page with five packages. The first is CustomData, which has no
// row, so the rows begin at tag 10001 and a row's position is one less than its package's index.
class InstallerSelectionPage : public ::testing::Test
{
protected:
    InstallerSelectionPage()
        : wizard({package("P", PackageFormat::CustomData, PackagePlatform::None),
                  package("P", PackageFormat::Documentation, PackagePlatform::None),
                  package("P", PackageFormat::AAX, PackagePlatform::Win64),
                  package("P", PackageFormat::VST3, PackagePlatform::Win64),
                  package("P", PackageFormat::VST2, PackagePlatform::Win64)})
    {
        wizard.openToSelection();
    }

    // Sends the page the opposite of the row's present value, so two calls restore it. A tag
    // without a row fails the test instead of passing unnoticed.
    void toggle(int tag)
    {
        // The toggle flips its value on release and reports it.
        for (const RowSpec& row : wizard.contents(PageId::Selection).rows)
        {
            if (row.tag == tag)
            {
                wizard.ui.getPage(PageId::Selection)->valueChanged(tag, row.value > 0.5f ? 0.0f : 1.0f, 0);
                return;
            }
        }
        ADD_FAILURE() << "no row " << tag;
    }

    // Reads the flags from the model in package order, CustomData first. They differ from the
    // checkboxes until the Selection page is left by Install.
    std::vector<bool> selected() const
    {
        std::vector<bool> flags;
        for (const PackageInfo& p : wizard.ui.getModel()->getPackages())
            flags.push_back(p.selected);
        return flags;
    }

    Wizard wizard;
};

// Checks the rows as first built and then one row's reaction to being switched. page is a
// reference, so it shows the changes without being fetched again.
TEST_F(InstallerSelectionPage, RowsForEveryPackageButCustomData)
{
    const PageContents& page = wizard.contents(PageId::Selection);
    EXPECT_EQ(wizard.labelTexts(PageId::Selection),
              (std::vector<std::string>{"Select components", "Which components should be installed?"}));
    EXPECT_EQ(page.labels[0].rect, (PageRect{6, 6, 436, 25}));
    EXPECT_EQ(page.labels[0].font, FontRole::Heading);
    EXPECT_EQ(page.labels[1].font, FontRole::Small);
    ASSERT_EQ(page.rows.size(), 4u);
    const char* captions[] = {"P Documentation", "P AAX (Win 64-bit)", "P VST3 (Win 64-bit)",
                              "P VST2.4 (Win 64-bit)"};
    for (int i = 0; i < 4; ++i)
    {
        const RowSpec& row = page.rows[size_t(i)];
        EXPECT_EQ(row.tag, 10001 + i);
        EXPECT_EQ(row.caption, captions[i]);
        // Rows are 14 high and 18 apart: the last one, i = 3, runs from 81 + 54 = 135 to 149.
        EXPECT_EQ(row.rect, (PageRect{36, 81.0 + 18 * i, 436, 95.0 + 18 * i}));
        EXPECT_TRUE(row.checked);
    }
    // All rows are checked, yet the model has just CustomData selected, since nothing has been
    // taken over from the page so far.
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(page.buttons.at(1).tag, 2);

    toggle(10002);
    EXPECT_FALSE(page.rows[1].checked);
    EXPECT_EQ(page.rows[1].value, 0.0f);
    toggle(10002);
    EXPECT_TRUE(page.rows[1].checked);
}

TEST_F(InstallerSelectionPage, InstallChoosesTheNextPageByTheVst2Row)
{
    // Everything checked: the VST2.4 row for Win 64-bit needs the folder page.
    wizard.press(PageId::Selection, 0);
    EXPECT_EQ(wizard.current(), PageId::VSTPath);
    // Leaving by Install is what copies the checkboxes into the model.
    EXPECT_EQ(selected(), (std::vector<bool>{true, true, true, true, true}));

    // Back keeps the rows as they were; without the VST2.4 row Install leads straight on.
    wizard.press(PageId::VSTPath, 4);
    ASSERT_EQ(wizard.current(), PageId::Selection);
    // 10004 is the last row, the VST2.4 package at index 4.
    toggle(10004);
    wizard.press(PageId::Selection, 0);
    EXPECT_EQ(wizard.current(), PageId::Install);
}

// An empty choice does not hold the user back: Install still leads on, and CustomData stays
// selected though it has no row to show it.
TEST_F(InstallerSelectionPage, NothingCheckedSelectsOnlyCustomData)
{
    for (int tag = 10001; tag <= 10004; ++tag)
        toggle(tag);
    wizard.press(PageId::Selection, 0);
    EXPECT_EQ(wizard.current(), PageId::Install);
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false, false, false}));
}

// The Win, Win32 and Linux64 packages bring up the folder page; MacOS and None do not. The field's
// default also depends on the platform.
TEST(InstallerPages, TheFolderPageFollowsTheVst2Platform)
{
    struct Case
    {
        std::vector<PackagePlatform> vst2;
        bool folderPage;
        std::string field;
    };
    // The last case has two platforms for one field: it shows "/default/2" and not the
    // "/default/3" that Win32 gets alone.
    const Case cases[] = {
        {{PackagePlatform::MacOS}, false, ""},
        {{PackagePlatform::None}, false, ""},
        {{PackagePlatform::Win}, true, "/default/1"},
        {{PackagePlatform::Win32}, true, "/default/3"},
        {{PackagePlatform::Linux64}, true, "/default/5"},
        {{PackagePlatform::Win64, PackagePlatform::Win32}, true, "/default/2"},
    };
    for (const Case& c : cases)
    {
        PackageInfos packages;
        for (const PackagePlatform platform : c.vst2)
            packages.push_back(package("P", PackageFormat::VST2, platform));
        Wizard wizard(packages);
        installEverything(wizard);
        // The number is the same whether or not the folder page came in between.
        EXPECT_EQ(wizard.backend.workersStarted, 2);
        // A folder page that was never shown has no fields, which is how a skipped page is told
        // from a shown one.
        const auto& fields = wizard.contents(PageId::VSTPath).fields;
        EXPECT_EQ(fields.empty() ? std::string() : fields[0].text, c.field);
        EXPECT_EQ(!fields.empty(), c.folderPage);
    }
}

// Starts each test on the folder page. All four packages are VST2 for different platforms, so one
// typed folder can be followed into each of them.
class InstallerFolderPage : public ::testing::Test
{
protected:
    InstallerFolderPage()
        : wizard({package("P", PackageFormat::VST2, PackagePlatform::Win64),
                  package("P", PackageFormat::VST2, PackagePlatform::Win32),
                  package("P", PackageFormat::VST2, PackagePlatform::Win),
                  package("P", PackageFormat::VST2, PackagePlatform::Linux64)})
    {
        wizard.openToSelection();
        wizard.press(PageId::Selection, 0);
        page = wizard.ui.getVSTPathPage();
    }

    Wizard wizard;
    // Borrowed from the wizard's ui and fetched after the page has been reached; the fixture does
    // not own it.
    GKOIPageVSTPath* page = nullptr;
};

// Checks the page before anything is typed, so the field still holds the default folder.
TEST_F(InstallerFolderPage, TextsFieldAndButtons)
{
    ASSERT_EQ(wizard.current(), PageId::VSTPath);
    const PageContents& contents = wizard.contents(PageId::VSTPath);
    EXPECT_EQ(wizard.labelTexts(PageId::VSTPath),
              (std::vector<std::string>{
                  "Select VST Destination Directory",
                  "Setup will install the VST2.4 version of the plug-in into the following folder(s).",
                  "Please make sure that this is where your host application scans for plug-ins.",
                  "To continue, click Next. If you would like to select a different folder, click Browse.",
                  "VST Plug-in Directory"}));
    EXPECT_EQ(contents.labels[4].rect, (PageRect{6, 134, 442, 160}));
    ASSERT_EQ(contents.fields.size(), 1u);
    EXPECT_EQ(contents.fields[0].rect, (PageRect{8, 164, 348, 186}));
    EXPECT_EQ(contents.fields[0].text, "/default/2");
    std::vector<int> tags;
    for (const ButtonSpec& button : contents.buttons)
        tags.push_back(button.tag);
    // The order is that of creation, not of the tags. Tag 4 goes back and sits another 110 to the
    // left of tag 1, at 242 - 110 = 132; tag 3 is the browse button beside the field.
    EXPECT_EQ(tags, (std::vector<int>{0, 1, 4, 3}));
    EXPECT_EQ(contents.buttons[2].rect, (PageRect{132, 336, 222, 368}));
    EXPECT_EQ(contents.buttons[3].rect, (PageRect{353, 159, 443, 191}));
}

// The third package, for Win, keeps an empty folder while the other three take the typed one.
TEST_F(InstallerFolderPage, NextStoresTheTypedFolderInTheWin64Win32AndLinuxPackages)
{
    page->setFieldText("/my/vst");
    // A release, or the field's own notification, does nothing.
    page->valueChanged(0, 0.0f, 0);
    page->valueChanged(GKOIPageVSTPath::kFieldTag, 0.0f, 0);
    EXPECT_EQ(wizard.current(), PageId::VSTPath);
    wizard.press(PageId::VSTPath, 0);
    EXPECT_EQ(wizard.current(), PageId::Install);
    std::vector<std::string> folders;
    for (const PackageInfo& p : wizard.ui.getModel()->getPackages())
        folders.push_back(p.destinationFolder);
    EXPECT_EQ(folders, (std::vector<std::string>{"/my/vst", "/my/vst", "", "/my/vst"}));
}

// Going back and forth must not put the default into the field again.
TEST_F(InstallerFolderPage, BackKeepsTheTextAndCancelQuits)
{
    page->setFieldText("typed");
    wizard.press(PageId::VSTPath, 4);
    EXPECT_EQ(wizard.current(), PageId::Selection);
    wizard.press(PageId::Selection, 0);
    EXPECT_EQ(wizard.current(), PageId::VSTPath);
    EXPECT_EQ(page->getFieldText(), "typed");
    wizard.press(PageId::VSTPath, 1);
    // Cancel asks the host to quit and leaves the page as it is; closing is up to the host.
    EXPECT_EQ(wizard.host.quits, 1);
    EXPECT_EQ(wizard.current(), PageId::VSTPath);
}

// The chooser opens at the default folder even though something else has been typed. Its answer
// arrives later through folderChosen(), which the test calls itself.
TEST_F(InstallerFolderPage, BrowseStartsAtTheDefaultAndKeepsSlashes)
{
    page->setFieldText("/typed");
    wizard.press(PageId::VSTPath, GKOIPageVSTPath::kBrowseTag);
    // The host notes each request as title and start folder, joined by a bar.
    EXPECT_EQ(wizard.host.browses, std::vector<std::string>{"Select VST Destination Directory|/default/2"});
    page->folderChosen("/home/u/Plugins/VST");
    EXPECT_EQ(page->getFieldText(), "/home/u/Plugins/VST");
    // A cancelled chooser leaves the field as it was.
    page->folderChosen("");
    EXPECT_EQ(page->getFieldText(), "/home/u/Plugins/VST");
}

// The image holds two states one above the other, so the box is half the image's height. It sits 5
// from the row's left edge and is centred in its height.
TEST(InstallerPages, CheckboxPlacement)
{
    struct Case
    {
        PageRect row;
        double width, height;
        PageRect box;
    };
    // In the first case the box is 26 / 2 = 13 high in a row of 14, so its top is 81 + 0.5, cut to
    // 81. The last box is 20 high in a row of 10 and starts above it, at (10 - 20) / 2 = -5.
    const Case cases[] = {
        {{36, 81, 436, 95}, 13, 26, {41, 81, 54, 94}},
        // An odd height: the checked half starts at exactly half, and the top is rounded toward zero.
        {{36, 81, 436, 95}, 13, 25, {41, 81, 54, 93.5}},
        {{0, 0, 100, 30}, 10, 20, {5, 10, 15, 20}},
        {{0, 0, 100, 10}, 10, 40, {5, -5, 15, 15}},
    };
    // The function needs no page object, so the geometry is tested without a wizard.
    for (const Case& c : cases)
        EXPECT_EQ(GKOIPageSelection::checkboxRect(c.row, c.width, c.height), c.box);
}
