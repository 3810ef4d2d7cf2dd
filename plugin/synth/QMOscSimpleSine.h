#pragma once

#include "synth/QMSimpleOscBase.h"

// Two polynomial sines, main and SUB.
class QMOscSimpleSine : public QMSimpleOscBase<gam::Sine<>>
{
public:
    QMOscSimpleSine();
};
