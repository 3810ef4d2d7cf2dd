#pragma once

#include "dsp/filters/QMFirstOrderFilter.h"
#include "dsp/filters/QMFrequencySplitter2.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Sine.h"

#include <array>

// Rotating-speaker simulation: the input is split at a crossover; each band
// passes a chain of first-order all-passes whose coefficient swings with its
// rotor (a Doppler-like phase modulation) and is amplitude-modulated in
// opposite directions on the two outputs. The low rotor follows the commanded
// speed with 0.5 s of inertia, the high rotor with 0.1 s and 1 % faster.
class QMRotarySpeaker : public QMTolmarListener
{
public:
    QMRotarySpeaker();

    // Smoothers jump, stage states become 0, the splitter resets.
    void reset() override;
    // Zeroes the rotors' stages and the splitter's sections (clear keeps them).
    void clearStates();
    void setDomain(gam::Domain& d) override;

    void setSpeed(float hz) { speed.setTarget(hz); }
    // Held inside 0..1.
    void setDepth(float x);
    void setCrossoverFrequency(float hz) { splitter.setCrossoverFrequency(hz); }

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    QMInterpolator speed{100.0f / 44100.0f, 0.0f};
    QMInterpolator depth{0.3f, 0.01f};
    QMInterpolator lowRotor{0.5f, 1.0f};
    QMInterpolator highRotor{0.1f, 1.0f};
    gam::Sine<float> lowRotorOscillator{1.0f, 0.0f};
    gam::Sine<float> highRotorOscillator{1.0f, 0.0f};
    std::array<QMFirstOrderFilter, 3> lowStages;
    std::array<QMFirstOrderFilter, 4> highStages;
    QMFrequencySplitter2 splitter{800.0f, 1};

    static constexpr float highRotorRatio = 1.01f;
    static constexpr float lowSwing = 0.04f;
    static constexpr float highSwing = 0.2f;
    static constexpr float lowCentre = -0.92f;
    static constexpr float highCentre = -0.75f;

private:
    // Steps the speed and both rotors and retunes the rotor oscillators.
    void turnRotors();
};
