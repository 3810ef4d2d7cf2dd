#include "synth/ZeziOscillatorBank.h"

#include <array>
#include <cmath>

namespace
{
struct ModeEntry
{
    const char* name;
    const char* group;
};

constexpr std::array<ModeEntry, ZeziOscillatorBank::numModes> modeTable = {{
    {"The Forms", "Classic"},
    {"Ringo", "Classic"},
    {"Wavefold", "Classic"},
    {"Harmonic", "Classic"},
    {"2-Op Feedback", "FM"},
    {"3-Op Split", "FM"},
    {"4-Op Parallel", "FM"},
    {"Supersine", "Stacks"},
    {"Supersaw", "Stacks"},
    {"Supersquare", "Stacks"},
    {"Smokestack", "Stacks"},
    {"Superliminal", "Stacks"},
    {"VOSIM", "Granular"},
    {"Pulsar", "Granular"},
    {"SumSyn", "Experimental"},
    {"Subliminal", "Experimental"},
    {"Circuit Bent", "Experimental"},
    {"XOR Squares", "Experimental"},
    {"Chaos", "Experimental"},
    {"Simple Sine", "Simple"},
    {"Simple Tri", "Simple"},
    {"Simple Saw", "Simple"},
    {"Simple Square", "Simple"},
    {"Noise", "Noise"},
    {"Dust", "Noise"},
    {"Crackle", "Noise"},
}};

const ModeEntry& entryFor(int m)
{
    return modeTable[static_cast<size_t>(m >= 0 && m < ZeziOscillatorBank::numModes ? m : 0)];
}
} // namespace

ZeziOscillatorBank::ZeziOscillatorBank()
{
    c1 = 1.0f / std::sqrt(2.0f);
    c2 = 0.5f - c1;
    c3 = -0.5f / c2;
    setPan(0.0f);
    selected = &classic;
}

QMOscBase& ZeziOscillatorBank::kindForMode(int m)
{
    switch (m)
    {
    case 1:
        return tripleRing;
    case 2:
        return wavefold;
    case 3:
        return harmonic;
    case 4:
        return fm;
    case 5:
        return fmTwo;
    case 6:
        return fmThree;
    case 7:
        return supersine;
    case 8:
        return supersaw;
    case 9:
        return supersquare;
    case 10:
        return squarestack;
    case 11:
        return superliminal;
    case 12:
        return vosim;
    case 13:
        return pulsar;
    case 14:
        return sumSyn;
    case 15:
        return subliminal;
    case 16:
        return circuitBent;
    case 17:
        return bentSquare;
    case 18:
        return chaos;
    case 19:
        return simpleSine;
    case 20:
        return simpleTri;
    case 21:
        return simpleSaw;
    case 22:
        return simpleSquare;
    case 23:
        return noiseColor;
    case 24:
        return noiseDust;
    case 25:
        return noiseCrackle;
    default:
        return classic;
    }
}

void ZeziOscillatorBank::setMode(int newMode)
{
    mode = newMode;
    selected = &kindForMode(newMode);
}

std::array<QMOscBase*, ZeziOscillatorBank::numModes> ZeziOscillatorBank::allKinds()
{
    QMOscBase* all[] = {&chaos,        &circuitBent, &bentSquare, &classic,      &squarestack, &harmonic,
                        &fm,           &fmTwo,       &fmThree,    &pulsar,       &subliminal,  &superliminal,
                        &sumSyn,       &supersaw,    &supersine,  &supersquare,  &tripleRing,  &vosim,
                        &wavefold,     &simpleSine,  &simpleSaw,  &simpleSquare, &simpleTri,   &noiseColor,
                        &noiseCrackle, &noiseDust};
    static_assert(std::size(all) == numModes);
    return std::to_array(all);
}

void ZeziOscillatorBank::setDomain(gam::Domain& d)
{
    for (auto* kind : allKinds())
        kind->setDomain(d);
}

void ZeziOscillatorBank::clear()
{
    for (auto* kind : allKinds())
    {
        kind->setPhase(0.0f);
        kind->resetState();
        kind->clear();
    }
}

const char* ZeziOscillatorBank::getModeName(int m)
{
    return entryFor(m).name;
}

const char* ZeziOscillatorBank::getModeGroup(int m)
{
    return entryFor(m).group;
}
