#include "dsp/delays/QMFeedbackEffect.h"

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
    feedback.setTarget(amount);
}

void QMFeedbackEffect::setCrossFeedback(float amount)
{
    crossFeedback.setTarget(amount);
}

void QMFeedbackEffect::clearFeedback()
{
    feedbackFrame = {};
}

float QMFeedbackEffect::feedbackMono(float in)
{
    return in + feedback.getNextValue() * feedbackFrame.left;
}
