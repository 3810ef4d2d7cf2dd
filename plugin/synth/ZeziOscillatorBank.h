#pragma once

#include "synth/QMNoiseColor.h"
#include "synth/QMNoiseCrackle.h"
#include "synth/QMNoiseDust.h"
#include "synth/QMOscBentSquare.h"
#include "synth/QMOscChaos.h"
#include "synth/QMOscCircuitBent.h"
#include "synth/QMOscClassic.h"
#include "synth/QMOscFM.h"
#include "synth/QMOscFMThree.h"
#include "synth/QMOscFMTwo.h"
#include "synth/QMOscHarmonic.h"
#include "synth/QMOscPulsar.h"
#include "synth/QMOscSimpleSaw.h"
#include "synth/QMOscSimpleSine.h"
#include "synth/QMOscSimpleSquare.h"
#include "synth/QMOscSimpleTri.h"
#include "synth/QMOscSquarestack.h"
#include "synth/QMOscSubliminal.h"
#include "synth/QMOscSumSyn.h"
#include "synth/QMOscSuperliminal.h"
#include "synth/QMOscSupersaw.h"
#include "synth/QMOscSupersine.h"
#include "synth/QMOscSupersquare.h"
#include "synth/QMOscTripleRing.h"
#include "synth/QMOscVOSIM.h"
#include "synth/QMOscWavefold.h"

#include <array>

// One object of every oscillator kind and a pointer to the selected one, so a mode change is a pointer
// assignment; also the pan position and gains of its place in a unison section. The kinds live inside the
// bank, so a bank costs one allocation with its owner and never moves (sections keep a fixed array).
class ZeziOscillatorBank
{
public:
    static constexpr int numModes = 26;

    ZeziOscillatorBank();
    ~ZeziOscillatorBank() = default;

    ZeziOscillatorBank(const ZeziOscillatorBank&) = delete;
    ZeziOscillatorBank& operator=(const ZeziOscillatorBank&) = delete;

    // Any number outside 0..25 selects the Classic kind.
    void setMode(int newMode);
    int getMode() const noexcept { return mode; }
    QMOscBase& kindForMode(int m);
    // Every part of all 26 kinds, selected or not.
    void setDomain(gam::Domain& d);
    // Every kind, selected or not, back to phase 0 with its memory zeroed.
    void clear();

    // Pan position -1..1 and its gains: a parabola through the constant-power points.
    void setPan(float p)
    {
        pan = p;
        leftGain = (p + c3) * (c2 * p) + c1;
        rightGain = leftGain + p;
    }
    StereoFrame renderMonoPanned()
    {
        const float v = selected->tick();
        return {v * leftGain, v * rightGain};
    }
    StereoFrame renderStereoPanned()
    {
        const auto f = selected->tickStereo();
        return {f.left * leftGain, f.right * rightGain};
    }

    // The mode menu: the name shown for a mode and its group.
    static const char* getModeName(int m);
    static const char* getModeGroup(int m);

    QMOscBase* selected = nullptr;
    QMOscChaos chaos;
    QMOscCircuitBent circuitBent;
    QMOscBentSquare bentSquare;
    QMOscClassic classic;
    QMOscSquarestack squarestack;
    QMOscHarmonic harmonic;
    QMOscFM fm;
    QMOscFMTwo fmTwo;
    QMOscFMThree fmThree;
    QMOscPulsar pulsar;
    QMOscSubliminal subliminal;
    QMOscSuperliminal superliminal;
    QMOscSumSyn sumSyn;
    QMOscSupersaw supersaw;
    QMOscSupersine supersine;
    QMOscSupersquare supersquare;
    QMOscTripleRing tripleRing;
    QMOscVOSIM vosim;
    QMOscWavefold wavefold;
    QMOscSimpleSine simpleSine;
    QMOscSimpleSaw simpleSaw;
    QMOscSimpleSquare simpleSquare;
    QMOscSimpleTri simpleTri;
    QMNoiseColor noiseColor;
    QMNoiseCrackle noiseCrackle;
    QMNoiseDust noiseDust;
    float pan = 0.0f;
    float c1, c2, c3;
    float leftGain, rightGain;
    int mode = 0;

private:
    std::array<QMOscBase*, numModes> allKinds();
};
