/*
 * Computes the ladder's coefficients and output weights; the per-sample loop is the inline tick in
 * the class. A change of cutoff or resonance leads to computeCoefficients, which also picks up the
 * output mode. Unlike a plain coefficient update, reset empties the stages too.
 */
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
    ++clears;
    stage1.clear();
    stage2.clear();
    stage3.clear();
    stage4.clear();
}

void QMVantrelMoogFilter::setResonance(float r)
{
    // r = 1 gives 0 and r = 11 gives 3.9.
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
    // Each beta weights a stage's state by the gain of the stages after it. With g = 1, G is 0.5
    // and the betas are 0.0625, 0.125, 0.25 and 0.5.
    stage1.beta = float(G * G * G / (1.0 + g));
    stage2.beta = float(G * G / (1.0 + g));
    stage3.beta = float(G / (1.0 + g));
    stage4.beta = float(1.0 / (1.0 + g));
    gamma4 = G * G * G * G;
    alpha0 = 1.0 / (1.0 + k * gamma4);

    weightsMode = mode >= 0 && mode < static_cast<int>(ladderWeights.size()) ? mode : lp24;
    const auto& w = ladderWeights[static_cast<size_t>(weightsMode)];
    A = w.a, B = w.b, C = w.c, D = w.d, E = w.e;
    const float reach = ladderInputReach[static_cast<size_t>(weightsMode)];
    inputKnee = filtermath::resonanceKnee * reach;
    inputSpan = filtermath::resonanceSpan * reach;
    guardKnee = ladderGuardsOutput[static_cast<size_t>(weightsMode)] ? ladderGuardKnee : ladderUnguarded;
    ++computations;
    // Lets tick return a tap directly when the weights select just that one.
    const bool onlyTaps = A == 0.0 && B == 0.0 && D == 0.0;
    taps = onlyTaps && C == 1.0 && E == 0.0 ? Taps::second
                                            : (onlyTaps && C == 0.0 && E == 1.0 ? Taps::fourth : Taps::mixed);
}

float QMVantrelMoogFilter::processMono(float x)
{
    return tick<Channel::mono>(x, nextDrive());
}
