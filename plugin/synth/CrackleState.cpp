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
    // Held at the most it reaches while p stands still (about 1.21 at p = 2): a history left by another p
    // would otherwise swing several times higher, and past p = 2 it grows without end.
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
