#pragma once

#include "QMOption.h"

// Default editor height in pixels; 0 means no stored default.
class QMOptionDefaultWindowHeight final : public QMOption
{
public:
    QMOptionDefaultWindowHeight();
};
