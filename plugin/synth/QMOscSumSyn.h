#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "synth/QMGamSaw.h"
#include "synth/QMOscBase.h"

#include "gam/Sine.h"

// A closed-form summation over three sines: a main sine phase-modulated by the SUB sine (blended with a
// stable saw), minus BRIGHT times a difference-frequency sine, divided by 1 + b^2 - 2 b c and read through a
// sine. In stereo the right channel adds the difference term and takes the other sign in the divisor.
class QMOscSumSyn : public QMOscBase
{
public:
    QMOscSumSyn();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    void setDomain(gam::Domain& d) override;

    gam::Sine<> sineA{440.0f, 0.0f};
    gam::Sine<> sineB{440.0f, 0.0f};
    gam::Sine<> sineC{440.0f, 0.0f};
    QMGamSaw stableSaw;
    float lastDenominator = 1.0f;
    float lastStereoDenominator = 1.0f;
    float brightness = 0.0f;
    QMInterpolatedCrossfader blendFade{0.01f, 0.0f};

    // Divisors closer to 0 than this are replaced by the last usable one.
    static constexpr float smallestDenominator = 0.001f;

private:
    struct Core
    {
        float c, mix, b;
    };
    // Shared steps of both ticks: phase modulation, blend, the difference sine.
    Core stepCore();
    static float guarded(float d, float& last);
};
