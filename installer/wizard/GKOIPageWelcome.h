#pragma once

#include "GKOIPageBase.h"

// Greets the user with the product's title and version: Next (event 0) or Cancel (event 1).
class GKOIPageWelcome : public GKOIPageBase
{
public:
    GKOIPageWelcome(WizardHost& host, InstallerBackend& backend);

    void valueChanged(int tag, float value, size_t item) override;

protected:
    bool showFirstTime() override;
};
