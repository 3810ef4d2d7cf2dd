/*
 * Multiplies each stereo frame by a left and a right gain worked out from a smoothed pan position,
 * through a law held as a member pointer so that process needs no branch.
 */
#include "QMPanner.h"

QMPanner::QMPanner() = default;

void QMPanner::reset()
{
    pan.reset();
}

void QMPanner::setDomain(gam::Domain& d)
{
    pan.setDomain(d);
}

void QMPanner::setPanLaw(int law)
{
    static constexpr Law laws[] = {&QMPanner::constantPower, &QMPanner::constantPowerUnity,
                                   &QMPanner::balance};
    // Checked before the lookup because law indexes the array.
    if (law < 0 || law > 2)
        return;
    lawIndex = law;
    panLaw = laws[law];
}

StereoFrame QMPanner::process(StereoFrame in)
{
    const float p = pan.getNextValue();
    lastPan = p;
    return (this->*panLaw)(in, p);
}

void QMPanner::quadraticGains(float p)
{
    // One parabola gives the left gain, and adding p gives the right: p = 0 gives 0.7071 on both
    // sides, p = 1 gives 0 and 1, p = -1 gives 1 and 0.
    leftGain = (p + lawOffset) * (p * lawSlope) + lawCentre;
    rightGain = leftGain + p;
}

StereoFrame QMPanner::constantPower(StereoFrame in, float p)
{
    quadraticGains(p);
    return {in.left * leftGain, in.right * rightGain};
}

StereoFrame QMPanner::constantPowerUnity(StereoFrame in, float p)
{
    quadraticGains(p);
    constexpr double root2 = 1.41421356237;
    return {static_cast<float>(static_cast<double>(in.left) * leftGain * root2),
            static_cast<float>(static_cast<double>(in.right) * rightGain * root2)};
}

StereoFrame QMPanner::balance(StereoFrame in, float p)
{
    leftGain = p > 0.0f ? 1.0f - p : 1.0f;
    rightGain = p < 0.0f ? 1.0f + p : 1.0f;
    return {in.left * leftGain, in.right * rightGain};
}
