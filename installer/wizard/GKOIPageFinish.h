#pragma once

#include "GKOIPageBase.h"

// The outcome: a failed start with its code, the package whose installation failed, or success.
// Below a failed package's lines stands why it failed, which also goes to the host's failure report.
// Finish reports event 0.
class GKOIPageFinish : public GKOIPageBase
{
public:
    // The cause's lines: body font, below the last line of text and above the button row.
    static constexpr double kCauseTop = 140;
    static constexpr double kCauseLineStep = 14;
    static constexpr size_t kCauseColumns = 66;
    static constexpr size_t kCauseMaxLines = 10;

    GKOIPageFinish(WizardHost& host, InstallerBackend& backend);

    void valueChanged(int tag, float value, size_t item) override;

protected:
    bool showFirstTime() override;
};
