#pragma once

#include "dsp/utilities/QMInterpolatorLinear.h"
#include "dsp/utilities/QMTolmarListener.h"

#include <vector>

// Fractional delay line with its own buffer, linear interpolation and a
// delay time that moves linearly to each new target over 0.3 s.
// The buffer holds int(maximum x rate) samples, never fewer than two, so a
// line built before the rate is known still reads and wraps safely.
class QMLinearDelay : public QMTolmarListener
{
public:
    QMLinearDelay(float initialDelaySeconds, float maxDelaySeconds);

    void onDomainChange(double ratio) override;
    void reset() override;
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // Reads before it writes (a comb or all-pass section): the loop delay is
    // the smoothed delay plus one sample.
    virtual float processComb(float& input, float& feedForward, float& feedback);

    // Steps the delay, writes x, then reads: a delay of 0 returns x.
    float process(float x);
    // Interpolated read relative to the most recent write.
    float read(float seconds) const;
    float readCurrent() const;
    void write(float x);
    // With wholeSamples the target is rounded to a whole number of samples.
    void setDelay(float seconds, bool wholeSamples = false);
    // Re-sizes for a new maximum at the current rate; a new size loses the contents.
    void resize(float maxSeconds);

    int getSize() const noexcept { return size; }
    int getWriteIndex() const noexcept { return writeIndex; }
    float getMaxDelay() const noexcept { return maxDelay; }

    QMInterpolatorLinear delaySmoother;

protected:
    // The read at s samples behind the most recent write.
    float readSamples(double s) const;

    std::vector<float> buffer;
    int writeIndex = 0;
    int size = 0;
    float maxDelay;
};
