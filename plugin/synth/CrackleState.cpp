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
    const float v = std::fabs(h1 * p - h2 - 0.05f);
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
