#pragma once

#include "GKOIPageBase.h"

// The outcome: a failed start with its code, the package whose installation failed, or success.
// Finish reports event 0.
class GKOIPageFinish : public GKOIPageBase
{
public:
    GKOIPageFinish(WizardHost& host, InstallerBackend& backend);

    void valueChanged(int tag, float value, size_t item) override;

protected:
    bool showFirstTime() override;
};
