#pragma once

#include "dsp/shapers/QMSamplingRate.h"
#include "synth/QMOscBase.h"

#include "gam/LFO.h"

#include <cstdint>

// XOR Squares: two aliasing pulse waves on 32-bit phases combined by their signs (so the output has just two
// levels, +-0.5) and decimated by a sample-and-hold. In stereo each channel keeps one of the two widths
// and pairs it with a plain square of the other frequency.
class QMOscBentSquare : public QMOscBase
{
public:
    QMOscBentSquare();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override;
    // The sample-and-holds stay on the domain they were built on.
    void setDomain(gam::Domain& d) override;

    // Positive while the phase is below the width, negative after it; a width of 0 is never positive.
    static float pulse(std::uint32_t phase, std::uint32_t width);
    // +1 over the first half of the cycle, -1 over the second.
    static float square(std::uint32_t phase);

    // The SUB pulse starts a tenth of a cycle ahead.
    static constexpr std::uint32_t subPhaseOffset = 429496736u;

    gam::LFO<> mainPulse{440.0f, 0.0};
    gam::LFO<> subPulse{440.0f, 0.0};
    gam::LFO<> stereoSubPulse{440.0f, 0.0};
    gam::LFO<> stereoMainPulse{440.0f, 0.0};
    QMSamplingRate monoCrusher;
    QMSamplingRate leftCrusher;
    QMSamplingRate rightCrusher;

private:
    float crushRate() const;
};
