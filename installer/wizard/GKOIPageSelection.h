#pragma once

#include "GKOIPageBase.h"

// The packages as a column of checkbox rows, all checked at first; Custom Data is always installed and
// has no row. Install reports event 1 when the VST 2 folder page is needed, else 0; Cancel event 2.
class GKOIPageSelection : public GKOIPageBase
{
public:
    static constexpr int kFirstRowTag = 10000;
    static constexpr double kCaptionOffset = 30;
    // Rows: a fixed column from y 75 down, 18 apart, each 14 high starting 6 below its step.
    static constexpr double kRowsTop = 75;
    static constexpr double kRowStep = 18;
    static constexpr double kRowLeft = 36;

    GKOIPageSelection(WizardHost& host, InstallerBackend& backend);

    void valueChanged(int tag, float value, size_t item) override;

    // Where a row's checkbox image of width by height pixels (both states stacked) goes.
    static PageRect checkboxRect(const PageRect& row, double width, double height);

protected:
    bool showFirstTime() override;

private:
    void setChecked(RowSpec& row, bool checked);

    // Per package of the model: its row in contents.rows, or -1 for a Custom Data package.
    std::vector<int> rowOfPackage;
};
