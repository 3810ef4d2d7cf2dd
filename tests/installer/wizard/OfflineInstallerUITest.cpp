/*
 * Drives the installer wizard without a window and checks which page it shows, when it quits and
 * how often it polls. Each test sets up the fake backend first, since opening the wizard starts a
 * worker, and then sends page events or idle calls. A worker's result reaches the pages only
 * through idle, which polls when enough time has passed on a clock the tests move by hand. With
 * deferred workers the order is open, runDeferred, then idle.
 */
#include "GKOIPageInitialize.h"
#include "GKOIPageInstall.h"
#include "WizardTestSupport.h"

#include <gtest/gtest.h>

using namespace wizard_test;

namespace
{
PackageInfos product()
{
    return {package("Synth", PackageFormat::VST3, PackagePlatform::Linux64),
            package("Synth", PackageFormat::VST2, PackagePlatform::Linux64),
            package("Synth", PackageFormat::Documentation, PackagePlatform::None)};
}
} // namespace

// Every pair of page and event, from a wizard standing on another page: where it goes, or whether it quits.
TEST(InstallerFlow, EveryPageAndEvent)
{
    constexpr int kStay = -1, kQuit = -2;
    struct Case
    {
        int page, event, result;
    };
    // The rows for pages 4, -1 and 8 and for event -1 check that numbers without a step are
    // ignored: {8, 0, kStay} must neither move the wizard nor quit it.
    const Case cases[] = {
        {0, 0, 7},     {0, 1, 6},      {0, 2, kStay}, {0, 4, kStay},  {7, 0, 1},     {7, 1, kQuit},
        {7, 2, kStay}, {7, 4, kStay},  {1, 0, 2},     {1, 1, kQuit},  {1, 2, kStay}, {1, 4, kStay},
        {2, 0, 5},     {2, 1, 3},      {2, 2, kQuit}, {2, 4, kStay},  {3, 0, 5},     {3, 1, kQuit},
        {3, 2, kStay}, {3, 3, kStay},  {3, 4, 2},     {5, 0, 6},      {5, 1, 6},     {5, 2, kStay},
        {5, 4, kStay}, {6, 0, kQuit},  {6, 1, kStay}, {6, 2, kStay},  {4, 0, kStay}, {4, 1, kStay},
        {4, 4, kStay}, {-1, 0, kStay}, {8, 0, kStay}, {0, -1, kStay},
    };
    for (const Case& c : cases)
    {
        // A new wizard for every row keeps the quit count and the current page from carrying over.
        Wizard wizard(product());
        wizard.backend.deferWorkers = true; // the Install page's worker must not finish by itself
        wizard.ui.open();                   // stays on the Initialize page, which no event leads to
        const PageId before = wizard.current();
        wizard.go(PageId(c.page), c.event);
        const std::string where = std::to_string(c.page) + "/" + std::to_string(c.event);
        EXPECT_EQ(wizard.host.quits, c.result == kQuit ? 1 : 0) << where;
        // A quit has to leave the page alone too: {7, 1, kQuit} gives one quit with the wizard
        // still on Initialize.
        const PageId expected = c.result >= 0 ? PageId(c.result) : before;
        EXPECT_EQ(wizard.current(), expected) << where;
        // A repeated event is harmless: the wizard stays where the first one took it.
        wizard.go(PageId(c.page), c.event);
        // Only rows that moved are compared: after {0, 0, 7} a second event 0 from page 0 must
        // still end on page 7, not step on to 1.
        if (c.result >= 0)
        {
            EXPECT_EQ(wizard.current(), expected) << where << " repeated";
        }
        // Exactly the current page is visible.
        for (const PageId id : {PageId::Initialize, PageId::Eula, PageId::Selection, PageId::VSTPath,
                                PageId::Install, PageId::Finish, PageId::Welcome})
            EXPECT_EQ(wizard.ui.getPage(id)->isVisible(), id == wizard.current()) << where;
    }
}

TEST(InstallerFlow, AStartThatFailsGoesStraightToFinishAndOneThatWorksToWelcome)
{
    for (const bool fails : {false, true})
    {
        Wizard wizard(product());
        // The worker runs inside open here, so its result must be set before that; the page still
        // waits for the next poll to move.
        wizard.backend.result = fails ? BundleResult::BadPackage : BundleResult::Ok;
        wizard.ui.open();
        EXPECT_EQ(wizard.current(), PageId::Initialize);
        EXPECT_EQ(wizard.labelTexts(PageId::Initialize), std::vector<std::string>{"Initializing..."});
        wizard.idleAfterInterval();
        EXPECT_EQ(wizard.current(), fails ? PageId::Finish : PageId::Welcome);
        EXPECT_FALSE(wizard.ui.getPage(PageId::Eula)->isVisible());
    }
}

TEST(InstallerFlow, FirstShowWorkIsDoneOnce)
{
    Wizard wizard(product());
    wizard.backend.deferWorkers = true;
    wizard.ui.open();
    // Initialize was already shown by open, so this second showing must not start another worker.
    wizard.ui.showPage(PageId::Initialize);
    EXPECT_EQ(wizard.backend.workersStarted, 1);
    wizard.backend.runDeferred();
    wizard.idleAfterInterval();
    ASSERT_EQ(wizard.current(), PageId::Welcome);
    // The Initialize page reports once, however often the polls find the final status.
    wizard.ui.showPage(PageId::Initialize);
    wizard.idleAfterInterval();
    wizard.idleAfterInterval();
    EXPECT_EQ(wizard.current(), PageId::Initialize);

    for (const PageId page :
         {PageId::Welcome, PageId::Eula, PageId::Selection, PageId::VSTPath, PageId::Finish})
    {
        wizard.ui.showPage(page);
        // A copy, because contents returns a reference to the live page, which would be compared
        // with itself below.
        const PageContents first = wizard.contents(page);
        wizard.ui.showPage(PageId::Welcome);
        wizard.ui.showPage(page);
        EXPECT_EQ(wizard.contents(page).labels.size(), first.labels.size()) << int(page);
        EXPECT_EQ(wizard.contents(page).rows.size(), first.rows.size()) << int(page);
        EXPECT_EQ(wizard.contents(page).buttons.size(), first.buttons.size()) << int(page);
    }
    wizard.ui.showPage(PageId::Install);
    wizard.ui.showPage(PageId::Install);
    wizard.go(PageId::Selection, 0);
    // One worker from Initialize and one from Install: neither the second showing nor the event
    // from Selection adds another.
    EXPECT_EQ(wizard.backend.workersStarted, 2);
}

TEST(InstallerFlow, PollsRunAtMostOncePer160MsAndOnlyOnTheirPage)
{
    // Around the point where a 32-bit millisecond count would wrap, 49.7 days after start.
    for (const uint64_t start : {uint64_t(1000), (uint64_t(1) << 32) - 100})
    {
        Wizard wizard(product());
        wizard.clock.now = start;
        wizard.backend.deferWorkers = true;
        wizard.ui.open();
        wizard.backend.runDeferred();
        wizard.ui.idle(); // the first poll: the clock is far from 0
        EXPECT_EQ(wizard.current(), PageId::Welcome) << start;

        wizard.ui.showPage(PageId::Install);
        wizard.backend.runDeferred();
        auto& label = wizard.contents(PageId::Install).labels.front().text;
        // Polls need more than 160 ms between them. With a start of 1000 the last poll was at
        // 1000, so 1160 does nothing, 1161 writes the percentage, 1261 does nothing and 1322 moves
        // to Finish. With the other start this step takes the clock 60 past 2^32.
        wizard.clock.now += 160;
        wizard.ui.idle();
        EXPECT_EQ(label, "") << "a poll 160 ms after the last one";
        wizard.clock.now += 1;
        wizard.ui.idle();
        EXPECT_EQ(label, "Installing...  (100 %)") << start;
        wizard.clock.now += 100;
        wizard.ui.idle();
        EXPECT_EQ(wizard.current(), PageId::Install) << "the next poll is due only 160 ms later";
        wizard.clock.now += 61;
        wizard.ui.idle();
        EXPECT_EQ(wizard.current(), PageId::Finish);
    }

    // The Initialize page's worker finished, but its page is not the current one: nothing is reported.
    Wizard wizard(product());
    wizard.backend.deferWorkers = true;
    wizard.ui.open();
    wizard.ui.showPage(PageId::Eula);
    wizard.backend.runDeferred();
    wizard.idleAfterInterval();
    EXPECT_EQ(wizard.current(), PageId::Eula);
}

TEST(InstallerFlow, APollThatFindsTheLockBusyChangesNothing)
{
    Wizard wizard(product());
    wizard.backend.deferWorkers = true;
    wizard.ui.open();
    wizard.backend.runDeferred();
    // The worker is done by now, so only the held lock keeps the poll from moving on. The poll
    // runs on this same thread and must give up at once, as waiting would hang the test.
    GKMutex& initLock = wizard.ui.getInitializePage()->getLock();
    initLock.lock();
    wizard.idleAfterInterval();
    EXPECT_EQ(wizard.current(), PageId::Initialize);
    initLock.unlock();
    wizard.idleAfterInterval();
    ASSERT_EQ(wizard.current(), PageId::Welcome);

    wizard.ui.showPage(PageId::Install);
    wizard.backend.runDeferred();
    GKMutex& installLock = wizard.ui.getInstallPage()->getLock();
    installLock.lock();
    wizard.idleAfterInterval();
    // With the lock free, two polls would show 100 % and reach Finish, so this proves that neither
    // one counted.
    wizard.idleAfterInterval();
    EXPECT_EQ(wizard.contents(PageId::Install).labels.front().text, "");
    EXPECT_EQ(wizard.current(), PageId::Install);
    // The failed flags were not handed back either: the worker's list stays its own.
    installLock.unlock();
    wizard.idleAfterInterval();
    EXPECT_EQ(wizard.contents(PageId::Install).labels.front().text, "Installing...  (100 %)");
    wizard.idleAfterInterval();
    EXPECT_EQ(wizard.current(), PageId::Finish);
}
