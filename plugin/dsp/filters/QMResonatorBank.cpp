#include "dsp/filters/QMResonatorBank.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>

namespace
{
constexpr double maxDelaySeconds = 3.0;
constexpr std::uint32_t clearChunk = 2048; // stale samples zeroed per comb and sample
} // namespace

QMResonatorBank::QMResonatorBank(int count)
    : outputScale(1.0 / double(std::max(1, count))), leftResonators(size_t(std::max(1, count))),
      rightResonators(size_t(std::max(1, count))), gainSmoothers(size_t(std::max(1, count))),
      leftClear(size_t(std::max(1, count))), rightClear(size_t(std::max(1, count)))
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

float QMResonatorBank::combStep(gam::Comb<float>& comb, gam::RingClear& pending, float x)
{
    pending.step(comb, clearChunk);
    const float d = comb.read();
    const float w = filtermath::flush(d * comb.fbk() + x);
    comb.write(w);
    pending.wrote();
    return w * comb.ffd() + d;
}

StereoFrame QMResonatorBank::processStereo(StereoFrame in)
{
    float left = 0.0f, right = 0.0f;
    for (size_t i = 0; i < gainSmoothers.size(); ++i)
    {
        left += combStep(leftResonators[i], leftClear[i], in.left) * gainSmoothers[i].getNextValue();
        right += combStep(rightResonators[i], rightClear[i], in.right) * gainSmoothers[i].getNextValue();
    }
    return {float(double(left) * outputScale), float(double(right) * outputScale)};
}

float QMResonatorBank::processMono(float x)
{
    float sum = 0.0f;
    for (size_t i = 0; i < gainSmoothers.size(); ++i)
        sum += combStep(leftResonators[i], leftClear[i], x) * gainSmoothers[i].getNextValue();
    return float(double(sum) * outputScale);
}
