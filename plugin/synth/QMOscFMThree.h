#pragma once

#include "synth/QMOscBase.h"

// Plays silence until its generators are built; its texts and flags are final.
class QMOscFMThree : public QMOscBase
{
public:
    QMOscFMThree();

    float tick() override { return 0.0f; }
    void setPhase(float) override {}
};
