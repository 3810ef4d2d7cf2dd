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
    // Held at 1.25: near p = 2 its pops reach 3 and more from some starts, a history left by another p swings
    // as high, and past p = 2 it grows without end; below p of about 1.8 it never comes near.
    const float v = std::min(std::fabs(h1 * p - h2 - 0.05f), standardCeiling);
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
