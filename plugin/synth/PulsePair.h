#pragma once

#include "synth/QMGamSaw.h"

#include "gam/Domain.h"

// A band-limited pulse: the difference of two saws at one frequency, saw B running `width` cycles ahead
// of saw A. A width change moves only saw B, so the width can change at any time without a click.
class PulsePair
{
public:
    PulsePair();

    void setFrequency(float hz);
    // Width in cycles; an unchanged width does nothing.
    void setWidth(float w);
    // Saw A to p cycles, saw B half a cycle ahead; the next pitch update restores the width.
    void setPhase(float p);
    // Zeroes the integrators.
    void clear();
    void setDomain(gam::Domain& d);

    float tick() { return sawA.tick() - sawB.tick(); }

    QMGamSaw sawA;
    QMGamSaw sawB;
    float width = 0.5f;
};
