#pragma once

class QMOptionDarkMode;
class QMOptionTooltips;
class QMOptionDefaultWindowHeight;
class QMOptionDefaultWindowWidth;
class QMOptionTrueDUZORBypass;

// Direct pointers to the framework's own options, as QMOptionsStore::createFrameworkOptions makes them.
// The store owns the options; trueDUZORBypass is null when the processor has no effect row.
struct QMFrameworkOptions
{
    QMOptionDarkMode* darkMode = nullptr;
    QMOptionTooltips* tooltips = nullptr;
    QMOptionDefaultWindowHeight* defaultWindowHeight = nullptr;
    QMOptionDefaultWindowWidth* defaultWindowWidth = nullptr;
    QMOptionTrueDUZORBypass* trueDUZORBypass = nullptr;
};
