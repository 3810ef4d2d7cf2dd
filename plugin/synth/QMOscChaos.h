#pragma once

#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "synth/QMOscBase.h"

#include "gam/Sine.h"

#include <array>
#include <cstdint>

// Two sines that push each other's frequency: at each upward zero crossing a sine records whether its
// partner is positive, and the three oldest of its last eight records set how far it is pushed at the next
// pitch update. In stereo a second pair plays the right channel and uses the two pushes crosswise.
class QMOscChaos : public QMOscBase
{
public:
    // Slots of the four sines' records.
    enum Slot
    {
        mainSlot = 0,
        subSlot = 1,
        rightMainSlot = 2,
        rightSubSlot = 3
    };

    QMOscChaos();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void clear() override;
    void updatePitch() override;
    void updatePitchStereo() override;
    void setDomain(gam::Domain& d) override;

    // The push a history gives: its three oldest bits as 0, 0.125 .. 0.875.
    static float chaosFromHistory(std::uint8_t history);

    gam::Sine<> mainSine{440.0f, 0.0f};
    gam::Sine<> subSine{440.0f, 0.0f};
    gam::Sine<> stereoMainSine{440.0f, 0.0f};
    gam::Sine<> stereoSubSine{440.0f, 0.0f};
    std::array<float, 4> lastOutput{};
    std::array<std::uint8_t, 4> crossingHistory{};
    std::array<float, 4> chaosValue{};
    QMInterpolatedCrossfader blendFade{0.01f, 0.0f};

    // CHAOS cubed times this is the largest push in Hz.
    static constexpr float chaosRange = 10000.0f;

private:
    void record(Slot slot, float x, float partner);
    static float pushed(float push, float hz);
};
