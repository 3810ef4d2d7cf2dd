/*
 * Keeps the two feedback gains within a stable total and adds the scaled previous output to the
 * input. The setters store the requested amounts and applyLoopGains derives both smoother targets
 * from them.
 */
#include "dsp/delays/QMFeedbackEffect.h"

#include <cmath>

namespace
{
constexpr float smoothingSeconds = 0.01f;
}

QMFeedbackEffect::QMFeedbackEffect() : feedback(smoothingSeconds, 0.0f), crossFeedback(smoothingSeconds, 0.0f)
{
}

void QMFeedbackEffect::reset()
{
    feedback.reset();
    crossFeedback.reset();
}

void QMFeedbackEffect::setDomain(gam::Domain& d)
{
    feedback.setDomain(d);
    crossFeedback.setDomain(d);
}

void QMFeedbackEffect::setFeedback(float amount)
{
    // A NaN or infinity would otherwise spread through the sum and scale into both gains.
    feedbackAmount = std::isfinite(amount) ? amount : 0.0f;
    applyLoopGains();
}

void QMFeedbackEffect::setCrossFeedback(float amount)
{
    crossFeedbackAmount = std::isfinite(amount) ? amount : 0.0f;
    applyLoopGains();
}

void QMFeedbackEffect::applyLoopGains()
{
    // Both smoothers glide alike, so every step between two held pairs is held too.
    const float sum = std::fabs(feedbackAmount) + std::fabs(crossFeedbackAmount);
    // Requests of 0.9 and 0.6 sum to 1.5, so scale is 0.66 and the targets are 0.594 and 0.396.
    // The requests stay unscaled, so lowering one later gives the other its level back.
    const float scale = sum > maximumLoopGain ? maximumLoopGain / sum : 1.0f;
    feedback.setTarget(feedbackAmount * scale);
    crossFeedback.setTarget(crossFeedbackAmount * scale);
}

void QMFeedbackEffect::clearFeedback()
{
    feedbackFrame = {};
}

float QMFeedbackEffect::feedbackMono(float in)
{
    return in + feedback.getNextValue() * feedbackFrame.left;
}
