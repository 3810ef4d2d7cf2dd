#pragma once

#include "synth/QMSimpleOscBase.h"

// Two differentiated-parabola triangles, main and SUB.
class QMOscSimpleTri : public QMSimpleOscBase<gam::DWO<>>
{
public:
    QMOscSimpleTri();
};
