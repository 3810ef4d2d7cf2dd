#pragma once

#include "dsp/filters/QMClippedBiquad.h"
#include "dsp/filters/QMVantrelBase.h"

// A biquad in the virtual-analog interface. While the smoothed cutoff is far
// from its target the output level dips, which keeps the fast coefficient sweep
// from overshooting. The dip glides down and back (a sounding note's level
// never steps) and scales the output: inside the recursion a gain below 1
// would pull a low cutoff's level down to almost nothing at once. The
// biquad's own gain stays at 1.
class QMVantrelizedBiquad final : public QMVantrelBase
{
public:
    QMVantrelizedBiquad() = default;

    void reset() override;
    void setDomain(gam::Domain& d) override;
    // The biquad's Q becomes r.
    void setResonance(float r) override;
    void updateCoefficients() override
    {
        float fc = 0.0f;
        if (cutoffMoved(fc))
            moveCutoff(fc);
    }
    float processMono(float x) override
    {
        const float d = nextDrive();
        const float y = biquad.processMono(applyDrive(x, d));
        return y * dip.getNextValue();
    }
    StereoFrame processStereo(StereoFrame in) override
    {
        const float d = nextDrive();
        const auto y = biquad.processStereo({applyDrive(in.left, d), applyDrive(in.right, d)});
        const float g = dip.getNextValue();
        return {y.left * g, y.right * g};
    }

    QMClippedBiquad biquad;
    // The output level: 1 but while the cutoff is far from its target (d of its 20 kHz span above 0.2),
    // when it glides towards 1 - 0.3 d, rising as the cutoff closes in.
    QMInterpolator dip{0.01f, 1.0f};
    // The cutoff the biquad's resonance bound was last computed at (stale: -999).
    float limitCutoff = staleCutoff;

private:
    void moveCutoff(float fc);
    // A reset's dip: the level jumps to 1 - 0.3 d when above it and recovers toward 1 (the state restarts
    // from zero, so the output does not step).
    void dipAtReset(float d);
};
