/*
 * Runs a multitap echo in which a tap exists twice per line, once under each window, so that its
 * time can change by cross-fade. Each frame sets the gain targets and tap times, steps the windows
 * and moves the taps whose window wrapped, writes the fed-back input, then reads and sums the
 * taps. The longest tap's raw reads become the feedback frame, and the sum leaves through the DC
 * filter.
 */
#include "dsp/delays/QMWindowedMultitapDelay.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "dsp/delays/QMTapLanes.h"

namespace
{
constexpr float gainSmoothing = 0.01f;
constexpr float shortestTap = 0.001f;
} // namespace

QMWindowedMultitapDelay::TapSet::TapSet(int maxTapCount, float maxSecondsValue)
    : times(size_t(std::max(1, maxTapCount)), 0.0f), maxSeconds(maxSecondsValue)
{
}

void QMWindowedMultitapDelay::TapSet::update(float T, int n)
{
    // lastCount starts at 0 and the callers pass at least 2, so the first call always computes. A
    // NaN time never equals itself and is worked out again on each call.
    if (n == lastCount && T == lastTime && space == lastSpace)
        return;
    lastCount = n;
    lastTime = T;
    lastSpace = space;

    const double s = space;
    const double last = double(n - 1);
    // s >= 1 crowds the taps towards 0, s < 1 towards T; s = 1 spaces them evenly.
    const double e = std::fabs((1.0 - s) * 2.0 + 1.0);
    // With n = 3 and T = 1 s, space 2 gives h = 0, 0.25, 1, and space 0.5 (e = 2) gives 0, 0.75,
    // 1. Before the clamp, tap 0 stands at shortestTap and the last tap at T plus shortestTap.
    for (int i = 0; i < n; ++i)
    {
        double h;
        if (s >= 1.0)
            h = std::pow(s, double(i) - last) * (double(i) / last);
        else
            h = 1.0 - std::pow(e, -double(i)) * ((last - double(i)) / last);
        const float t = float(h * double(T)) + shortestTap;
        // NaN fails both comparisons in clamp and would pass through, so a non-finite time is
        // replaced first.
        times[size_t(i)] = std::clamp(std::isfinite(t) ? t : shortestTap, shortestTap, maxSeconds);
    }
}

// The base is built before maxTaps exists, so the count is worked out again for it. maxTaps must
// stay declared ahead of the tap sets and the gains, which are sized from it.
QMWindowedMultitapDelay::QMWindowedMultitapDelay(float maxSeconds, int maxTapCount)
    : QMWindowedDelay(maxSeconds, 2 * std::max(2, maxTapCount)), maxTaps(std::max(2, maxTapCount)),
      leftTaps(maxTaps, maxSeconds), rightTaps(maxTaps, maxSeconds),
      tapGains(size_t(maxTaps), QMInterpolator(gainSmoothing, 0.0f))
{
}

void QMWindowedMultitapDelay::reset()
{
    QMWindowedDelay::reset();
    // The targets come first, because the loop below brings each gain to the target it holds at
    // that moment.
    updateGains(clampedCount());
    for (auto& g : tapGains)
        g.reset();
}

void QMWindowedMultitapDelay::setDomain(gam::Domain& d)
{
    QMWindowedDelay::setDomain(d);
    for (auto& g : tapGains)
        g.setDomain(d);
}

int QMWindowedMultitapDelay::tapsToSum(int n) const
{
    // Taps past the count whose gains rest at +0 add nothing while the reads are finite (a sum never
    // holds -0, so adding a signed zero leaves it as it is); their gains would stay at +0.
    int used = maxTaps;
    if (wildSample)
        return used;
    // After a drop from 9 to 5 taps, taps 5 to 8 are still visited until their gains rest at
    // exactly +0. The walk ends at n, so the longest active tap is always inside the result.
    while (used > n)
    {
        const QMInterpolator& g = tapGains[size_t(used - 1)];
        if (std::bit_cast<std::uint32_t>(g.current) != 0u || std::bit_cast<std::uint32_t>(g.target) != 0u ||
            !std::isfinite(g.coefficient))
            break;
        --used;
    }
    return used;
}

int QMWindowedMultitapDelay::clampedCount() const
{
    // One tap would divide 0 by 0 in the spacing; more than maxTaps has no line taps.
    return std::clamp(activeTaps, 2, maxTaps);
}

namespace
{
// Tap j of n at the gain shape a: the loudest tap is 1, amps^j, over amps^(n-1) when amps > 1.
float tapGain(int j, int n, double a)
{
    if (j >= n)
        return 0.0f;
    // For n = 3, a = 2 gives 0.25, 0.5, 1 and a = 0.5 gives 1, 0.5, 0.25.
    const double g = a > 1.0 ? std::pow(a, double(j) - double(n - 1)) : std::pow(a, double(j));
    return std::isfinite(g) ? float(g) : 0.0f;
}
} // namespace

void QMWindowedMultitapDelay::updateGains(int n)
{
    if (n == lastActiveTaps && amps == lastAmps)
        return;
    lastActiveTaps = n;
    lastAmps = amps;
    // The loop covers all maxTaps gains, not just n, so that taps dropped from the count glide to
    // 0.
    for (int j = 0; j < maxTaps; ++j)
        tapGains[size_t(j)].setTarget(tapGain(j, n, amps));
}

float QMWindowedMultitapDelay::tapGainSum() const
{
    // Worked out from amps as it stands now, not from the gliding gains: 3 taps at amps 0.5 give
    // 1.75. A negative amps alternates the signs, hence the fabs.
    const int n = clampedCount();
    float sum = 0.0f;
    for (int j = 0; j < n; ++j)
        sum += std::fabs(tapGain(j, n, amps));
    return sum;
}

void QMWindowedMultitapDelay::anchorMultitaps(int n)
{
    // Only the first n taps move, so a tap that is fading out keeps the time it had.
    if (reader.stepWindow1())
        for (int i = 0; i < n; ++i)
        {
            leftLine.setTap(i, leftTaps.times[size_t(i)]);
            rightLine.setTap(i, rightTaps.times[size_t(i)]);
        }
    if (reader.stepWindow2())
        for (int i = 0; i < n; ++i)
        {
            leftLine.setTap(maxTaps + i, leftTaps.times[size_t(i)]);
            rightLine.setTap(maxTaps + i, rightTaps.times[size_t(i)]);
        }
}

StereoFrame QMWindowedMultitapDelay::sumTapsScalar(int used, int longest, float (&longestReads)[4])
{
    // Each gain is stepped once per channel, so twice per frame.
    double l1 = 0.0, l2 = 0.0, r1 = 0.0, r2 = 0.0;
    for (int j = 0; j < used; ++j)
    {
        QMInterpolator& g = tapGains[size_t(j)];
        // getNextValue steps the gain and current repeats it, so both windows of a channel share
        // one gain value.
        l1 += double(leftLine.readTap(j) * g.getNextValue());
        l2 += double(leftLine.readTap(maxTaps + j) * g.current);
        r1 += double(rightLine.readTap(j) * g.getNextValue());
        r2 += double(rightLine.readTap(maxTaps + j) * g.current);
    }
    longestReads[0] = leftLine.readTap(longest);
    longestReads[1] = leftLine.readTap(maxTaps + longest);
    longestReads[2] = rightLine.readTap(longest);
    longestReads[3] = rightLine.readTap(maxTaps + longest);
    return {reader.mixTaps(float(l1), float(l2)), reader.mixTaps(float(r1), float(r2))};
}

StereoFrame QMWindowedMultitapDelay::sumTaps(int used, int longest, float (&longestReads)[4])
{
#if defined(__SSE2__)
    // The four sums side by side (lanes: left window 1 and 2, right window 1 and 2), each read and
    // product in the scalar order and precision.
    const QMTapLanes lanes(leftLine, rightLine);
    if (!lanes.usable)
        return sumTapsScalar(used, longest, longestReads);
    const std::uint32_t* leftPhases = leftLine.tapPhases();
    const std::uint32_t* rightPhases = rightLine.tapPhases();
    __m128d leftSums = _mm_setzero_pd();
    __m128d rightSums = _mm_setzero_pd();
    for (int j = 0; j < used; ++j)
    {
        const __m128 reads =
            lanes.read(leftPhases[j], leftPhases[maxTaps + j], rightPhases[j], rightPhases[maxTaps + j]);
        // longest is n - 1 and used is at least n, so this store is always reached and the
        // caller's array is filled.
        if (j == longest)
            _mm_storeu_ps(longestReads, reads);

        // Each gain is stepped once per channel, so twice per frame.
        QMInterpolator& g = tapGains[size_t(j)];
        const float leftGain = g.QMInterpolator::step();
        const float rightGain = g.QMInterpolator::step();
        const __m128 products = _mm_mul_ps(reads, _mm_setr_ps(leftGain, leftGain, rightGain, rightGain));
        leftSums = _mm_add_pd(leftSums, _mm_cvtps_pd(products));
        // The conversion takes only the two low floats, so the right channel's pair is moved down
        // first.
        rightSums = _mm_add_pd(rightSums, _mm_cvtps_pd(_mm_movehl_ps(products, products)));
    }
    alignas(16) double sums[4];
    _mm_store_pd(sums, leftSums);
    _mm_store_pd(sums + 2, rightSums);
    return {reader.mixTaps(float(sums[0]), float(sums[1])), reader.mixTaps(float(sums[2]), float(sums[3]))};
#else
    return sumTapsScalar(used, longest, longestReads);
#endif
}

StereoFrame QMWindowedMultitapDelay::processStereo(StereoFrame in)
{
    return processStereoSumming(in, true);
}

StereoFrame QMWindowedMultitapDelay::processStereoSumming(StereoFrame in, bool lanes)
{
    const int n = clampedCount();
    updateGains(n);
    // update() compares space with the value it last used, so the owner's setting must be handed
    // over before the calls.
    leftTaps.space = space;
    rightTaps.space = space;
    leftTaps.update(leftDelay.getNextValue(), n);
    rightTaps.update(rightDelay.getNextValue(), n);
    anchorMultitaps(n);
    writeLines(QMFilteredFeedbackEffect::feedbackStereo(in));

    const int used = tapsToSum(n);
    const int longest = n - 1;
    float longestReads[4];
    const StereoFrame out =
        lanes ? sumTaps(used, longest, longestReads) : sumTapsScalar(used, longest, longestReads);
    // finish() is not used here because the feedback is not the output: it comes from the longest
    // tap, without gain or DC filter.
    feedbackFrame = {reader.mixTaps(longestReads[0], longestReads[1]),
                     reader.mixTaps(longestReads[2], longestReads[3])};
    return dcFilter.processStereo(out);
}

// Only the left line, tap set and feedback are used; the right-hand ones stay as they were. Each
// gain is stepped once per frame here, against twice in stereo.
float QMWindowedMultitapDelay::processMono(float x)
{
    const int n = clampedCount();
    updateGains(n);
    leftTaps.space = space;
    leftTaps.update(leftDelay.getNextValue(), n);
    if (reader.stepWindow1())
        for (int i = 0; i < n; ++i)
            leftLine.setTap(i, leftTaps.times[size_t(i)]);
    if (reader.stepWindow2())
        for (int i = 0; i < n; ++i)
            leftLine.setTap(maxTaps + i, leftTaps.times[size_t(i)]);
    writeLine(leftLine, leftClear, QMFilteredFeedbackEffect::feedbackMono(x));

    double l1 = 0.0, l2 = 0.0;
    const int used = tapsToSum(n);
    for (int j = 0; j < used; ++j)
    {
        QMInterpolator& g = tapGains[size_t(j)];
        l1 += double(leftLine.readTap(j) * g.getNextValue());
        l2 += double(leftLine.readTap(maxTaps + j) * g.current);
    }
    const int longest = n - 1;
    feedbackFrame.left = reader.mixTaps(leftLine.readTap(longest), leftLine.readTap(maxTaps + longest));
    return dcFilter.processMono(reader.mixTaps(float(l1), float(l2)));
}
