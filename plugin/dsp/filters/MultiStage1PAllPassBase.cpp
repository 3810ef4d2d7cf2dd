/*
 * Runs a signal through a chain of first-order all-pass stages, one channel at a time or two side
 * by side in SSE2 lanes. Each stage reads its coefficient and state and hands its output to the
 * next, and the last output goes through stageFader. A change of count spans several setStageCount
 * calls, with the fader silencing the chain before the count moves. Rate and count changes only
 * raise retuneNeeded; the coefficients are not recomputed here.
 */
#include "dsp/filters/MultiStage1PAllPassBase.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// One stage: w = x - k s, y = k w + s, and w becomes the state (dropped to zero below the floor).
inline float allPassStep(float k, float& s, float x)
{
    // With k = 0.5 and an impulse of 1 from rest, w = 1 and y = 0.5. The next input 0 gives w =
    // -0.5 and y = 0.75.
    const float w = x - k * s;
    const float y = k * w + s;
    s = std::fabs(w) < filtermath::stateFloor ? 0.0f : w;
    return y;
}
} // namespace

// maxStages is declared before the two arrays, so it is already set when it sizes them.
MultiStage1PAllPassBase::MultiStage1PAllPassBase(int maximumStages)
    : maxStages(std::max(2, maximumStages)), coefficients(size_t(maxStages), 0.0f),
      states(size_t(maxStages), 0.0f)
{
    activeStages = std::min(activeStages, maxStages);
}

void MultiStage1PAllPassBase::clear()
{
    std::fill(states.begin(), states.end(), 0.0f);
}

void MultiStage1PAllPassBase::onDomainChange(double)
{
    retuneNeeded = true;
}

void MultiStage1PAllPassBase::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    retuneNeeded = true;
    stageFader.setDomain(d);
}

// Must be called again until the count has changed: the first call starts the fade out, calls
// during the ramp return early, and a later one swaps the count while the output is silent. With a
// maximum of 24, a request for 40 means 24 and one for 0 means 2.
void MultiStage1PAllPassBase::setStageCount(int n)
{
    const int count = n <= 1 ? 2 : std::min(n, maxStages);
    if (count == activeStages)
    {
        // Back to the present count before the fade finished: fade the chain back in.
        stageFader.switchTo(0.0f);
        return;
    }
    stageFader.switchTo(1.0f);
    if (stageFader.isRamping())
        return;
    activeStages = count;
    retuneNeeded = true;
    stageFader.switchTo(0.0f);
}

// The loops stop one stage early to keep that output for secondToLastOutput(). The count is at
// least 2, so last is at least 1.
float MultiStage1PAllPassBase::process(float x)
{
    const size_t last = size_t(activeStages) - 1;
    float* s = states.data();
    if (shared)
    {
        const float k = sharedCoefficient;
        for (size_t j = 0; j < last; ++j)
            x = allPassStep(k, s[j], x);
        lastButOneOutput = x;
        return stageFader.mix(allPassStep(k, s[last], x), 0.0f);
    }
    const float* k = coefficients.data();
    for (size_t j = 0; j < last; ++j)
        x = allPassStep(k[j], s[j], x);
    lastButOneOutput = x;
    return stageFader.mix(allPassStep(k[last], s[last], x), 0.0f);
}

#if defined(__SSE2__)
namespace
{
// Lane 0 the left chain, lane 1 the right: the step of allPassStep on both.
inline __m128 allPassPair(__m128 k, float* leftState, float* rightState, __m128 x)
{
    const __m128 s = _mm_unpacklo_ps(_mm_load_ss(leftState), _mm_load_ss(rightState));
    const __m128 w = _mm_sub_ps(x, _mm_mul_ps(k, s));
    const __m128 y = _mm_add_ps(_mm_mul_ps(k, w), s);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), w);
    // Clears lanes whose magnitude is below the floor, as the scalar step does; y was formed from
    // w before this.
    const __m128 kept = _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(filtermath::stateFloor)), w);
    _mm_store_ss(leftState, kept);
    // A single store writes lane 0 only, so the right channel's value is moved there first.
    _mm_store_ss(rightState, _mm_shuffle_ps(kept, kept, _MM_SHUFFLE(1, 1, 1, 1)));
    return y;
}

inline __m128 coefficientPair(const MultiStage1PAllPassBase& left, const MultiStage1PAllPassBase& right,
                              int j)
{
    return _mm_unpacklo_ps(_mm_set_ss(left.coefficient(j)), _mm_set_ss(right.coefficient(j)));
}
} // namespace

StereoFrame MultiStage1PAllPassBase::processPair(MultiStage1PAllPassBase& left,
                                                 MultiStage1PAllPassBase& right, StereoFrame in)
{
    // Each chain changes its count by its own fader, so the two can differ for a while; lanes in
    // step need equal counts.
    if (left.activeStages != right.activeStages)
        return {left.process(in.left), right.process(in.right)};
    const size_t last = size_t(left.activeStages) - 1;
    float* sl = left.states.data();
    float* sr = right.states.data();
    __m128 x = _mm_setr_ps(in.left, in.right, 0.0f, 0.0f);
    if (left.shared && right.shared)
    {
        const __m128 k = coefficientPair(left, right, 0);
        for (size_t j = 0; j < last; ++j)
            x = allPassPair(k, sl + j, sr + j, x);
    }
    else if (!left.shared && !right.shared)
    {
        const float* kl = left.coefficients.data();
        const float* kr = right.coefficients.data();
        for (size_t j = 0; j < last; ++j)
            x = allPassPair(_mm_unpacklo_ps(_mm_load_ss(kl + j), _mm_load_ss(kr + j)), sl + j, sr + j, x);
    }
    else
    {
        // Only one chain shares its coefficient, so coefficient() picks the source for each side.
        for (size_t j = 0; j < last; ++j)
            x = allPassPair(coefficientPair(left, right, int(j)), sl + j, sr + j, x);
    }
    alignas(16) float lastButOne[4];
    _mm_store_ps(lastButOne, x);
    left.lastButOneOutput = lastButOne[0];
    right.lastButOneOutput = lastButOne[1];
    alignas(16) float out[4];
    _mm_store_ps(out, allPassPair(coefficientPair(left, right, int(last)), sl + last, sr + last, x));
    return {left.stageFader.mix(out[0], 0.0f), right.stageFader.mix(out[1], 0.0f)};
}
#else
StereoFrame MultiStage1PAllPassBase::processPair(MultiStage1PAllPassBase& left,
                                                 MultiStage1PAllPassBase& right, StereoFrame in)
{
    return {left.process(in.left), right.process(in.right)};
}
#endif
