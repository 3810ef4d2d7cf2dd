#pragma once

#include "dsp/filters/FilterMath.h"
#include "dsp/utilities/QMInterpolatorLinear.h"
#include "dsp/utilities/QMTolmarListener.h"

#include <bit>
#include <cmath>
#include <cstdint>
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
    // processComb of this class itself, inline.
    float combStep(float input, float feedForward, float feedback)
    {
        const float d = nextDelay();
        const float o = read(d);
        const float v = filtermath::flush(input + feedback * o);
        write(v);
        return o + feedForward * v;
    }

    // Steps the delay, writes x, then reads: a delay of 0 returns x.
    float process(float x)
    {
        const float d = nextDelay();
        write(x);
        return read(d);
    }
    // Interpolated read relative to the most recent write.
    float read(float seconds) const
    {
        const double rate = spu();
        if (std::bit_cast<std::uint32_t>(seconds) != std::bit_cast<std::uint32_t>(lastReadSeconds) ||
            std::bit_cast<std::uint64_t>(rate) != std::bit_cast<std::uint64_t>(lastReadRate) ||
            size != lastReadSize)
            refreshReadPoint(seconds, rate);
        return readAt(lastReadPoint);
    }
    float readCurrent() const { return read(delaySmoother.current); }
    void write(float x)
    {
        buffer[size_t(writeIndex)] = x;
        if (++writeIndex >= size)
            writeIndex = 0;
    }
    // With wholeSamples the target is rounded to a whole number of samples.
    void setDelay(float seconds, bool wholeSamples = false);
    // Re-sizes for a new maximum at the current rate; a new size loses the contents.
    void resize(float maxSeconds);

    int getSize() const noexcept { return size; }
    const float* data() const noexcept { return buffer.data(); }
    int getWriteIndex() const noexcept { return writeIndex; }
    float getMaxDelay() const noexcept { return maxDelay; }

    QMInterpolatorLinear delaySmoother;

    // Where a read of s samples behind the most recent write falls: whole samples within the ring and
    // the fraction towards the older neighbour. Holds while the rate and the size stay.
    struct ReadPoint
    {
        long long whole = 0;
        float fraction = 0.0f;
    };
    ReadPoint pointAt(double s) const
    {
        if (!std::isfinite(s))
            s = 0.0;
        const double whole = std::floor(s);
        const float f = float(s - whole);
        // Delays past the buffer wrap onto newer samples, as a ring does.
        // fmod gives a whole in [0, size) back as it is.
        const double ring = double(size);
        return {(long long)(whole >= 0.0 && whole < ring ? whole : std::fmod(whole, ring)), f};
    }
    float readAt(ReadPoint p) const
    {
        const int newest = writeIndex - 1;
        const float a = buffer[size_t(wrapIndex(newest - p.whole, size))];
        const float b = buffer[size_t(wrapIndex(newest - p.whole - 1, size))];
        return (1.0f - p.fraction) * a + p.fraction * b;
    }

protected:
    // The smoother is a plain QMInterpolatorLinear member: its step() is its getNextValue().
    float nextDelay()
    {
        delaySmoother.QMInterpolatorLinear::step();
        return delaySmoother.current;
    }
    // The read at s samples behind the most recent write.
    float readSamples(double s) const { return readAt(pointAt(s)); }

    std::vector<float> buffer;
    int writeIndex = 0;
    int size = 0;
    float maxDelay;

private:
    void refreshReadPoint(float seconds, double rate) const;
    // Wraps i into [0, n) for any integer offset; within one ring of [0, n) without a division.
    static int wrapIndex(long long i, int n)
    {
        if (i >= 0 && i < n)
            return int(i);
        if (i < 0 && i >= -(long long)n)
            return int(i + n);
        long long r = i % n;
        if (r < 0)
            r += n;
        return int(r);
    }

    // The last read(seconds): the delay smoother mostly holds still, so its conversion is reused.
    mutable float lastReadSeconds = 0.0f;
    mutable double lastReadRate = 0.0;
    mutable int lastReadSize = 0;
    mutable ReadPoint lastReadPoint;
};
