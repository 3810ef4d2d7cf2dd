#pragma once

#include "GKMutex.h"
#include "GKOIPageBase.h"

// Shows "Initializing..." while a worker reads the bundle into the model; reports event 0 when it
// was read and 1 when the start failed.
class GKOIPageInitialize : public GKOIPageBase
{
public:
    GKOIPageInitialize(WizardHost& host, InstallerBackend& backend);

    // Message thread: reports the worker's final status once; a busy lock skips this poll.
    void pollStatus();

    void valueChanged(int, float, size_t) override {}

    // The lock the worker publishes its status under.
    GKMutex& getLock() { return lock; }

protected:
    bool showFirstTime() override;

private:
    void readBundle();

    GKMutex lock;
    WorkerStatus status = WorkerStatus::Running;
    WorkerStatus lastSeenStatus = WorkerStatus::Running;
    bool started = false;
};
