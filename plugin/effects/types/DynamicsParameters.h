#pragma once

#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMLevelParameters.h"

// The controls the dynamics effects share. Typed values below a control's range land on its lower end
// (their square and fourth-root inverses would give no number there).
namespace DynamicsParameters
{
// Tooltips of the controls the compressor and the auto compressor share.
inline constexpr const char* filterTooltip = "Filter: Adds filtering before threshold analysis. This will "
                                             "not filter the output audio. Tilt it left to "
                                             "only duck on low frequency drum hits, for instance.";
inline constexpr const char* thresholdTooltip =
    "Thresh: Sets the threshold at which the compressor effect will be active.";
inline constexpr const char* ratioTooltip = "Ratio: Sets the intensity of the compressor effect.";
inline constexpr const char* makeupTooltip =
    "Makeup: Sets the amount of gain applied to the signal after compression.";

// Seconds = 0.1 x^2 (0..100 ms), default 0.
QMParameter* makeLookahead();
// Seconds = 0.001 + 0.499 x^2 (1..500 ms), default 6 ms.
QMParameter* makeAttack();
// Seconds = 0.001 + 1.999 x^2 (1..2000 ms), default 180 ms.
QMParameter* makeRelease();
// Seconds = 0.5 x^2 (0..500 ms), default 125 ms.
QMParameter* makeHold();
// Knee width dB = 72 x^3, default 0.
QMParameter* makeKnee();
// Shown as 20 log10(1 - cbrt x) dB, default full reduction.
QMParameter* makeReduction();
// dB = 80 (1 - (1 - x)^3) - 80, default 0 dB.
QMParameter* makeHysteresis();
// dB = 80 x - 80.
QMParameterThreshold* makeThreshold80(float defaultValue);
// dB = 24 x - 24.
QMParameterThreshold* makeThreshold24(float defaultValue);
// 1 + 99 x^4.
QMParameterCompressorRatio* makeRatio();
// Linear gain (2x)^1.4948677, unity at the centre.
QMParameterGain* makeMakeup();
// Detector filter: off at the centre, low-pass left, high-pass right.
QMParameterFilterBipolar* makeFilter();
} // namespace DynamicsParameters
