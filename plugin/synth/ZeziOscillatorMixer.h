#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Domain.h"

// Combines the two oscillator sections of a voice, channel by channel, in one of eight modes; the blend
// control sweeps each mode from one way of combining to the next. Off, it adds the two.
class ZeziOscillatorMixer
{
public:
    enum Mode
    {
        linearXFade = 0,
        equalXFade,
        minMax,
        ringMod,
        compare,
        terrain,
        bitter,
        ash,
        numModes
    };

    ZeziOscillatorMixer() = default;

    // One channel: x from section 1, y from section 2. Steps the blend smoother once while on.
    float mix(float x, float y);
    // Mixes the right channel only when either frame differs between its channels; keeps the result.
    StereoFrame mixStereo(StereoFrame a, StereoFrame b);
    void setDomain(gam::Domain& d) { blend.setDomain(d); }
    // Forgets the held and previous values and snaps the blend.
    void clear();

    // The editor's names of the modes.
    static const char* getModeName(int mode);

    QMInterpolator blend{0.01f, 0.0f};
    int mode = linearXFade;
    float heldOscillator1 = 0.0f;
    float heldOscillator2 = 0.0f;
    float previousOscillator2 = 0.0f;
    float previousOscillator1 = 0.0f;
    bool on = true;
    StereoFrame lastOutput;

private:
    float mixCompare(float x, float y, float b) const;
    float mixTerrain(float x, float y, float b) const;
    float mixBitter(float x, float y, float b) const;
    float mixAsh(float x, float y, float b);
};
