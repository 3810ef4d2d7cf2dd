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
#include <bit>
#include <cstdint>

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
    // Every part of all 26 kinds to d's rate, each kind on a domain of its own, and the bank follows d: of
    // a later change of d's rate the selected kind takes its share at once, the others when next selected
    // or cleared, so that a change costs a bank one kind. A kind not selected must not run meanwhile.
    void setDomain(gam::Domain& d);
    // Every kind, selected or not, back to phase 0 with its memory zeroed.
    void clear();
    // Kinds that have not taken the followed domain's last change yet.
    int kindsBehind() const noexcept { return std::popcount(kindsLate); }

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
    // False: every kind takes a rate change at once (the reference for the kinds that take it late).
    bool rerateWhenSelected = true;

private:
    std::array<QMOscBase*, numModes> allKinds();

    // Told of every change of the domain the bank follows.
    struct RateFollower : gam::DomainObserver
    {
        explicit RateFollower(ZeziOscillatorBank& b) : bank(b) {}
        void onDomainChange(double ratio) override { bank.followRate(ratio); }
        ZeziOscillatorBank& bank;
    };
    static int kindIndex(int m) { return m >= 0 && m < numModes ? m : 0; }
    static constexpr std::uint32_t bitOf(int m) { return std::uint32_t{1} << m; }
    static constexpr std::uint32_t allKindBits = (std::uint32_t{1} << numModes) - 1u;
    static constexpr int dustMode = 24;
    void followRate(double ratio);
    // The kind of mode index m takes the changes it missed.
    void catchUp(int m);

    // By mode index.
    std::array<gam::Domain, numModes> kindDomains;
    RateFollower follower{*this};
    // The followed rate, and a bit per mode index whose kind has not taken it.
    double followedRate = 1.0;
    std::uint32_t kindsLate = 0;
    // Set once the kinds are on their own domains.
    bool ownDomains = false;
};
