#pragma once

#include "gam/RNGLinCon.h"
#include "gam/Rand15.h"
#include "gam/Reson.h"

// One channel of Dust: impulses of random height that fire with a chance of `density` per sample, blended
// with the same impulses rung through two band-pass resonators whose centres wander on a brown-noise walk.
struct DustGenerator
{
    // The controls: density (P1 cubed), its control (P1), the blend (P2), the two centres in Hz and the
    // depth of their random wander.
    void set(float newDensity, float newDensityControl, float newBlend, float centre1, float centre2,
             float depth);
    float next();
    // Silences both resonators.
    void clear();
    bool ringing() const { return resonator1.ringing() || resonator2.ringing(); }

    static constexpr float resonatorWidth = 100.0f;

    float density = 0.0f;
    // Its own 0..32767 draws, whatever range the platform's rand() has: the threshold is scaled for them.
    gam::Rand15 random;
    gam::Reson<> resonator1{1000.0f, resonatorWidth};
    gam::Reson<> resonator2{1000.0f, resonatorWidth};
    float frequency1 = 440.0f;
    float frequency2 = 440.0f;
    float densityControl = 0.1f;
    float randomDepth = 0.0f;
    float blend = 0.0f;
    gam::RNGLinCon walkGenerator;
    float walk = 0.0f;
    // The resonators' previous outputs, to let a ring that has died away end at 0.
    float lastRing1 = 0.0f;
    float lastRing2 = 0.0f;
    // The grains' largest gain and the density and rate it was computed for.
    float grainLimit = 0.0f;
    float gainDensity = -1.0f;
    double gainUps = -1.0;

    static constexpr float walkStep = 0.04f;
    static constexpr float lowestCentre = 60.0f;
    static constexpr float highestCentre = 18000.0f;

private:
    // The share of the impulses that rings at the grains' gain (28 - 21 x DENSITY): all of them, or less where
    // that gain would take their RMS past a level whose peaks stay in range.
    float grainShare(float gain);
    // One walk step from v, within -1..1.
    float stepWalk(float v);
    static void tune(gam::Reson<>& r, float hz);
    // The resonator's next output; once two in a row have died below the state floor it is cleared, so
    // sparse impulses never leave it ringing in subnormal numbers.
    static float ring(gam::Reson<>& r, float x, float& last);
};
