#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMInterpolatorLinear.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Domain.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ZeziOscillatorMixer's crossfade modes at blend b, for one frame or four, with the same operations either
// way.
struct MixerLinearFade
{
    float b;
    float operator()(float x, float y) const { return x + b * (y - x); }
#if defined(__SSE2__)
    __m128 operator()(__m128 x, __m128 y) const
    {
        return _mm_add_ps(x, _mm_mul_ps(_mm_set1_ps(b), _mm_sub_ps(y, x)));
    }
#endif
};
struct MixerEqualFade
{
    float gx, gy;
    explicit MixerEqualFade(float b)
        : gx(std::fmin(std::fmax(2.0f - 2.0f * b, 0.0f), 1.0f)),
          gy(std::fmin(std::fmax(2.0f * b, 0.0f), 1.0f))
    {
    }
    float operator()(float x, float y) const { return y * gy + x * gx; }
#if defined(__SSE2__)
    __m128 operator()(__m128 x, __m128 y) const
    {
        return _mm_add_ps(_mm_mul_ps(y, _mm_set1_ps(gy)), _mm_mul_ps(x, _mm_set1_ps(gx)));
    }
#endif
};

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

    // The glide's length follows the domain it is built in.
    ZeziOscillatorMixer() { glide.updateCoefficients(); }

    // What mix() is from frame to frame while nothing sets the blend: the sum (off), a crossfade at the
    // settled blend, or neither (the blend moves, or the mode is no crossfade).
    enum HeldMix
    {
        heldNone,
        heldSum,
        heldLinear,
        heldEqual
    };
    HeldMix heldMix() const
    {
        if (!on)
            return heldSum;
        if (gliding || !blend.isSettled())
            return heldNone;
        switch (mode)
        {
        case equalXFade:
            return heldEqual;
        case minMax:
        case ringMod:
        case compare:
        case terrain:
        case bitter:
        case ash:
            return heldNone;
        default:
            return heldLinear;
        }
    }

    // One channel: x from section 1, y from section 2. Steps the blend smoother (and a mode glide) once
    // while on.
    float mix(float x, float y);
    // The mode the voice reads. A mixer that is on glides from the old mode's mix to the new one's, equal
    // gain, over modeGlideSeconds: a switch is never a step for the filter to ring. A switch during a glide
    // waits for its end.
    void setMode(int newMode);
    bool isGliding() const { return gliding; }
    // Snaps the blend and ends a glide at the mode last set: a voice that starts from silence.
    void settle();
    // Mixes the right channel only when either frame differs between its channels; keeps the result.
    StereoFrame mixStereo(StereoFrame a, StereoFrame b);
    void setDomain(gam::Domain& d)
    {
        blend.setDomain(d);
        glide.setDomain(d);
        // A domain already followed sends no change.
        glide.updateCoefficients();
    }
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

    static constexpr float modeGlideSeconds = 0.005f;

private:
    // One mode's mix at blend b.
    float mixIn(int m, float x, float y, float b);
    float glideMix(float x, float y, float b);
    void startGlide(int to);

    // The glide's position, 0 at the old mode and 1 at `mode`.
    QMInterpolatorLinear glide{modeGlideSeconds, 1.0f};
    bool gliding = false;
    int glideFrom = linearXFade;
    int setModeValue = linearXFade;

    float mixCompare(float x, float y, float b) const;
    float mixTerrain(float x, float y, float b) const;
    float mixBitter(float x, float y, float b) const;
    float mixAsh(float x, float y, float b);
};
