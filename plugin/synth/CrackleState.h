#pragma once

#include "gam/RNGMulCon.h"

// One crackle recurrence: the parameter p and the last three values, seeded with a random value in
// [0, 0.5).
struct CrackleState
{
    CrackleState() { restart(); }

    // h2 := 0 and h0 = h1 := a fresh random value in [0, 0.5).
    void restart();
    // |h1 p - h2 - 0.05|, rebounding below standardCeiling when it passes it; h0 takes no part.
    float nextStandard();
    // The same, held within -1..1, passed through one more history slot before it is used again.
    float nextBroken();

    static constexpr float standardCeiling = 1.25f;
    // The share of an overshoot past standardCeiling by which the value lands below it.
    static constexpr float ceilingRebound = 0.1f;

    float p = 1.0f;
    float h0 = 0.0f;
    float h1 = 0.0f;
    float h2 = 0.0f;
    gam::RNGMulCon random;
};
