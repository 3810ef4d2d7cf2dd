#pragma once

#include "dsp/delays/QMWindowedDelay.h"
#include "gam/Accum.h"
#include "gam/NoisePink.h"

#include <cstdint>

// A windowed delay whose taps land on a randomly jittered time: once per
// delay period each channel draws pink noise, and a tap moving to time t
// moves to t + t x jitter x draw instead.
class QMInstantDelay : public QMWindowedDelay
{
public:
    QMInstantDelay();

    void setDomain(gam::Domain& d) override;
    StereoFrame processStereo(StereoFrame in) override;
    float processMono(float x) override;
    // processStereo over n frames in place, bit for bit.
    void processStereoSpan(float* left, float* right, int n);

    // Reseeds both noise sources (tests only).
    void seed(std::uint32_t left, std::uint32_t right);

    float jitter = 0.0f; // 0..1, written by the owner
    gam::NoisePink<gam::RNGLinCon> leftNoise;
    gam::NoisePink<gam::RNGLinCon> rightNoise;
    gam::Accum<> leftClock;
    gam::Accum<> rightClock;
    float leftJitter = 0.0f;
    float rightJitter = 0.0f;

private:
    // Redraws the channel's jitter once per period of its delay target and
    // returns the jittered time, held inside the line.
    float jitteredTime(float target, gam::Accum<>& clock, gam::NoisePink<gam::RNGLinCon>& noise,
                       float& value);
    // jitteredTime after its clock's rate is set.
    float drawnTime(float target, gam::Accum<>& clock, gam::NoisePink<gam::RNGLinCon>& noise, float& value);
};
