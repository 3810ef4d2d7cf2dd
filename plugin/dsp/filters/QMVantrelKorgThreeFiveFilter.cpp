/*
 * Solves a two-pole feedback loop without a delay in it: the one-pole stages report what their
 * stored states contribute, alpha0 closes the loop, and the stages then tick. Low-pass runs stages
 * 1, 2 and 3, high-pass stages 3, 4 and 1. Coefficients follow the cutoff glide through
 * updateCoefficients, which the process methods do not call themselves.
 */
#include "dsp/filters/QMVantrelKorgThreeFiveFilter.h"

QMVantrelKorgThreeFiveFilter::QMVantrelKorgThreeFiveFilter()
{
    stage3.lowPass = false;
    stage4.lowPass = false;
    for (auto* s : {&stage1, &stage2, &stage3, &stage4})
        s->drivenByParent = true;
    driveSmoother.setTarget(1.0f);
    clear();
}

void QMVantrelKorgThreeFiveFilter::clear()
{
    stage1.clear();
    stage2.clear();
    stage3.clear();
    stage4.clear();
}

void QMVantrelKorgThreeFiveFilter::setResonance(float r)
{
    // r = 1 gives 0.01 and r = 11 gives 1.91.
    k = (r - 1.0f) * 1.9f / 10.0f + 0.01f;
    if (k == lastK)
        return;
    // The stale mark makes cutoffMoved report a change even if the cutoff stands still, as k
    // enters alpha0 and the betas. The update also steps the cutoff smoother once more.
    lastCutoff = staleCutoff;
    updateCoefficients();
    lastK = k;
}

void QMVantrelKorgThreeFiveFilter::updateCoefficients()
{
    float fc = 0.0f;
    if (cutoffMoved(fc))
        computeCoefficients(fc);
}

void QMVantrelKorgThreeFiveFilter::computeCoefficients(float fc)
{
    const float g = filtermath::prewarpFast(float(filtermath::prewarpLimit(fc, spu())), ups());
    const float G = g / (1.0f + g);
    stage1.alpha = stage2.alpha = stage3.alpha = stage4.alpha = G;
    // The denominator is smallest at G = 0.5, where it is 1 - k / 4: about 0.52 at k = 1.91, so it
    // stays positive over the resonance range.
    alpha0 = 1.0f / (1.0f - k * G + k * G * G);
    if (lowPassMode)
    {
        stage2.beta = (k - k * G) / (1.0f + g);
        stage3.beta = -1.0f / (1.0f + g);
    }
    else
    {
        stage4.beta = -G / (1.0f + g);
        stage1.beta = 1.0f / (1.0f + g);
    }
    // Low-pass: u runs sqrt(2) times the output at the cutoff; high-pass: y is k times the output.
    const float reach = lowPassMode ? 1.4142135f : k;
    loopKnee = filtermath::resonanceKnee * reach;
    loopSpan = filtermath::resonanceSpan * reach;
}

float QMVantrelKorgThreeFiveFilter::tick(Channel c, float x, float drive)
{
    float y = 0.0f;
    if (lowPassMode)
    {
        const float y1 = stage1.tick(c, x);
        // Both feedback outputs must be read before stages 2 and 3 tick, since a tick overwrites
        // the state they come from.
        float u = (stage2.feedbackOutput(c) + stage3.feedbackOutput(c) + y1) * alpha0;
        u = filtermath::softCeiling(applyDrive(u, drive), loopKnee, loopSpan);
        y = k * stage2.tick(c, u);
        stage3.tick(c, y);
    }
    else
    {
        const float y1 = stage3.tick(c, x);
        y = k * (alpha0 * y1 + stage1.feedbackOutput(c) + stage4.feedbackOutput(c));
        y = filtermath::softCeiling(applyDrive(y, drive), loopKnee, loopSpan);
        stage1.tick(c, stage4.tick(c, y));
    }
    // Undoes the factor k that y carries for the loop; the test avoids dividing by zero.
    return k > 0.0f ? y / k : y;
}

float QMVantrelKorgThreeFiveFilter::processMono(float x)
{
    return tick(Channel::mono, x, nextDrive());
}

StereoFrame QMVantrelKorgThreeFiveFilter::processStereo(StereoFrame in)
{
    const float d = nextDrive();
    return {tick(Channel::left, in.left, d), tick(Channel::right, in.right, d)};
}
