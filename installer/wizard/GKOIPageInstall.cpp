/*
 * Installs the selected packages on a worker and shows the progress on the page. The worker
 * changes only its own copy of the package list and publishes status and percentage under the
 * lock; pollProgress reads them, updates the text and returns the list to the model once the work
 * has ended.
 */
#include "GKOIPageInstall.h"

#include <algorithm>

#include "ComponentList.h"
#include "InstallerBackend.h"
#include "WizardLayout.h"
#include "WizardText.h"

GKOIPageInstall::GKOIPageInstall(WizardHost& host, InstallerBackend& backend)
    : GKOIPageBase(PageId::Install, host, backend)
{
    // Starts empty; setProgressText later writes to this label as the first of the page, so no
    // other may be added before it.
    addLabel({}, wizard::kStatusLineRect, FontRole::Title, TextAlign::Centred);
}

bool GKOIPageInstall::showFirstTime()
{
    if (model == nullptr)
        return false;
    started = true;
    // Copied before the worker starts, so that the worker does not touch the model while the page
    // is in use.
    workerPackages = model->getPackages();
    if (!backend.startWorker([this] { installSelected(); }))
        installSelected();
    return true;
}

// Status and progress change under one lock, so a poll sees a pair that belongs together.
void GKOIPageInstall::publish(WorkerStatus newStatus, int32_t newProgress)
{
    lock.lock();
    status = newStatus;
    progress = newProgress;
    lock.unlock();
}

bool GKOIPageInstall::installSelected()
{
    const auto selectedCount = int32_t(
        std::count_if(workerPackages.begin(), workerPackages.end(), [](auto& p) { return p.selected; }));
    publish(WorkerStatus::Running, 0);
    bool ok = true;
    int32_t done = 0, reached = 0;
    for (PackageInfo& package : workerPackages)
    {
        if (!package.selected)
            continue;
        const std::string reason = backend.installPackage(package, package.notice);
        if (!reason.empty())
        {
            // Packages after a failed one are not attempted; what was installed stays.
            ok = false;
            package.failed = true;
            package.failure = reason;
            publish(WorkerStatus::Failed, reached);
            break;
        }
        // Called only after a selected package was installed, so neither count is zero here.
        reached = wizard::installPercent(++done, selectedCount);
        publish(WorkerStatus::Running, reached);
    }
    publish(WorkerStatus::Finished, reached);
    return ok;
}

void GKOIPageInstall::setProgressText(const std::string& text)
{
    // Polls often bring the same percentage; the view is told only when the text differs.
    if (contents.labels.front().text != text)
    {
        contents.labels.front().text = text;
        changed();
    }
}

void GKOIPageInstall::pollProgress()
{
    if (!lock.tryLock())
        return;
    const WorkerStatus seen = status;
    const int32_t seenProgress = progress;
    lock.unlock();

    // The list is read without the lock, which works because the worker no longer changes it after
    // publishing a final status. The flag keeps later polls from handing it over again.
    if ((seen == WorkerStatus::Finished || seen == WorkerStatus::Failed) && !handedOver && model != nullptr)
    {
        model->setPackages(workerPackages);
        handedOver = true;
    }
    // This tests the status of an earlier poll, so the event follows at least one poll after the
    // final text was set.
    if (lastSeenStatus == WorkerStatus::Failed)
        notifyEvent(1);
    else if (lastSeenStatus == WorkerStatus::Finished)
        notifyEvent(0);
    if (lastSeenStatus == WorkerStatus::Running)
        setProgressText("Installing...  (" + std::to_string(seenProgress) + " %)");
    if (seen != lastSeenStatus)
    {
        lastSeenStatus = seen;
        // Sets the full figure even when nothing was selected and the progress stayed at 0.
        if (seen == WorkerStatus::Finished)
            setProgressText("Installing...  (100 %)");
    }
}
