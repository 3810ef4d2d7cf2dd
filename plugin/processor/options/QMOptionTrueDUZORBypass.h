#pragma once

#include "QMOption.h"

// Bypassing a DUZOR effect also bypasses its output gain; made only when the processor has an effect row.
class QMOptionTrueDUZORBypass final : public QMOption
{
public:
    QMOptionTrueDUZORBypass();
};
