#pragma once

#include "dsp/reverbs/QMEffectLR.h"
#include "dsp/delays/QMGigaDelayLine.h"
#include "dsp/reverbs/QMGigaDiffuser.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMSmootherRest.h"
#include "dsp/utilities/QMTolmarListener.h"

#include <array>

// Four-line feedback-delay-network reverb: band-limited, diffused input, four
// early taps, a 4x4 mixing matrix with damped lines, and separate left and
// right output diffusers. Line lengths, gains, tap positions and tap gains
// glide over 1 s, so size and time can move while sound plays. The network
// runs in double precision on the mono sum.
//
// Emptying the buffers (flush, clear, the quiet point of a flush request) is
// spread over the following samples, a few thousand values per sample, and
// the output is silent until it is done; only a rate change zeroes at once.
class QMGigaReverb : public QMEffectLR, public QMTolmarListener
{
public:
    // The maximum room is held inside 1..10000; the rate is the followed domain's.
    explicit QMGigaReverb(double maximumRoomSize = 300.0);

    // Rebuilds the network for the new rate, starting at the maximum room.
    void onDomainChange(double ratio) override;
    // Every smoother jumps to its target.
    void reset() override;
    void clear() override { flush(); }
    void setDomain(gam::Domain& d) override;

    void processStereo(float& left, float& right) override;
    float processMono(float x) override;

    // Non-finite values are ignored by every setter.
    void setRoomSize(double x);
    void setReverbTime(double seconds);
    void setDamping(double x);
    void setInputBandwidth(double x);
    void setEarlyLevel(double dB);
    void setTailLevel(double dB);
    // On: fades out over 0.05 s and empties the buffers at the quiet point.
    // Off: fades back in, emptying the buffers first when that never happened.
    void setFlush(bool on);
    // Empties every buffer and state; see above.
    void flush();

    bool isFlushing() const { return flushing; }
    // The buffers have been emptied since the last flush request.
    bool isCleared() const { return cleared; }
    bool isClearing() const { return clearing; }

    int sampleRate;
    double inputBandwidth = 0.5;
    double tailLevel = 0.0;
    double earlyLevel = 0.0;
    double inputCoefficient = 0.5;
    double inputState = 0.0;
    double maxRoomSize = 300.0;
    double roomSize = 50.0;
    double reverbTime = 7.0;
    static constexpr double initialReverbTime = 7.0;
    double maxDelay = 0.0;
    double largestDelay = 0.0;

    std::array<QMGigaDelayLine, 4> lines;
    std::array<double, 4> lineGains{};
    std::array<QMInterpolator, 4> lineGainSmoothers;
    std::array<int, 4> lineLengths{};

    std::array<double, 4> damperCoefficients{};
    std::array<double, 4> damperStates{};
    double damping = 0.5;

    // Left 0 diffuses the input, left and right 1..3 the outputs; right 0 is unused.
    std::array<QMGigaDiffuser, 4> leftDiffusers;
    std::array<QMGigaDiffuser, 4> rightDiffusers;

    QMGigaDelayLine earlyLine;
    std::array<QMInterpolator, 4> tapPositionSmoothers;
    std::array<int, 4> tapPositions{};
    std::array<double, 4> tapGains{};
    std::array<QMInterpolator, 4> tapGainSmoothers;

    double alpha = 0.0;
    std::array<double, 4> lineOutputs{};
    std::array<double, 4> tapOutputs{};
    std::array<double, 4> mixed{};

    QMInterpolator fade{0.05f, 1.0f};

private:
    void setupDelays();
    void applyReverbTime();
    void step(double x, double& left, double& right);
    // Silence while emptying, or at the quiet point of a flush request.
    bool silent();

    void zeroStates();
    void zeroAll();
    void beginClear();
    void clearStep();

protected:
    // No step has written the buffers since they were last all zero (made, re-sized or emptied): a clear
    // then keeps its pace and its silence but has nothing to fill.
    bool buffersZero = true;
    // The sixteen smoothers of the taps and lines.
    QMSmootherRest smootherRest;
    // What the room, the reverb time and the levels were last computed from.
    struct LevelSet
    {
        bool valid = false;
        double dB = 0.0;
        double level = 0.0;
    };
    void setLevel(double dB, double& level, LevelSet& set);
    bool roomSet = false;
    double roomSetSize = 0.0;
    double roomSetAlpha = 0.0;
    int roomSetRate = 0;
    bool reverbTimeSet = false;
    double reverbTimeSetTo = 0.0;
    int reverbTimeSetRate = 0;
    LevelSet earlyLevelSet;
    LevelSet tailLevelSet;

private:
    bool flushing = false;
    bool cleared = false;
    bool clearing = false;
    int clearBuffer = 0;
    size_t clearOffset = 0;
};
