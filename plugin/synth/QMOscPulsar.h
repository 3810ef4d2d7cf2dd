#pragma once

#include "synth/QMOscBase.h"

#include "gam/RNGMulCon.h"
#include "gam/Sine.h"
#include "gam/Sweep.h"

#include <cstdint>

// Pulsar synthesis: a free-running sine under a train of raised-cosine windows at the SUB frequency. Each
// window may be silenced at random (PROB) or by a Euclidean pattern (MASK); in stereo the right channel
// plays the steps the pattern skips and draws its own chance.
class QMOscPulsar : public QMOscBase
{
public:
    QMOscPulsar();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    void setDomain(gam::Domain& d) override;

    // Steps of the pattern a MASK value gives: ceil(mask x 7.995 + 1).
    static int patternLength(float mask);
    // Onsets spread over those steps: the fractional part of mask x 7.995 + 1, times the length, within
    // 1..length.
    static int onsetCount(float mask);

    gam::Sine<> grainSine{440.0f, 0.0f};
    gam::Sweep<> windowPhase{440.0f, 0.0};
    int maskStep = 0;
    int maskLength = 8;
    bool gateLeft = true;
    bool gateRight = true;
    gam::RNGMulCon random;
    // NaN until a pattern has been built.
    float lastMask;
    std::uint32_t maskBits = 0xFFFFFFFFu;

private:
    // The sine under the window; the window's phase advances.
    float windowedSample();
    void startWindow();
    void buildPattern(float mask);
};
