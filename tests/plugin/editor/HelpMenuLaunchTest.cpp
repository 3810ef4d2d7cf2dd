// The help menu's picks and the About window's links start the desktop's opener and leave nothing of theirs
// in the host's process.
#include "editor/QMCreditsFooter.h"
#include "editor/QMOVToolbar.h"

#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
// Children of this process that have ended but were not reaped.
std::set<int> finishedChildren()
{
    std::set<int> pids;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
        for (const auto& token :
             juce::StringArray::fromTokens(task.getChildFile("children").loadFileAsString(), " \n", {}))
        {
            // The state follows the command's closing bracket in /proc/<pid>/stat.
            const auto stat = juce::File("/proc/" + token + "/stat").loadFileAsString();
            if (stat.fromLastOccurrenceOf(")", false, false).trimStart().startsWith("Z"))
                pids.insert(token.getIntValue());
        }
    return pids;
}

// Runs the opener a test puts first on the search path: it only notes the target it was given.
class HelpMenuLaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("help-menu");
        folder.createDirectory();
        record = folder.getChildFile("opened.txt");
        const auto opener = folder.getChildFile("xdg-open");
        opener.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record.getFullPathName() + "\"\n",
                               false, false, "\n");
        opener.setExecutePermission(true);
        oldPath = juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin:/bin");
        oldDataHome = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
        setenv("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        processor = std::make_unique<ZeziAudioProcessor>();
        toolbar = std::make_unique<QMOVToolbar>(*processor);
    }

    void TearDown() override
    {
        toolbar.reset();
        processor.reset();
        setenv("PATH", oldPath.toRawUTF8(), 1);
        setenv("XDG_DATA_HOME", oldDataHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // Installs the manual below a data folder and makes that the user's.
    juce::File installManual(const juce::File& dataHome)
    {
        setenv("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
        const auto manual = getManualFolders()[0].getChildFile(getManualFileName());
        manual.getParentDirectory().createDirectory();
        manual.replaceWithText("# Manual\n");
        return manual;
    }

    // The targets the opener was given, once `count` have come or the wait ran out.
    juce::StringArray waitForOpened(int count, const std::set<int>& hostsOwn = {})
    {
        juce::StringArray lines;
        for (int i = 0; i < 400; ++i)
        {
            lines = juce::StringArray::fromLines(record.loadFileAsString().trimEnd());
            lines.removeEmptyStrings();
            if (lines.size() >= count && finishedChildren() == hostsOwn)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }

    juce::File folder, record;
    juce::String oldPath, oldDataHome;
    std::unique_ptr<ZeziAudioProcessor> processor;
    std::unique_ptr<QMOVToolbar> toolbar;
};

TEST_F(HelpMenuLaunch, PicksAndLinksLeaveNoFinishedChildBehind)
{
    const auto manual = installManual(folder.getChildFile("data"));
    ASSERT_TRUE(finishedChildren().empty());
    // A child of the host's own, which has ended: its status stays the host's to collect.
    pid_t hostChild = 0;
    char* const exitSeven[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>("exit 7"),
                               nullptr};
    ASSERT_EQ(::posix_spawn(&hostChild, "/bin/sh", nullptr, nullptr, exitSeven, environ), 0);
    for (int i = 0; i < 400 && finishedChildren().count(hostChild) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round)
        for (const int item : {QMOVToolbar::openManualItem, QMOVToolbar::productInfoItem,
                               QMOVToolbar::downloadsItem, QMOVToolbar::websiteItem})
            toolbar->handleMenuResult(item);

    QMCreditsFooter footer;
    juce::StringArray expected{manual.getFullPathName(), toolbar->productPage.toString(true),
                               toolbar->downloadsPage.toString(true), toolbar->webSite.toString(true)};
    for (auto* link : {&footer.getSiteLink(), &footer.getFacebookLink(), &footer.getTwitterLink(),
                       &footer.getInstagramLink()})
    {
        link->triggerClick();
        expected.add(link->getURL().toString(true));
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    const auto opened = waitForOpened(4 * rounds + 4, {hostChild});
    EXPECT_EQ(finishedChildren(), std::set<int>{hostChild}) << "finished children left unreaped";
    int status = 0;
    EXPECT_EQ(::waitpid(hostChild, &status, WNOHANG), hostChild);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    ASSERT_EQ(opened.size(), 4 * rounds + 4);
    for (int i = 0; i < opened.size(); ++i)
        EXPECT_TRUE(expected.contains(opened[i])) << opened[i];
}

// A folder name is handed to the opener as it is: quotes, spaces and shell syntax in it run nothing.
TEST_F(HelpMenuLaunch, TheManualsPathReachesTheOpenerAsItIs)
{
    const auto hit = folder.getChildFile("hit");
    const auto manual =
        installManual(folder.getChildFile("da\"ta $(touch '" + hit.getFullPathName() + "') `true`"));
    toolbar->handleMenuResult(QMOVToolbar::openManualItem);
    const auto opened = waitForOpened(1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], manual.getFullPathName());
    EXPECT_FALSE(hit.exists()) << "the folder's name ran as a command";
}
} // namespace
