#pragma once

#include "synth/QMOscBase.h"
#include "synth/VeskShaper.h"

#include "gam/RNGMulCon.h"
#include "gam/Sine.h"

#include <array>

// The Subliminal idea stacked: a main sine shaped and split by the SUB sine, plus two detuned pairs of
// sines around each of them, every main swarm voice shaped and split by its SUB swarm partner. Its own
// unison, so the section's is off.
class QMOscSuperliminal : public QMOscBase
{
public:
    static constexpr int swarmSize = 4;
    static constexpr int pairCount = 2;

    QMOscSuperliminal();

    float tick() override;
    StereoFrame tickStereo() override;
    void setPhase(float phase) override;
    void updatePitch() override;
    void updatePitchStereo() override { updatePitch(); }
    void setDomain(gam::Domain& d) override;

    gam::Sine<> mainSine{440.0f, 0.0f};
    gam::Sine<> subSine{440.0f, 0.0f};
    VeskShaper mainShaper;
    float mainSplit = 0.5f;
    // Voice i of the first half is detuned upwards, voice i + pairCount downwards.
    std::array<gam::Sine<>, swarmSize> mainSwarm;
    std::array<gam::Sine<>, swarmSize> subSwarm;
    std::array<VeskShaper, swarmSize> swarmShapers;
    std::array<float, swarmSize> swarmSplits{0.5f, 0.5f, 0.5f, 0.5f};
    float lastMain = 0.0f;
    float lastSwarm = 0.0f;
    float lastSub = 0.0f;
    StereoFrame lastStereo;
    StereoFrame stereoSwarmSum;
    // Seeded from the clock; tests seed it themselves and then reset the phase.
    gam::RNGMulCon phaseRandom;

private:
    float renderMain();
    // Swarm voice j's next sample, shaped and split by its SUB partner.
    float renderSwarmVoice(int j);
    void randomiseSwarmPhases();
};
