#pragma once

#include "QMOption.h"

// Dark or light colour scheme of the editor.
class QMOptionDarkMode final : public QMOption
{
public:
    QMOptionDarkMode();
};
