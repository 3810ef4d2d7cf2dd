#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// The feedback stage every feedback delay runs before it writes its lines:
// the input plus the previous delayed output (feedbackFrame) scaled by the
// smoothed feedback, and the other channel's by the cross-feedback. The
// derived core stores its delayed output into feedbackFrame every sample.
class QMFeedbackEffect : public QMTolmarListener
{
public:
    QMFeedbackEffect();

    void reset() override;
    void setDomain(gam::Domain& d) override;

    // Linear gains; the owner chooses their range. Together they are held to |feedback| +
    // |crossFeedback| <= maximumLoopGain, both scaled alike: a loop that gives back all it took, or
    // more, would ring for ever or grow.
    virtual void setFeedback(float amount);
    virtual void setCrossFeedback(float amount);
    static constexpr float maximumLoopGain = 0.99f;
    // Zeroes the feedback frame (clear leaves it alone).
    virtual void clearFeedback();
    // Inline so that the derived stages' calls fold into their own.
    virtual StereoFrame feedbackStereo(StereoFrame in)
    {
        // Plain QMInterpolator members: step() is their getNextValue().
        const float fb = feedback.QMInterpolator::step();
        const float cf = crossFeedback.QMInterpolator::step();
        const StereoFrame s = feedbackFrame;
        return {in.left + fb * s.left + cf * s.right, in.right + fb * s.right + cf * s.left};
    }
    // Mono feeds back the left state only; the cross-feedback is not stepped.
    virtual float feedbackMono(float in);

    QMInterpolator feedback;
    QMInterpolator crossFeedback;
    StereoFrame feedbackFrame;

private:
    void applyLoopGains();

    float feedbackAmount = 0.0f;
    float crossFeedbackAmount = 0.0f;
};
