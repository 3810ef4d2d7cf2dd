#pragma once

#include "dsp/utilities/QMInputOutputGain.h"
#include "dsp/utilities/QMInterpolatedCrossfader.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/dynamics/LookaheadLines.h"
#include "dsp/utilities/QMMeterAmplitude.h"
#include "dsp/utilities/StereoFrame.h"

// Noise gate with hold, hysteresis, a reduction depth and a faded flip that
// passes what the gate would remove. A threshold at or below -80 dB keeps the
// gate open.
class QMGate : public QMInputOutputGain
{
public:
    QMGate(double attackSeconds, double releaseSeconds);

    void onDomainChange(double ratio) override;
    // Snaps the smoothers, the look-ahead times and the flip fade.
    void reset() override;
    // The input and output gains stay on the domain they follow.
    void setDomain(gam::Domain& d) override;
    virtual void setThreshold(double dB);
    // The stereo detector is heard stereo-linked, as its louder channel.
    virtual StereoFrame processStereo(StereoFrame in, StereoFrame detector);
    virtual float processMono(float in, float detector);

    // While open, the level must fall |hysteresis| dB further before the gate closes.
    void setHysteresis(float dB);
    void setAttack(double seconds);
    void setRelease(double seconds);
    void setHold(double seconds);
    // Gain of the closed gate: 1 - amount.
    void setReduction(float amount);
    void setFlip(bool flipped);
    // Clamped to 0..0.2 s and given to all four lines; wholeSamples rounds it.
    void setLookahead(double seconds, bool wholeSamples);
    // The delay the gated path applies, in whole samples.
    int getLatencySamples() const;

    QMMeterAmplitude& getLevelMeter() noexcept { return levelMeter; }
    StereoFrame delayDryStereo(StereoFrame in);
    float delayDryMono(float in);

    struct HoldCounter
    {
        int limit = 0;
        int count = 0;
        // Counts one more sample below the threshold; true once the hold ran out.
        bool advance() noexcept
        {
            if (count <= limit)
                ++count;
            return count > limit;
        }
    };

    QMInterpolator gateGain{0.0022675737f, 1.0f};
    QMInterpolator closedLevel{0.0022675737f, 0.0f};
    QMMeterAmplitude levelMeter{0.01f, 0.0f};
    HoldCounter holdCounter;
    LookaheadLines lookahead;
    double closingThreshold = -80.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double attackTime;
    double releaseTime;
    double holdTime = 0.0;
    double threshold = -120.0;
    double lnOnePercent;
    double hysteresisGain = 0.0;
    bool flip = false;
    bool open = true;
    QMInterpolatedCrossfader flipFade{0.01f, 0.0f};

private:
    double coefficientFor(double seconds) const;
    void updateClosingThreshold();
    void updateHoldLimit();
    // Advances the level and the open/closed decision; returns the gate gain to apply.
    float gateStep(float scaledDetector, float flipPosition);
};
