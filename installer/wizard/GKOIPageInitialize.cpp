/*
 * Loads the bundle into the model in the background and turns the outcome into a page event. The
 * worker stores its result as a status under the lock, and pollStatus picks it up from there and
 * notifies the wizard.
 */
#include "GKOIPageInitialize.h"

#include "ComponentList.h"
#include "InstallerBackend.h"
#include "WizardLayout.h"

GKOIPageInitialize::GKOIPageInitialize(WizardHost& host, InstallerBackend& backend)
    : GKOIPageBase(PageId::Initialize, host, backend)
{
    addLabel("Initializing...", wizard::kStatusLineRect, FontRole::Title, TextAlign::Centred);
}

bool GKOIPageInitialize::showFirstTime()
{
    if (model == nullptr)
        return false;
    started = true;
    // If no worker can be started, the same work runs here before the call returns, and the next
    // poll finds its status. The worker uses this page through its pointer, so the page must
    // outlive it.
    if (!backend.startWorker([this] { readBundle(); }))
        readBundle();
    return true;
}

void GKOIPageInitialize::readBundle()
{
    PackageList list;
    const BundleResult result = backend.readBundle(list);
    WorkerStatus finalStatus = WorkerStatus::Finished;
    if (result != BundleResult::Ok)
    {
        model->setErrorCode(int32_t(result));
        finalStatus = WorkerStatus::Failed;
    }
    else if (const int32_t code = model->setPackages(list.packages); code != 0)
    {
        model->setErrorCode(code);
        finalStatus = WorkerStatus::Failed;
    }
    // The model is written before the status that publishes it.
    lock.lock();
    status = finalStatus;
    lock.unlock();
}

void GKOIPageInitialize::pollStatus()
{
    if (!lock.tryLock())
        return;
    const WorkerStatus seen = status;
    lock.unlock();
    // The status is compared outside the lock, so the callback never runs while the lock is held.
    if (seen == lastSeenStatus)
        return;
    lastSeenStatus = seen;
    if (seen == WorkerStatus::Finished)
        notifyEvent(0);
    else if (seen == WorkerStatus::Failed)
        notifyEvent(1);
}
