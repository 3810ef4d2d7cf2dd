#pragma once

#include "synth/QMSuperOscBase.h"

// The swarm kind on polynomial sines.
class QMOscSupersine : public QMSuperOscBase<gam::Sine<>>
{
public:
    QMOscSupersine();
};
