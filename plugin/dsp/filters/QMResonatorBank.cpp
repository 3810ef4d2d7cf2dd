/*
 * Runs the input through parallel combs, each multiplied by its smoothed gain, and averages the
 * results. Both process methods go through combStep, which advances any pending clear, reads the
 * echo, refreshes the cached input scale if the tuning changed and writes the new sample back.
 * Mono runs use the left combs and advance the same gain smoothers as stereo runs.
 */
#include "dsp/filters/QMResonatorBank.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double maxDelaySeconds = 3.0;
constexpr std::uint32_t clearChunk = 2048; // stale samples zeroed per comb and sample
} // namespace

// A count of zero or less becomes 1, which keeps the division defined and stops a negative count
// from turning into a huge vector size.
QMResonatorBank::QMResonatorBank(int count)
    : outputScale(1.0 / double(std::max(1, count))), leftResonators(size_t(std::max(1, count))),
      rightResonators(size_t(std::max(1, count))), gainSmoothers(size_t(std::max(1, count))),
      leftClear(size_t(std::max(1, count))), rightClear(size_t(std::max(1, count))),
      leftScale(size_t(std::max(1, count))), rightScale(size_t(std::max(1, count)))
{
    for (size_t i = 0; i < gainSmoothers.size(); ++i)
    {
        leftResonators[i].maxDelay(maxDelaySeconds);
        rightResonators[i].maxDelay(maxDelaySeconds);
        gainSmoothers[i] = QMInterpolator(0.01f, 0.0f);
        gainSmoothers[i].setTarget(1.0f);
    }
}

void QMResonatorBank::reset()
{
    for (auto& g : gainSmoothers)
        g.reset();
}

void QMResonatorBank::clear()
{
    for (size_t i = 0; i < gainSmoothers.size(); ++i)
    {
        // This only marks the ring; combStep does the zeroing as samples run. The right combs'
        // clears therefore make no progress while only processMono is called.
        leftClear[i].start();
        rightClear[i].start();
    }
}

void QMResonatorBank::setDomain(gam::Domain& d)
{
    for (size_t i = 0; i < gainSmoothers.size(); ++i)
    {
        leftResonators[i].domain(d);
        rightResonators[i].domain(d);
        gainSmoothers[i].setDomain(d);
    }
}

float QMResonatorBank::peakScale(float feedback, float feedForward, double delaySamples)
{
    // The linear read between two samples a apart damps a tone of w radians per sample by
    // sqrt(1 - 2 a (1 - a) (1 - cos w)); the comb rings at w = 2 pi / D, or half that when the feedback
    // is negative.
    const double d = std::isfinite(delaySamples) ? std::max(1.0, delaySamples) : 1.0;
    const double a = d - std::floor(d);
    const double w = (feedback < 0.0f ? 1.0 : 2.0) * std::numbers::pi / d;
    // With delay 2.5 and feedback 0.5, a is 0.5 and w about 2.51, so read is about 0.31, loop 0.15
    // and, without feed-forward, the scale 0.85. A whole delay such as 100 has a = 0 and read = 1,
    // giving 0.5.
    const double read = std::sqrt(std::max(0.0, 1.0 - 2.0 * a * (1.0 - a) * (1.0 - std::cos(w))));
    // The cap keeps the scale from going negative. At feedback 1 and a whole delay it is 0: no new
    // input enters the comb.
    const double loop = std::min(1.0, std::fabs(double(feedback)) * read);
    return float((1.0 - loop) / (1.0 + std::fabs(double(feedForward))));
}

float QMResonatorBank::combStep(gam::Comb<float>& comb, Scale& scale, gam::RingClear& pending, float x)
{
    pending.step(comb, clearChunk);
    const float d = comb.read();
    const float fb = comb.fbk();
    const double delay = comb.delay() * comb.spu();
    // The delay is compared in samples, so a rate change also refreshes the scale: 0.01 s is 441
    // samples at 44.1 kHz and 480 at 48 kHz.
    if (delay != scale.delay || fb != scale.feedback || comb.ffd() != scale.feedForward)
        scale = {delay, fb, comb.ffd(), peakScale(fb, comb.ffd(), delay)};
    const float w = filtermath::flush(d * fb + x * scale.value);
    comb.write(w);
    pending.wrote();
    return w * comb.ffd() + d;
}

StereoFrame QMResonatorBank::processStereo(StereoFrame in)
{
    float left = 0.0f, right = 0.0f;
    for (size_t i = 0; i < gainSmoothers.size(); ++i)
    {
        // The right channel takes the smoother value after the left's, and a gain glide spans half
        // as many frames here as in processMono.
        left += combStep(leftResonators[i], leftScale[i], leftClear[i], in.left) *
                gainSmoothers[i].getNextValue();
        right += combStep(rightResonators[i], rightScale[i], rightClear[i], in.right) *
                 gainSmoothers[i].getNextValue();
    }
    return {float(double(left) * outputScale), float(double(right) * outputScale)};
}

float QMResonatorBank::processMono(float x)
{
    float sum = 0.0f;
    for (size_t i = 0; i < gainSmoothers.size(); ++i)
        sum += combStep(leftResonators[i], leftScale[i], leftClear[i], x) * gainSmoothers[i].getNextValue();
    return float(double(sum) * outputScale);
}
