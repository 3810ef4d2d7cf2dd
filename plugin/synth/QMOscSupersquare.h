#pragma once

#include "synth/QMSuperOscBase.h"

// The swarm kind on band-limited squares.
class QMOscSupersquare : public QMSuperOscBase<QMGamSquare>
{
public:
    QMOscSupersquare();
};
