#pragma once

#include "dsp/utilities/StereoFrame.h"

#include "gam/Domain.h"
#include "gam/Upsample.h"

#include <array>

// The interface every oscillator kind shares. A unison section writes the base frequency every sample and
// the four control values at each parameter update, then asks for a pitch update; the kind turns the base
// frequency into what it plays only then. Texts are literals: a voice holds hundreds of kinds, so building
// one must not allocate.
class QMOscBase
{
public:
    QMOscBase();
    virtual ~QMOscBase() = default;

    QMOscBase(const QMOscBase&) = delete;
    QMOscBase& operator=(const QMOscBase&) = delete;

    virtual float tick() = 0;
    virtual StereoFrame tickStereo();
    // `frames` ticks into out.
    virtual void tickSpan(float* out, int frames);
    // Phase in cycles, 0..1.
    virtual void setPhase(float phase) = 0;
    virtual void updatePitch() {}
    virtual void updatePitchStereo() {}
    virtual void setDomain(gam::Domain& d);
    virtual void resetState() {}
    // Back to the memory it was built with, beyond what setPhase and resetState restore.
    virtual void clear() {}

    // The first step of every pitch update: frequency := base frequency, with the slow random drift when
    // enabled, kept within 1..20000 Hz.
    float applyDrift();

    float frequency = 440.0f;
    float baseFrequency = 440.0f;
    float subRatio = 0.5f;
    float param1 = 0.5f;
    float param2 = 0.5f;
    float param3 = 0.5f;
    bool driftEnabled = false;
    std::array<const char*, 5> controlLabels{"TUNE", "SUB", "P1", "P2", "P3"};
    std::array<const char*, 5> controlHelp{
        "Primary tune control for this oscillator.",
        "Secondary tuning control. This is offset from the primary tuning control.", "Parameter 1 - unused",
        "Parameter 2 - unused", "Parameter 3 - unused"};
    const char* modeDescription = "";
    // SUB, P1, P2, P3 knobs drawn from their centre.
    std::array<bool, 4> centredControls{true, false, false, false};
    // False: a unison section plays only its first copy of this kind.
    bool supportsUnison = true;
    // 8 Hz linearly interpolated white noise, stepped once per pitch update.
    gam::Upsample<> drift{8.0f};

    static constexpr float driftDepth = 0.005f;
    static constexpr float lowestFrequency = 1.0f;
    static constexpr float highestFrequency = 20000.0f;
};
