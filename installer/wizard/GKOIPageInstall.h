#pragma once

#include "GKMutex.h"
#include "GKOIPageBase.h"
#include "PackageInfo.h"

// Installs the selected packages on a worker and shows "Installing...  (N %)"; reports event 0 when
// the worker finished and 1 when a poll caught its failure. It has no buttons.
class GKOIPageInstall : public GKOIPageBase
{
public:
    GKOIPageInstall(WizardHost& host, InstallerBackend& backend);

    // Message thread: shows the progress and, once the worker has finished, hands its list back to the
    // model and reports. A busy lock skips this poll.
    void pollProgress();

    void valueChanged(int, float, size_t) override {}

    GKMutex& getLock() { return lock; }

protected:
    bool showFirstTime() override;

private:
    bool installSelected();
    void publish(WorkerStatus newStatus, int32_t newProgress);
    void setProgressText(const std::string& text);

    GKMutex lock;
    WorkerStatus status = WorkerStatus::Running;
    int32_t progress = 0;
    WorkerStatus lastSeenStatus = WorkerStatus::Running;
    bool started = false;
    PackageInfos workerPackages;
    bool handedOver = false;
};
