#pragma once

#include "QMOption.h"

// Default editor width in pixels; 0 means no stored default.
class QMOptionDefaultWindowWidth final : public QMOption
{
public:
    QMOptionDefaultWindowWidth();
};
