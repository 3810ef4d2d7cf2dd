#pragma once

#include "dsp/pitch/QMGrain.h"
#include "dsp/utilities/StereoFrame.h"

#include <cstdint>
#include <random>
#include <vector>

class QMGrainBuffer;

// Grain scheduler: starts windowed grains that read a capture buffer at
// randomised positions, speeds, lengths and intervals. All its life a grain
// reads only what the buffer holds, between the writer's newest and oldest
// frames. Grains come from a fixed pool of records moved between two intrusive
// lists, so nothing allocates while rendering. The owner writes the settings
// directly.
class QMGrainCloud
{
public:
    static constexpr int poolSize = 1000;

    // Rate in grains per second, grain length in seconds; the rest as the fields.
    QMGrainCloud(double grainsPerSecond, double rateDev, double pitchValue, double pitchDev,
                 double grainSeconds, double sizeDev, const QMGrainBuffer* source, double speedValue,
                 double positionValue, double positionDev, double sampleRate);

    QMGrainCloud(const QMGrainCloud&) = delete;
    QMGrainCloud& operator=(const QMGrainCloud&) = delete;

    // Re-initialises every setting and returns every grain to the pool, in
    // place: the same as constructing afresh, without allocating.
    void initialise(double grainsPerSecond, double rateDev, double pitchValue, double pitchDev,
                    double grainSeconds, double sizeDev, const QMGrainBuffer* source, double speedValue,
                    double positionValue, double positionDev, double sampleRate);

    StereoFrame renderStereo();
    float renderMono();

    int activeGrainCount() const;
    // The playing grains, newest first (tests only).
    const QMGrain* firstActiveGrain() const { return active; }
    // The random source's seed (tests only; run time seeds from the clock).
    void seed(std::uint32_t s) { generator.seed(s); }

    double accumulator = 1.0;
    double interval = 0.0;
    double rateDeviation = 0.0;
    double pitchDeviation = 0.0;
    double sizeDeviation = 0.0;
    const QMGrainBuffer* buffer = nullptr;
    double speed = 0.0;
    double positionDeviation = 0.0;
    double spread = 0.0;
    int grainLength = 0;
    double rate = 0.0;
    double pitch = 1.0;
    double position = 0.0;

private:
    int nextRand();   // 0..32767
    double uniform(); // [-1, 1]
    double deviated(double v, double k);
    double drawSpeed();
    int drawLength();
    double drawInterval();
    // How far the frame at p trails the buffer's newest frame; negative just ahead of it.
    double lagBehindWriter(double p) const;
    // The start position for a grain wanted lag frames behind the newest frame, moved just enough that at
    // no age does it read a frame not yet written or already overwritten; a grain too fast for the
    // buffer is shortened to what it holds.
    double placeGrain(QMGrain& g, double lag, double slowest, double fastest) const;
    void startGrain(bool stereo);
    void retireFinished();
    void advanceCloud();
    double wrapFrames(double p) const;

    std::vector<QMGrain> records;
    QMGrain* active = nullptr;
    QMGrain* freeList = nullptr;
    std::minstd_rand generator;
};
