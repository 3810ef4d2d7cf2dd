/*
 * Drives the wizard as a small state machine. Pages report an event number through the trampoline,
 * the flow table turns the page and event into a next page or the end of the program, and showPage
 * makes exactly that page active. Workers do not call in here: idle polls the page whose worker
 * may be running, and that poll can raise the event that moves on. The constructor only stores its
 * arguments, so open must come first to create the model and pages.
 */
#include "OfflineInstallerUI.h"

#include "GKOIPageEula.h"
#include "GKOIPageFinish.h"
#include "GKOIPageInitialize.h"
#include "GKOIPageInstall.h"
#include "GKOIPageSelection.h"
#include "GKOIPageVSTPath.h"
#include "GKOIPageWelcome.h"
#include "InstallerClock.h"
#include "WizardHost.h"

namespace
{
// Fills the next field of steps that quit. It equals a real page, so quit must be tested before
// next is used, as onPageEvent does.
constexpr PageId kNone = PageId::Initialize;
}

// Each pair of page and event stands here once, as findStep returns the first match. Selection's
// event 1 takes the detour over VSTPath, whose event 4 leads back; both outcomes of Install end at
// Finish.
const std::array<OfflineInstallerUI::FlowStep, 15> OfflineInstallerUI::kFlow = {{
    {PageId::Initialize, 0, false, PageId::Welcome},
    {PageId::Initialize, 1, false, PageId::Finish},
    {PageId::Welcome, 0, false, PageId::Eula},
    {PageId::Welcome, 1, true, kNone},
    {PageId::Eula, 0, false, PageId::Selection},
    {PageId::Eula, 1, true, kNone},
    {PageId::Selection, 0, false, PageId::Install},
    {PageId::Selection, 1, false, PageId::VSTPath},
    {PageId::Selection, 2, true, kNone},
    {PageId::VSTPath, 0, false, PageId::Install},
    {PageId::VSTPath, 1, true, kNone},
    {PageId::VSTPath, 4, false, PageId::Selection},
    {PageId::Install, 0, false, PageId::Finish},
    {PageId::Install, 1, false, PageId::Finish},
    {PageId::Finish, 0, true, kNone},
}};

std::optional<OfflineInstallerUI::FlowStep> OfflineInstallerUI::findStep(PageId page, int event)
{
    for (const FlowStep& step : kFlow)
    {
        if (step.page == page && step.event == event)
            return step;
    }
    return std::nullopt;
}

OfflineInstallerUI::OfflineInstallerUI(WizardHost& host, InstallerBackend& backend, InstallerClock& clock,
                                       std::string licenceText)
    : host(host), backend(backend), clock(clock), licence(std::move(licenceText))
{
}

// Defined here, where the page classes are complete; the header only declares them, and unique_ptr
// needs the full type to delete. The pages are declared after the model and so are destroyed
// before it, which keeps their model pointers valid.
OfflineInstallerUI::~OfflineInstallerUI() = default;

void OfflineInstallerUI::open()
{
    model = std::make_unique<ComponentList>();
    initializePage = std::make_unique<GKOIPageInitialize>(host, backend);
    welcomePage = std::make_unique<GKOIPageWelcome>(host, backend);
    eulaPage = std::make_unique<GKOIPageEula>(host, backend, licence);
    vstPathPage = std::make_unique<GKOIPageVSTPath>(host, backend);
    selectionPage = std::make_unique<GKOIPageSelection>(host, backend);
    installPage = std::make_unique<GKOIPageInstall>(host, backend);
    finishPage = std::make_unique<GKOIPageFinish>(host, backend);
    for (GKOIPageBase* page : std::initializer_list<GKOIPageBase*>{
             initializePage.get(), welcomePage.get(), eulaPage.get(), vstPathPage.get(), selectionPage.get(),
             installPage.get(), finishPage.get()})
    {
        // Callback and model are set on each page before the first one is shown, because showing
        // Initialize starts work that needs both.
        page->setEventCallback(&OfflineInstallerUI::pageEventTrampoline, this);
        page->setModel(model.get());
    }
    showPage(PageId::Initialize);
}

GKOIPageBase* OfflineInstallerUI::getPage(PageId id) const
{
    switch (id)
    {
    case PageId::Initialize:
        return initializePage.get();
    case PageId::Eula:
        return eulaPage.get();
    case PageId::Selection:
        return selectionPage.get();
    case PageId::VSTPath:
        return vstPathPage.get();
    case PageId::Install:
        return installPage.get();
    case PageId::Finish:
        return finishPage.get();
    case PageId::Welcome:
        return welcomePage.get();
    }
    return nullptr;
}

void OfflineInstallerUI::showPage(PageId id)
{
    // Names every PageId; a new page must be added here and in getPage, or it would never be shown
    // or hidden.
    for (const PageId page : {PageId::Initialize, PageId::Selection, PageId::Install, PageId::Finish,
                              PageId::Welcome, PageId::Eula, PageId::VSTPath})
    {
        if (GKOIPageBase* p = getPage(page))
            p->setActive(page == id);
    }
    currentPage = int32_t(id);
}

void OfflineInstallerUI::idle()
{
    // A 64-bit monotonic clock: the difference neither wraps nor runs backwards.
    const uint64_t now = clock.nowMs();
    // Exactly 160 ms still waits. With calls every 50 ms after a poll, those at 50, 100 and 150
    // are skipped and the one at 200 polls.
    if (now >= lastPollTime && now - lastPollTime <= kPollIntervalMs)
        return;
    lastPollTime = now;
    if (initializePage != nullptr && currentPage == int32_t(PageId::Initialize))
        initializePage->pollStatus();
    if (installPage != nullptr && currentPage == int32_t(PageId::Install))
        installPage->pollProgress();
}

void OfflineInstallerUI::onPageEvent(PageId page, int event)
{
    // A pair that is not in the table is ignored and the current page stays.
    const std::optional<FlowStep> step = findStep(page, event);
    if (!step)
        return;
    if (step->quit)
        host.quit();
    else
        showPage(step->next);
}

void OfflineInstallerUI::pageEventTrampoline(void* userData, PageId page, int event)
{
    // userData is the pointer that open registered with the page.
    if (userData != nullptr)
        static_cast<OfflineInstallerUI*>(userData)->onPageEvent(page, event);
}
