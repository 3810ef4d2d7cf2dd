#pragma once

#include "synth/QMSimpleOscBase.h"

// Two band-limited saws, main and SUB.
class QMOscSimpleSaw : public QMSimpleOscBase<QMGamSaw>
{
public:
    QMOscSimpleSaw();
};
