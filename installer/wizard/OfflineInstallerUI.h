#pragma once

#include "ComponentList.h"
#include "GKOIPageBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class GKOIPageEula;
class GKOIPageFinish;
class GKOIPageInitialize;
class GKOIPageInstall;
class GKOIPageSelection;
class GKOIPageVSTPath;
class GKOIPageWelcome;
class InstallerBackend;
class InstallerClock;
class WizardHost;

// The wizard without its window: the model, the seven pages and the flow between them, and the idle
// work that polls the workers at most once per 160 ms.
class OfflineInstallerUI
{
public:
    static constexpr uint64_t kPollIntervalMs = 160;

    // One step of the page flow: the next page, or the end of the program.
    struct FlowStep
    {
        PageId page;
        int event;
        bool quit;
        PageId next;
    };
    static const std::array<FlowStep, 15> kFlow;
    static std::optional<FlowStep> findStep(PageId page, int event);

    OfflineInstallerUI(WizardHost& host, InstallerBackend& backend, InstallerClock& clock,
                       std::string licenceText);
    ~OfflineInstallerUI();

    // Makes the model and the pages and shows the Initialize page, which starts reading the bundle.
    void open();
    // The 50 ms idle call: the worker polls, while their page is the current one.
    void idle();

    void showPage(PageId id);
    void onPageEvent(PageId page, int event);

    // -1 before open.
    int32_t getCurrentPage() const { return currentPage; }
    GKOIPageBase* getPage(PageId id) const;
    ComponentList* getModel() const { return model.get(); }

    GKOIPageInitialize* getInitializePage() const { return initializePage.get(); }
    GKOIPageVSTPath* getVSTPathPage() const { return vstPathPage.get(); }
    GKOIPageInstall* getInstallPage() const { return installPage.get(); }

private:
    static void pageEventTrampoline(void* userData, PageId page, int event);

    WizardHost& host;
    InstallerBackend& backend;
    InstallerClock& clock;
    std::string licence;
    std::unique_ptr<ComponentList> model;
    uint64_t lastPollTime = 0;
    int32_t currentPage = -1;

    std::unique_ptr<GKOIPageInitialize> initializePage;
    std::unique_ptr<GKOIPageWelcome> welcomePage;
    std::unique_ptr<GKOIPageEula> eulaPage;
    std::unique_ptr<GKOIPageVSTPath> vstPathPage;
    std::unique_ptr<GKOIPageSelection> selectionPage;
    std::unique_ptr<GKOIPageInstall> installPage;
    std::unique_ptr<GKOIPageFinish> finishPage;
};
