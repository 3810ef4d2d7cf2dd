#pragma once

#include "GKOIPageBase.h"
#include "WizardLayout.h"

// The licence agreement, wrapped to 72 columns in a scroll view with a button over each link:
// Accept (event 0) or Decline (event 1).
class GKOIPageEula : public GKOIPageBase
{
public:
    static constexpr int kLinkTag = 2;
    static constexpr double kLineStep = 15;     // mono font size + 4
    static constexpr float kColumnWidth = 5.5f; // advance of one mono character
    // The scroll view in the content area; its container is wider than the text and a margin taller.
    static constexpr PageRect kScrollRect{10, 80, wizard::kContentWidth - 10, 320};
    static constexpr double kContainerWidth = 650;
    static constexpr double kContainerMargin = 46;
    static constexpr double kLineInset = 6;

    GKOIPageEula(WizardHost& host, InstallerBackend& backend, std::string licenceText);

    void valueChanged(int tag, float value, size_t item) override;

protected:
    bool showFirstTime() override;

private:
    std::string licence;
};
