/*
 * Runs four coupled one-pole stages inside a global feedback loop. Coefficients are derived from
 * the last stage back to the first, because each stage is loaded by the one after it. For every
 * sample, tick passes feedback in that same backward order, solves for the ladder input, and only
 * then runs the signal forward through the stages.
 */
#include "dsp/filters/QMVantrelTBFilter.h"

#include <algorithm>

QMVantrelTBFilter::QMVantrelTBFilter()
{
    for (auto* s : {&stage1, &stage2, &stage3, &stage4})
        s->drivenByParent = true;
    clear();
}

void QMVantrelTBFilter::clear()
{
    stage1.clear();
    stage2.clear();
    stage3.clear();
    stage4.clear();
}

void QMVantrelTBFilter::setResonance(float r)
{
    // r = 1 gives 0 and r = 11 gives 13.
    k = (double(r) - 1.0) * 13.0 / 10.0;
    if (k == lastK)
        return;
    lastCutoff = staleCutoff;
    updateCoefficients();
    lastK = k;
}

void QMVantrelTBFilter::updateCoefficients()
{
    float fc = 0.0f;
    if (cutoffMoved(fc))
        computeCoefficients(fc);
}

void QMVantrelTBFilter::computeCoefficients(float fc)
{
    // lastCutoff keeps the unclamped value.
    const double clamped = std::clamp(double(fc), minCutoff, maxCutoff);
    const double g = filtermath::prewarpExact(filtermath::prewarpLimit(clamped, spu()), ups());
    const double h = g / 2.0;
    // Each gain needs the next stage's, hence the order. With g = 1, h is 0.5, G4 0.25, G3 about
    // 0.267, G2 0.268 and G1 0.577, so gammaSum is about 0.0103.
    const double G4 = h / (1.0 + g);
    const double G3 = h / (1.0 + g - h * G4);
    const double G2 = h / (1.0 + g - h * G3);
    const double G1 = g / (1.0 + g - g * G2);
    gammaSum = G4 * G3 * G2 * G1;
    // Each SG is the product of the gains of the later stages, the path a stage's contribution
    // takes to the output; nothing follows stage 4, so its weight is 1.
    SG1 = G4 * G3 * G2;
    SG2 = G4 * G3;
    SG3 = G4;
    SG4 = 1.0;

    const auto alpha = float(g / (1.0 + g));
    stage1.alpha = stage2.alpha = stage3.alpha = stage4.alpha = alpha;

    stage1.beta = float(1.0 / (1.0 + g - g * G2));
    stage2.beta = float(1.0 / (1.0 + g - h * G3));
    stage3.beta = float(1.0 / (1.0 + g - h * G4));
    stage4.beta = float(1.0 / (1.0 + g));

    stage1.gamma = float(1.0 + G1 * G2);
    stage2.gamma = float(1.0 + G2 * G3);
    stage3.gamma = float(1.0 + G3 * G4);
    // No stage follows the fourth, so its gamma, delta and epsilon are neutral and its feedback is
    // 0.
    stage4.gamma = 1.0f;

    stage1.delta = float(g);
    stage2.delta = float(h);
    stage3.delta = float(h);
    stage4.delta = 0.0f;

    stage1.epsilon = float(G2);
    stage2.epsilon = float(G3);
    stage3.epsilon = float(G4);
    stage4.epsilon = 0.0f;

    stage1.a0 = 1.0f;
    stage2.a0 = stage3.a0 = stage4.a0 = 0.5f;

    // At its resonance the diode ladder's input runs about 1 + k times its output.
    const auto reach = static_cast<float>(1.0 + k);
    inputKnee = filtermath::resonanceKnee * reach;
    inputSpan = filtermath::resonanceSpan * reach;
}

float QMVantrelTBFilter::tick(Channel c, float x, float drive)
{
    // Each stage's feedback is the feedback output of the stage after it,
    // taken once that stage has its own feedback for this sample.
    stage4.setFeedback(c, 0.0f);
    stage3.setFeedback(c, stage4.feedbackOutput(c));
    stage2.setFeedback(c, stage3.feedbackOutput(c));
    stage1.setFeedback(c, stage2.feedbackOutput(c));

    // Sigma is the part of the output that comes from stored states alone. It has to be summed
    // before the stages tick, as ticking replaces those states.
    const double sigma = SG1 * stage1.feedbackOutput(c) + SG2 * stage2.feedbackOutput(c) +
                         SG3 * stage3.feedbackOutput(c) + SG4 * stage4.feedbackOutput(c);
    // Dividing by k gammaSum + 1 resolves the loop within the sample: at k = 13 and g = 1 the
    // divisor is about 1.13.
    auto u =
        static_cast<float>(((double(auxControl) * k + 1.0) * double(x) - k * sigma) / (k * gammaSum + 1.0));
    u = filtermath::softCeiling(applyDrive(u, drive), inputKnee, inputSpan);
    return stage4.tick(c, stage3.tick(c, stage2.tick(c, stage1.tick(c, u))));
}

float QMVantrelTBFilter::processMono(float x)
{
    return tick(Channel::mono, x, nextDrive());
}

StereoFrame QMVantrelTBFilter::processStereo(StereoFrame in)
{
    const float d = nextDrive();
    return {tick(Channel::left, in.left, d), tick(Channel::right, in.right, d)};
}
