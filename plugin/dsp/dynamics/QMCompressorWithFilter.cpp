/*
 * Compresses with a detector that is filtered before it is measured. setSidechainFilter sets the
 * same targets on a left and a right filter pair; every frame, filterDetector runs the detector
 * through them, and the result goes to the base class's compressStereo or compressMono. The
 * process overrides step the input and output gains themselves, so they replace the base versions
 * and must not also call them. Mono processing advances only the left pair.
 */
#include "dsp/dynamics/QMCompressorWithFilter.h"

#include "dsp/dynamics/LinkedLevel.h"

#include <cmath>

namespace
{
// Resting cutoffs near the edges of the audio band: a filter that is switched off is sent here, so
// when it is switched on its cutoff moves in from a setting that removes little.
constexpr float lowPassOpen = 20000.0f;
constexpr float highPassOpen = 20.0f;

void setPair(QMInterpolatedFilter& lowPass, QMInterpolatedFilter& highPass, float frequency, float position)
{
    // Near the centre both filters fade out and their cutoff targets stay as they were. For
    // example, 0.5005 lands here, while 0.502 selects the high-pass.
    if (std::fabs(position - 0.5f) < 0.001f)
    {
        lowPass.enableFader.switchTo(0.0f);
        highPass.enableFader.switchTo(0.0f);
    }
    else if (position >= 0.5f)
    {
        lowPass.enableFader.switchTo(0.0f);
        lowPass.cutoffSmoother.setTarget(lowPassOpen);
        highPass.enableFader.switchTo(1.0f);
        highPass.cutoffSmoother.setTarget(frequency);
    }
    else
    {
        highPass.enableFader.switchTo(0.0f);
        highPass.cutoffSmoother.setTarget(highPassOpen);
        lowPass.enableFader.switchTo(1.0f);
        lowPass.cutoffSmoother.setTarget(frequency);
    }
}
} // namespace

QMCompressorWithFilter::QMCompressorWithFilter(double attackSeconds, double releaseSeconds)
    : QMCompressor(attackSeconds, releaseSeconds)
{
    // Jumping, rather than setting a target, makes the filters start at their open cutoffs without
    // a glide.
    for (QMInterpolatedFilter* f : {&sidechainLowPass, &sidechainLowPassRight})
        f->cutoffSmoother.jumpTo(lowPassOpen);
    for (QMInterpolatedFilter* f : {&sidechainHighPass, &sidechainHighPassRight})
        f->cutoffSmoother.jumpTo(highPassOpen);
}

void QMCompressorWithFilter::reset()
{
    QMCompressor::reset();
    for (QMInterpolatedFilter* f :
         {&sidechainLowPass, &sidechainHighPass, &sidechainLowPassRight, &sidechainHighPassRight})
        f->reset();
}

void QMCompressorWithFilter::setDomain(gam::Domain& d)
{
    QMCompressor::setDomain(d);
    for (QMInterpolatedFilter* f :
         {&sidechainLowPass, &sidechainHighPass, &sidechainLowPassRight, &sidechainHighPassRight})
        f->setDomain(d);
}

void QMCompressorWithFilter::setSidechainFilter(float frequency, float position)
{
    setPair(sidechainLowPass, sidechainHighPass, frequency, position);
    setPair(sidechainLowPassRight, sidechainHighPassRight, frequency, position);
}

float QMCompressorWithFilter::filterDetector(float detector)
{
    return sidechainHighPass.processMono(sidechainLowPass.processMono(detector));
}

float QMCompressorWithFilter::filterDetector(StereoFrame detector)
{
    const float left = filterDetector(detector.left);
    const float right = sidechainHighPassRight.processMono(sidechainLowPassRight.processMono(detector.right));
    return linkedLevel({left, right});
}

StereoFrame QMCompressorWithFilter::processStereo(StereoFrame in, StereoFrame detector)
{
    const float gi = inputGain.step();
    const float go = outputGain.step();
    // The input gain is applied ahead of the filters, so they and the meter see the detector at
    // the same scale as the input.
    return compressStereo({in.left * gi, in.right * gi},
                          filterDetector(StereoFrame{detector.left * gi, detector.right * gi}), go);
}

float QMCompressorWithFilter::processMono(float in, float detector)
{
    const float gi = inputGain.step();
    const float go = outputGain.step();
    return compressMono(in * gi, filterDetector(detector * gi), go);
}
