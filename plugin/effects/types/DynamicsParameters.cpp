/*
 * Builds the controls that dynamics effects share, one new object per call, returned as a bare
 * pointer that nothing here keeps. Most pair a map from the 0..1 position to the shown unit with
 * an inverse for typed numbers. Where that inverse takes a square or fourth root, a local wrapper
 * first raises the typed number to the control's lowest value, so the root never sees a negative
 * number.
 */
#include "effects/types/DynamicsParameters.h"

#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMValueMaps.h"

#include <algorithm>

namespace
{
// A position, not a time: 0.001 + 0.499 * 0.1001^2 gives 0.006 s.
constexpr float defaultAttack = 0.10010015f;  // 6 ms
// By the release curve, 0.001 + 1.999 * 0.29924^2 gives 0.18 s.
constexpr float defaultRelease = 0.29924032f; // 180 ms

float unmapLookaheadTyped(float ms)
{
    return unmapSquareTenthSecondMs(std::max(ms, 0.0f));
}
// The curve starts at 1 ms, so a typed 0.5 would put -0.0005 s under the root; raised to 1 ms it
// gives position 0.
float unmapAttackTyped(float ms)
{
    return unmapSquareTime500msMs(std::max(ms, 1.0f));
}
float unmapReleaseTyped(float ms)
{
    return unmapSquareTime2sMs(std::max(ms, 1.0f));
}
float unmapHoldTyped(float ms)
{
    return unmapSquareHalfSecondMs(std::max(ms, 0.0f));
}
float unmapRatioTyped(float ratio)
{
    return unmapRatio(std::max(ratio, 1.0f));
}
} // namespace

namespace DynamicsParameters
{
QMParameter* makeLookahead()
{
    return new QMParameter("Lookahead", 0.0f, mapSquareTenthSecond, unmapLookaheadTyped, "ms", "Lookahead");
}

QMParameter* makeAttack()
{
    return new QMParameter("Attack", defaultAttack, mapSquareTime500ms, unmapAttackTyped, "ms", "Attack");
}

QMParameter* makeRelease()
{
    return new QMParameter("Release", defaultRelease, mapSquareTime2s, unmapReleaseTyped, "ms", "Release");
}

QMParameter* makeHold()
{
    return new QMParameter("Hold", 0.5f, mapSquareHalfSecond, unmapHoldTyped, "ms", "Hold");
}

QMParameter* makeKnee()
{
    return new QMParameter("Knee", 0.0f, mapCube72, unmapCube72, "dB", "Knee");
}

QMParameter* makeReduction()
{
    return new QMParameter("Reduction", 1.0f, mapReductionDb, unmapReductionDb, "dB", "Reduction");
}

QMParameter* makeHysteresis()
{
    return new QMParameter("Hysteresis", 1.0f, mapHysteresisDb, unmapHysteresisDb, "dB", "Hysteresis");
}

QMParameterThreshold* makeThreshold80(float defaultValue)
{
    return new QMParameterThreshold(defaultValue, mapLinearDb80, unmapLinearDb80);
}

QMParameterThreshold* makeThreshold24(float defaultValue)
{
    return new QMParameterThreshold(defaultValue, mapLinearDb24, unmapLinearDb24);
}

QMParameterCompressorRatio* makeRatio()
{
    auto* ratio = new QMParameterCompressorRatio();
    // This constructor takes no conversions, so the clamped inverse is put in afterwards; a typed
    // 0.5 becomes ratio 1.
    ratio->to0to1 = unmapRatioTyped;
    return ratio;
}

QMParameterGain* makeMakeup()
{
    return new QMParameterGain("Out Gain", "OutGain", 0.5f, mapMakeupGain, unmapMakeupGain);
}

QMParameterFilterBipolar* makeFilter()
{
    return new QMParameterFilterBipolar("Filter", "Filter", 0.5f);
}
} // namespace DynamicsParameters
