#pragma once

#include "InstallerBackend.h"
#include "InstallerClock.h"
#include "OfflineInstallerUI.h"
#include "WizardHost.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wizard_test
{
class ManualClock : public InstallerClock
{
public:
    uint64_t nowMs() override { return now; }
    uint64_t now = 1000;
};

class RecordingHost : public WizardHost
{
public:
    void pageChanged(PageId page) override { ++changes[page]; }
    void quit() override { ++quits; }
    void openLink(const std::string& link) override { links.push_back(link); }
    void browseForFolder(const std::string& title, const std::string& initialFolder) override
    {
        browses.push_back(title + "|" + initialFolder);
    }
    void reportFailure(const std::string& message) override { failures.push_back(message); }

    std::map<PageId, int> changes;
    int quits = 0;
    std::vector<std::string> links;
    std::vector<std::string> browses;
    std::vector<std::string> failures;
};

// A bundle in memory; workers run at once on the calling thread, or wait until the test runs them.
class FakeBackend : public InstallerBackend
{
public:
    BundleResult readBundle(PackageList& list) override
    {
        list.packages = packages;
        return result;
    }
    std::string installPackage(const PackageInfo& package, std::string& notice) override
    {
        installed.push_back(package.caption);
        folders.push_back(package.destinationFolder);
        if (onInstall)
            onInstall();
        if (int(installed.size()) == noticeAt)
            notice = noticeText;
        return int(installed.size()) == failAt ? failure : std::string();
    }
    std::string getDefaultVst2Folder(int32_t platform) override
    {
        return "/default/" + std::to_string(platform);
    }
    bool startWorker(std::function<void()> work) override
    {
        ++workersStarted;
        if (deferWorkers)
            deferred.push_back(std::move(work));
        else
            work();
        return true;
    }
    void runDeferred()
    {
        auto work = std::move(deferred);
        deferred.clear();
        for (auto& w : work)
            w();
    }

    PackageInfos packages;
    // The installation that leaves something undone (counting from 1; 0: none) and what it says.
    int noticeAt = 0;
    std::string noticeText;
    BundleResult result = BundleResult::Ok;
    int failAt = 0; // the n-th installation (from 1) fails with the failure; 0: none
    std::string failure = "cannot write \"/x/y.so\": Permission denied";
    std::function<void()> onInstall;
    bool deferWorkers = false;
    std::vector<std::function<void()>> deferred;
    std::vector<std::string> installed, folders;
    int workersStarted = 0;
};

PackageInfo package(const std::string& name, PackageFormat format, PackagePlatform platform,
                    int32_t major = 1, int32_t minor = 0, int32_t revision = 0);

// The wizard without a window over a fake bundle.
struct Wizard
{
    explicit Wizard(PackageInfos packages, std::string licence = "licence text");

    // Opens the wizard, reads the bundle and accepts Welcome and the licence: the selection page shows.
    // Workers wait for runDeferred from here on.
    void openToSelection();
    // Lets the poll interval pass and runs the idle work once.
    void idleAfterInterval();
    // Presses a button as the view does: value 1, then 0.
    void press(PageId page, int tag);
    void go(PageId page, int event) { ui.onPageEvent(page, event); }
    PageId current() const { return PageId(ui.getCurrentPage()); }
    const PageContents& contents(PageId page) const { return ui.getPage(page)->getContents(); }
    std::vector<std::string> labelTexts(PageId page) const;

    ManualClock clock;
    RecordingHost host;
    FakeBackend backend;
    OfflineInstallerUI ui;
};
} // namespace wizard_test
