#include "synth/ZeziOscillatorBank.h"

#include <array>
#include <bit>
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
    catchUp(kindIndex(newMode));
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
    // Once the kinds are on their own domains, the follower's move passes the change on to them.
    follower.domain(d);
    if (ownDomains)
        return;
    for (int m = 0; m < numModes; ++m)
    {
        auto& own = kindDomains[static_cast<size_t>(m)];
        own.spu(d.spu());
        kindForMode(m).setDomain(own);
    }
    followedRate = d.spu();
    kindsLate = 0;
    ownDomains = true;
}

void ZeziOscillatorBank::followRate(double ratio)
{
    if (!ownDomains)
        return;
    // Octaves compose exactly (a change scales the phase increments by its ratio, and the rest is worked
    // out from the rate): a kind that takes several at once ends where it would have taken them one by
    // one. Any other change every kind takes now, after those it missed.
    int exponent = 0;
    const bool octaves = rerateWhenSelected && std::frexp(ratio, &exponent) == 0.5;
    if (!octaves)
        for (auto late = kindsLate; late != 0; late &= late - 1)
            catchUp(std::countr_zero(late));
    followedRate = follower.spu();
    // Every kind falls or stays behind but the selected one, and Dust while its resonators ring: they keep
    // the amplitude of a ring in progress across a change, rounded otherwise when changes come together.
    // A kind behind has not run since it fell behind.
    auto late = allKindBits & ~bitOf(kindIndex(mode));
    if ((kindsLate & bitOf(dustMode)) == 0 && noiseDust.ringing())
        late &= ~bitOf(dustMode);
    kindsLate = octaves ? late : 0u;
    for (auto now = allKindBits & ~kindsLate; now != 0; now &= now - 1)
        kindDomains[static_cast<size_t>(std::countr_zero(now))].spuUnlocked(followedRate);
}

void ZeziOscillatorBank::catchUp(int m)
{
    if ((kindsLate & bitOf(m)) == 0)
        return;
    kindsLate &= ~bitOf(m);
    kindDomains[static_cast<size_t>(m)].spuUnlocked(followedRate);
}

void ZeziOscillatorBank::clear()
{
    // What a kind missed it takes before its memory goes, as it would have.
    for (auto late = kindsLate; late != 0; late &= late - 1)
        catchUp(std::countr_zero(late));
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
