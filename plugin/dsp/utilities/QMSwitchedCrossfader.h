#pragma once

#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Seg.h"

#include <algorithm>

// Two-input crossfader whose position ramps linearly to each newly switched
// target; position 0 passes the first input, 1 the second. A fresh one ramps
// from 1 to 0: owners that start on call switchTo(1) right away.
class QMSwitchedCrossfader : public QMTolmarListener
{
public:
    explicit QMSwitchedCrossfader(float crossfadeSeconds = 0.01f);

    // Finishes a running ramp.
    void reset() override;
    // Back to a fresh one's ramp from 1 to 0.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // Ramps from the present position; an unchanged target does nothing.
    void switchTo(float target);
    // Inline: the voices' filters mix every sample.
    float mix(float a, float b) { return blend(a, b, nextPosition()); }
    StereoFrame mixStereo(StereoFrame a, StereoFrame b) { return blendStereo(a, b, nextPosition()); }
    // Advances: the position that mix() would use now.
    float nextPosition() { return std::clamp(ramp(), 0.0f, 1.0f); }
    // Both channels of a mix at a position nextPosition() gave.
    static StereoFrame blendStereo(StereoFrame a, StereoFrame b, float position)
    {
        if (position >= 1.0f)
            return b;
        if (position <= 0.0f)
            return a;
        return {a.left + (b.left - a.left) * position, a.right + (b.right - a.right) * position};
    }

    // The position the next mix will use, without advancing.
    float getPosition() const { return std::clamp(ramp.value(), 0.0f, 1.0f); }
    bool isRamping() const { return !ramp.done(); }

    gam::Seg<float> ramp;
    float lastSwitch = 0.0f;

private:
    // The ends pass their input untouched: a + (b - a) can differ from b.
    static float blend(float a, float b, float position)
    {
        if (position >= 1.0f)
            return b;
        if (position <= 0.0f)
            return a;
        return a + (b - a) * position;
    }
};
