/*
 * Pans one frame per process() call: the pan smoother takes one step, the law in force turns its
 * value into leftGain and rightGain, and the frame is multiplied by them. The gains and lastPan
 * keep the values of the latest frame, so each law has to write both gains.
 */
#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Stereo panner with three laws: 0 constant power (quadratic approximation),
// 1 the same scaled by sqrt 2 for unity gain at the centre, 2 balance.
class QMPanner : public QMTolmarListener
{
public:
    QMPanner();

    void reset() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame process(StereoFrame in)
    {
        // Call this once per frame: a second call would step the smoother again and shorten the
        // glide.
        const float p = pan.getNextValue();
        lastPan = p;
        switch (lawIndex)
        {
        case 1:
            return constantPowerUnity(in, p);
        case 2:
            return balance(in, p);
        default:
            return constantPower(in, p);
        }
    }
    // Unknown laws leave the law unchanged.
    void setPanLaw(int law);
    int getPanLaw() const noexcept { return lawIndex; }

    QMInterpolator pan{0.01f, 0.0f};
    static constexpr float lawCentre = 0.70710677f;
    static constexpr float lawSlope = -0.20710677f;
    static constexpr float lawOffset = 2.4142137f;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    float lastPan = 0.0f;

private:
    StereoFrame constantPower(StereoFrame in, float p)
    {
        quadraticGains(p);
        return {in.left * leftGain, in.right * rightGain};
    }
    StereoFrame constantPowerUnity(StereoFrame in, float p)
    {
        quadraticGains(p);
        // The factor goes on the output alone, so leftGain and rightGain stay those of law 0. At
        // the centre 0.7071 x 1.4142 gives 1; at either end the open side gets 1.4142.
        constexpr double root2 = 1.41421356237;
        return {static_cast<float>(static_cast<double>(in.left) * leftGain * root2),
                static_cast<float>(static_cast<double>(in.right) * rightGain * root2)};
    }
    StereoFrame balance(StereoFrame in, float p)
    {
        // Only the side panned away from is turned down: p = 0.25 gives 0.75 left and 1 right.
        leftGain = p > 0.0f ? 1.0f - p : 1.0f;
        rightGain = p < 0.0f ? 1.0f + p : 1.0f;
        return {in.left * leftGain, in.right * rightGain};
    }
    // A parabola in place of sine and cosine, for p from -1 to 1. p = -1 gives 1 and 0, p = 0
    // gives 0.7071 twice, p = 1 gives 0 and 1. At p = 0.5 the gains are 0.405 and 0.905, whose
    // squares sum to 0.984 instead of 1.
    void quadraticGains(float p)
    {
        leftGain = (p + lawOffset) * (p * lawSlope) + lawCentre;
        rightGain = leftGain + p;
    }

    // 0 constant power, 1 constant power at unity, 2 balance.
    int lawIndex = 0;
};
