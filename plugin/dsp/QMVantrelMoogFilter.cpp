/*
 * Solves a four-stage ladder with its feedback inside the same sample, then blends the input and
 * stage outputs into the chosen response. Cutoff and resonance changes lead to
 * computeCoefficients, which sets the stage coefficients, the loop gain and the output weights
 * together. Each sample then takes one drive step and passes through tick, with separate stage
 * state for mono, left and right.
 */
#include "QMVantrelMoogFilter.h"

QMVantrelMoogFilter::QMVantrelMoogFilter()
{
    for (auto* s : {&stage1, &stage2, &stage3, &stage4})
        s->drivenByParent = true;
    clear();
}

void QMVantrelMoogFilter::reset()
{
    QMVantrelBase::reset();
    clear();
}

void QMVantrelMoogFilter::clear()
{
    stage1.clear();
    stage2.clear();
    stage3.clear();
    stage4.clear();
}

void QMVantrelMoogFilter::setResonance(float r)
{
    // r = 1 gives k = 0, no feedback; r = 10 gives 3.51.
    k = (double(r) - 1.0) * 3.9 / 10.0;
    if (k == lastK)
        return;
    // alpha0 depends on k, so the coefficients must be computed again even when the cutoff has not
    // moved.
    lastCutoff = staleCutoff;
    updateCoefficients();
    lastK = k;
}

void QMVantrelMoogFilter::updateCoefficients()
{
    float fc = 0.0f;
    if (cutoffMoved(fc))
        computeCoefficients(fc);
}

void QMVantrelMoogFilter::computeCoefficients(float fc)
{
    const double g = filtermath::prewarpExact(filtermath::prewarpLimit(fc, spu()), ups());
    const double G = g / (1.0 + g);
    stage1.alpha = stage2.alpha = stage3.alpha = stage4.alpha = float(G);
    // A stage's state still passes through the stages after it, each scaling by G, hence G cubed
    // for the first and none for the last.
    stage1.beta = float(G * G * G / (1.0 + g));
    stage2.beta = float(G * G / (1.0 + g));
    stage3.beta = float(G / (1.0 + g));
    stage4.beta = float(1.0 / (1.0 + g));
    gamma4 = G * G * G * G;
    // Closed form of the loop without a one-sample delay: g = 1 gives G = 0.5 and gamma4 = 0.0625,
    // so k = 3.51 gives alpha0 of about 0.82.
    alpha0 = 1.0 / (1.0 + k * gamma4);

    // Weights for u and the four taps. Where all five settle to one value, the low-pass sets sum
    // to 1 and pass it, while the band-pass and high-pass sets sum to 0 and cancel it.
    switch (mode)
    {
    case lp12:
        A = 0.0, B = 0.0, C = 1.0, D = 0.0, E = 0.0;
        break;
    case bp24:
        A = 0.0, B = 0.0, C = 4.0, D = -8.0, E = 4.0;
        break;
    case bp12:
        A = 0.0, B = 2.0, C = -2.0, D = 0.0, E = 0.0;
        break;
    case hp24:
        A = 1.0, B = -4.0, C = 6.0, D = -4.0, E = 1.0;
        break;
    case hp12:
        A = 1.0, B = -2.0, C = 1.0, D = 0.0, E = 0.0;
        break;
    case lp24:
    default:
        A = 0.0, B = 0.0, C = 0.0, D = 0.0, E = 1.0;
        break;
    }
}

float QMVantrelMoogFilter::tick(Channel c, float x, float drive)
{
    // Gathered before the stages tick, so the sum comes from the state the previous sample left.
    const double sigma = double(stage1.feedbackOutput(c)) + double(stage2.feedbackOutput(c)) +
                         double(stage3.feedbackOutput(c)) + double(stage4.feedbackOutput(c));
    auto u = static_cast<float>(((double(auxControl) * k + 1.0) * double(x) - k * sigma) * alpha0);
    u = applyDrive(u, drive);
    const float lp1 = stage1.tick(c, u);
    const float lp2 = stage2.tick(c, lp1);
    const float lp3 = stage3.tick(c, lp2);
    const float lp4 = stage4.tick(c, lp3);
    return static_cast<float>(A * u + B * lp1 + C * lp2 + D * lp3 + E * lp4);
}

float QMVantrelMoogFilter::processMono(float x)
{
    return tick(Channel::mono, x, nextDrive());
}

float QMVantrelMoogFilter::processLeft(float x)
{
    return tick(Channel::left, x, nextDrive());
}

StereoFrame QMVantrelMoogFilter::processStereo(StereoFrame in)
{
    const float d = nextDrive();
    return {tick(Channel::left, in.left, d), tick(Channel::right, in.right, d)};
}
