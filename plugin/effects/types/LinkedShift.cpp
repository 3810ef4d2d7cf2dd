#include "effects/types/LinkedShift.h"

#include "processor/parameters/QMPitchParameters.h"

namespace LinkedShift
{
bool applyScale(QMQuantizedPitchParam& left, QMQuantizedPitchParam& right, int scaleIndex)
{
    const bool leftChanged = left.setScale(scaleIndex);
    const bool rightChanged = right.setScale(scaleIndex);
    return leftChanged || rightChanged;
}

float rightRatio(QMPitchShiftParam& left, QMPitchShiftParam& right, bool linked)
{
    if (!linked)
        return right.getModulatedValue();
    const float v = left.getValue();
    if (right.getValue() != v)
        right.setNormalisedValue(v, true);
    return left.getModulatedValue();
}
} // namespace LinkedShift
