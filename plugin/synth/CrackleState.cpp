#include "synth/CrackleState.h"

#include <algorithm>
#include <cmath>

void CrackleState::restart()
{
    h2 = 0.0f;
    h0 = h1 = random.uniform() * 0.5f;
}

float CrackleState::nextStandard()
{
    // Kept under 1.25: near p = 2 its pops reach 3 and more from some starts, a history left by another p
    // swings as high, and past p = 2 it grows without end; below p of about 1.8 it never comes near. A value
    // past the ceiling rebounds below it by a tenth of its overshoot rather than being held there: a plain
    // hold sends every history that meets it twice running to one state, (1.25, 1.25), and on along one
    // orbit, so the voices of a chord, started together, crackle in step and their pops add up.
    float v = std::fabs(h1 * p - h2 - 0.05f);
    if (v > standardCeiling)
        v = standardCeiling - ceilingRebound * (v - standardCeiling);
    h2 = h1;
    h1 = v;
    return v;
}

float CrackleState::nextBroken()
{
    const float v = std::clamp(std::fabs(h1 * p - h2 - 0.05f), -1.0f, 1.0f);
    h2 = h1;
    h1 = h0;
    h0 = v;
    return v;
}
