/*
 * Runs a two-integrator state-variable filter whose feedback is solved within the sample, so
 * high-pass, band-pass and low-pass all come from one pass. Resonance and cutoff feed
 * computeCoefficients, and tick uses the results on whichever pair of states the caller hands it.
 * A stereo frame takes one drive step for both channels.
 */
#include "QMVantrelSEMFilter.h"

#include "FilterMath.h"

QMVantrelSEMFilter::QMVantrelSEMFilter()
{
    // Weights low-pass and high-pass equally in the blend output.
    auxControl = 0.5f;
}

void QMVantrelSEMFilter::reset()
{
    QMVantrelBase::reset();
    clear();
}

void QMVantrelSEMFilter::clear()
{
    z11 = z12 = z11L = z12L = z11R = z12R = 0.0f;
}

void QMVantrelSEMFilter::setResonance(float r)
{
    q = (r - 1.0f) * 24.5f / 10.0f + 0.5f;
    if (q == lastQ)
        return;
    lastCutoff = staleCutoff;
    updateCoefficients();
    lastQ = q;
}

void QMVantrelSEMFilter::updateCoefficients()
{
    float fc = 0.0f;
    if (cutoffMoved(fc))
        computeCoefficients(fc);
}

void QMVantrelSEMFilter::computeCoefficients(float fc)
{
    g = filtermath::prewarpExact(filtermath::prewarpLimit(fc, spu()), ups());
    // q = 0.5 gives R = 1, and q = 25 gives R = 0.02.
    R = 1.0 / (2.0 * double(q));
    rho = 2.0 * R + g;
    alpha0 = 1.0 / (1.0 + 2.0 * R * g + g * g);
}

float QMVantrelSEMFilter::tick(float x, float& s1, float& s2, float drive)
{
    x = applyDrive(x, drive);
    // Solves hp = x - 2 R bp - lp with bp and lp written in terms of hp. With g = 1, q = 0.5 and
    // empty states, rho = 3 and alpha0 = 0.25, so x = 1 gives 0.25 for all three outputs.
    const double hp = (double(x) - rho * s1 - s2) * alpha0;
    const double bp = g * hp + s1;
    const double lp = g * bp + s2;
    // The states change only after all three outputs are known, because bp and lp need the old
    // values.
    s1 = filtermath::flush(static_cast<float>(g * hp + bp));
    s2 = filtermath::flush(static_cast<float>(g * bp + lp));

    switch (mode)
    {
    case lowPassMode:
        return static_cast<float>(lp);
    case bandPassMode:
        return static_cast<float>(bp);
    case highPassMode:
        return static_cast<float>(hp);
    case notchMode:
        // Equals hp + lp; x is the driven input here, as it was in the solve.
        return static_cast<float>(double(x) - 2.0 * R * bp);
    default:
        return static_cast<float>((1.0 - double(auxControl)) * lp + double(auxControl) * hp);
    }
}

float QMVantrelSEMFilter::processMono(float x)
{
    return tick(x, z11, z12, nextDrive());
}

StereoFrame QMVantrelSEMFilter::processStereo(StereoFrame in)
{
    const float d = nextDrive();
    const float left = tick(in.left, z11L, z12L, d);
    const float right = tick(in.right, z11R, z12R, d);
    return {left, right};
}
