#pragma once

// Indices of the processor's parameter list: 0..31 the macros, 32..91 the synthesizer's parameters,
// 92..95 the instrument-level parameters. The voices, the render and the parameter application read
// parameters by these indices.
namespace ZeziParameterIndex
{
enum : int
{
    firstMacro = 0,
    attack = 32,
    attackCurve,
    decay,
    decayCurve,
    sustain,
    release,
    releaseCurve,
    osc1Mode,
    osc1Tune,
    sub1Tune,
    osc1Ctrl1,
    osc1Ctrl2,
    osc1Ctrl3,
    quantOsc1,
    quantSub1,
    osc1Pan,
    osc1Stereo,
    osc1Enable,
    osc1Drift,
    osc1UniNum,
    osc1UniTune,
    osc1UniSub,
    osc1UniP1,
    osc1UniP2,
    osc1UniP3,
    osc1UniPan,
    osc2Mode,
    osc2Tune,
    sub2Tune,
    osc2Ctrl1,
    osc2Ctrl2,
    osc2Ctrl3,
    quantOsc2,
    quantSub2,
    osc2Pan,
    osc2Stereo,
    osc2Enable,
    osc2Drift,
    osc2UniNum,
    osc2UniTune,
    osc2UniSub,
    osc2UniP1,
    osc2UniP2,
    osc2UniP3,
    osc2UniPan,
    mixMode,
    mixSpecial,
    gain1,
    gain2,
    filterMode,
    driveOn,
    drive,
    cutoff,
    resonance,
    filterInvert,
    filterEnable,
    pan,
    outGain,
    duzorMix,
    softClip,
    legato,
    transpose,
    randomUnisonPhase,
    legatoModulators,
    count
};

constexpr int numMacros = 32;
constexpr int firstSynth = attack;
constexpr int numSynth = legato - attack;
constexpr int firstInstrument = legato;
constexpr int numInstrument = count - legato;
static_assert(numSynth == 60 && numInstrument == 4 && count == 96);
} // namespace ZeziParameterIndex
