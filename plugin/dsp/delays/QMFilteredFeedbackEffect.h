#pragma once

#include "dsp/delays/QMFeedbackEffect.h"
#include "dsp/filters/QMInterpolatedSerialFilters.h"
#include "dsp/shapers/QMWaveshaperCurve.h"

// The feedback stage with a saturation curve (hard clip unless the owner
// picks another) and a high-pass then low-pass pair in the loop.
class QMFilteredFeedbackEffect : public QMFeedbackEffect
{
public:
    QMFilteredFeedbackEffect();

    // Zeroes the feedback frame and the loop filters.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    void clearFeedback() override;
    StereoFrame feedbackStereo(StereoFrame in) override;
    float feedbackMono(float in) override;

    QMInterpolatedSerialFilters loopFilters;
    QMWaveshaperCurve saturation;
};
