#include "dsp/filters/QMVantrelMoogFilter.h"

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
    k = (double(r) - 1.0) * 3.9 / 10.0;
    if (k == lastK)
        return;
    lastCutoff = staleCutoff;
    updateCoefficients();
    lastK = k;
}

void QMVantrelMoogFilter::computeCoefficients(float fc)
{
    const double g = filtermath::prewarpExact(filtermath::prewarpLimit(fc, spu()), ups());
    const double G = g / (1.0 + g);
    stage1.alpha = stage2.alpha = stage3.alpha = stage4.alpha = float(G);
    stage1.beta = float(G * G * G / (1.0 + g));
    stage2.beta = float(G * G / (1.0 + g));
    stage3.beta = float(G / (1.0 + g));
    stage4.beta = float(1.0 / (1.0 + g));
    gamma4 = G * G * G * G;
    alpha0 = 1.0 / (1.0 + k * gamma4);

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
    const bool onlyTaps = A == 0.0 && B == 0.0 && D == 0.0;
    taps = onlyTaps && C == 1.0 && E == 0.0 ? Taps::second
                                            : (onlyTaps && C == 0.0 && E == 1.0 ? Taps::fourth : Taps::mixed);
}

float QMVantrelMoogFilter::processMono(float x)
{
    return tick<Channel::mono>(x, nextDrive());
}
