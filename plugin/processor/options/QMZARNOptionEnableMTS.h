#pragma once

#include "QMOption.h"

// Whether the tuning manager registers as an MTS-ESP client; read on the audio thread.
class QMZARNOptionEnableMTS final : public QMOption
{
public:
    QMZARNOptionEnableMTS();
};
