#pragma once

#include "synth/QMSimpleOscBase.h"

// Two band-limited squares of fixed width, main and SUB.
class QMOscSimpleSquare : public QMSimpleOscBase<QMGamSquare>
{
public:
    QMOscSimpleSquare();
};
