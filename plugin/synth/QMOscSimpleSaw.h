#pragma once

#include "synth/QMOscBase.h"

// Plays silence until its generators are built; its texts and flags are final.
class QMOscSimpleSaw : public QMOscBase
{
public:
    QMOscSimpleSaw();

    float tick() override { return 0.0f; }
    void setPhase(float) override {}
};
