#pragma once

#include <vector>

class QMOptionsMenu;
struct QMColourScheme;

// The randomisation panel's settings, read at the start of every randomisation.
class QMRandomizationMenu
{
public:
    explicit QMRandomizationMenu(QMOptionsMenu& optionsMenu) : optionsMenu(optionsMenu) {}

    bool mainControls = true;
    bool modulationRow = true;
    std::vector<bool> effectRowSwitches = std::vector<bool>(1, true);
    bool driftPrevention = true;
    float depth = 0.1f;
    const QMColourScheme* colourScheme = nullptr;

    bool isEffectRowOn(int row) const
    {
        return row >= 0 && row < static_cast<int>(effectRowSwitches.size()) ? effectRowSwitches[(size_t)row] : true;
    }

private:
    QMOptionsMenu& optionsMenu;
};
