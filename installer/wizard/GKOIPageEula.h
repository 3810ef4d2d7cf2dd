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
    static constexpr double kContainerWidth = 650;
    static constexpr double kContainerMargin = 46;
    static constexpr double kLineInset = 6;
    // The scroll view in the content area; its container is wider than the text and a margin taller.
    // The text shows above the horizontal scrollbar in whole lines (15 of them), so that the bar never
    // cuts through the last line at the top or after a step of the scrollbar.
    static constexpr double kVisibleLines = 15;
    static constexpr PageRect kScrollRect{10, 80, wizard::kContentWidth - 10,
                                          80 + kLineInset + kLineStep* kVisibleLines +
                                              wizard::kScrollbarWidth};

    GKOIPageEula(WizardHost& host, InstallerBackend& backend, std::string licenceText);

    void valueChanged(int tag, float value, size_t item) override;

protected:
    bool showFirstTime() override;

private:
    std::string licence;
};
