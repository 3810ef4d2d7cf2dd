#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include <cmath>

// Common base of the zero-delay-feedback filters: a gliding cutoff whose
// coefficients are recomputed only when it has moved, one resonance control
// (1 to 11) that each filter maps to its own feedback, and an optional tanh
// drive stage with a smoothed gain.
class QMVantrelBase : public QMTolmarListener
{
public:
    QMVantrelBase() = default;

    // A new rate invalidates every coefficient.
    void onDomainChange(double ratio) override { reset(); }
    // Smoothers jump to their targets and the coefficients are recomputed.
    void reset() override;
    void setDomain(gam::Domain& d) override;

    virtual void setResonance(float r) {}
    // Steps the cutoff smoother once; recomputes only when it moved 0.001 Hz or more.
    virtual void updateCoefficients() {}
    virtual float processMono(float x) = 0;
    virtual StereoFrame processStereo(StereoFrame in) = 0;

    QMInterpolator driveSmoother{0.01f, 1.0f};
    bool driveOn = true;
    float auxControl = 1.0f;
    // -999 marks the coefficients as stale.
    float lastCutoff = -999.0f;
    QMInterpolator cutoffSmoother{0.05f, 20000.0f};

    static constexpr float staleCutoff = -999.0f;

protected:
    // Steps the cutoff; true (with the new cutoff in fc) when the coefficients need recomputing.
    bool cutoffMoved(float& fc)
    {
        fc = cutoffSmoother.getNextValue();
        if (std::fabs(fc - lastCutoff) < 0.001f)
            return false;
        lastCutoff = fc;
        return true;
    }

    // One drive value per sample or frame, and only while the drive is on.
    float nextDrive() { return driveOn ? driveSmoother.getNextValue() : 1.0f; }
    float applyDrive(float v, float d) const { return driveOn ? std::tanh(d * v) : v; }
};
