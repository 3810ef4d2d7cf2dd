#pragma once

#include "QMOption.h"

// Whether the editor shows tooltips.
class QMOptionTooltips final : public QMOption
{
public:
    QMOptionTooltips();
};
