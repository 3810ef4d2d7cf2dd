#include "synth/QMLogisticMap.h"

float QMLogisticMap::next()
{
    float x = parameter * state * (1.0f - state);
    // Written so that a NaN lands on the lower limit.
    if (!(x >= lowerLimit))
        x = lowerLimit;
    else if (x > upperLimit)
        x = upperLimit;
    state = x;
    return x;
}

void QMLogisticMap::setParameter(float amount)
{
    parameter = amount + 3.0f;
}
