#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Rand15.h"
#include "gam/Sine.h"

#include <cstdint>
#include <vector>

// Chops the input into a train of pulses: every period starts a pulse that
// sounds or not at random, with a random stereo position and formant ratio r;
// a sounding pulse gates the input with a raised cosine over 1/r of the period.
class QMPulsar : public QMTolmarListener
{
public:
    // The effect builds it with (440, 1, 2, 1).
    QMPulsar(float smootherStart, double pulseHz, float initialFormant, double initialProbability);

    // The increment follows the new rate.
    void onDomainChange(double ratio) override;
    void reset() override;
    void setDomain(gam::Domain& d) override;

    void setFrequency(double hz);
    // x in 0..1 maps to x^3 x formantScale.
    void setFormant(float x);
    void setFormantSpread(float x);
    void setProbability(double x);
    void setWidth(double x);

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);
    // One sample of the pulse train: starts a pulse when the period ends, then
    // advances the phase and computes the envelope.
    void advance();

    // The draws come from the rand() range, a stream of its own per core
    // (seeded from the process-wide sequence); tests seed it.
    void seed(std::uint32_t s) { random.seed(s); }

    gam::Sine<float> oscillator{440.0f, 0.0f};
    QMInterpolator smoother;
    bool logarithmicSpread = false;
    float pulseRatio;
    float formant;
    float formantSpread = 0.0f;
    float formantUpper;
    double frequency = 0.0;
    double increment = 0.0;
    double probability = 1.0;
    double pan = 0.5;
    double width = 0.0;
    double phase = 0.0;
    double envelope = 0.0;
    bool pulseOn = true;
    std::vector<double> mask;
    int maskIndex = 0;
    float formantScale = 200.0f;

private:
    double draw();
    // Left and right gains of the pulse's position, computed once per pulse.
    void placePulse();

    gam::Rand15 random;
    float panLeft = 0.0f;
    float panRight = 0.0f;
};
