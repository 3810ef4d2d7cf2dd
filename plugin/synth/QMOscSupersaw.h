#pragma once

#include "synth/QMSuperOscBase.h"

// The swarm kind on band-limited saws.
class QMOscSupersaw : public QMSuperOscBase<QMGamSaw>
{
public:
    QMOscSupersaw();
};
