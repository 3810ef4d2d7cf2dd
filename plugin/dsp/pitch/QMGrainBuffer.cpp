/*
 * Records audio into a ring of left/right pairs, mixing each new sample with the one it replaces.
 * Both writers go through blend and then advance a whole frame, so the write index stays even and
 * wraps exactly at the end.
 */
#include "dsp/pitch/QMGrainBuffer.h"

#include <algorithm>
#include <cmath>

QMGrainBuffer::QMGrainBuffer(int frameCount)
{
    resize(frameCount);
}

void QMGrainBuffer::resize(int frameCount)
{
    // At least one frame keeps the write index and the newest frame valid.
    frames = std::max(1, frameCount);
    samples.assign(size_t(frames) * channels, 0.0f);
    writeIndex = 0;
}

void QMGrainBuffer::zero()
{
    std::fill(samples.begin(), samples.end(), 0.0f);
    writeIndex = 0;
}

float QMGrainBuffer::blend(float old, float in) const
{
    // With freeze at 0.75, an old 0.8 and a silent input store 0.6, so held audio still fades on
    // each pass unless freeze is 1.
    const float v = old + (in - old) * (1.0f - freeze);
    // Zero, subnormal, infinite and NaN values are stored as 0, so a bad
    // sample never circulates in the buffer.
    return std::isnormal(v) ? v : 0.0f;
}

void QMGrainBuffer::advance()
{
    writeIndex += channels;
    if (writeIndex >= frames * channels)
        writeIndex = 0;
}

void QMGrainBuffer::writeStereo(float left, float right)
{
    float* w = samples.data() + writeIndex;
    w[0] = blend(w[0], left);
    w[1] = blend(w[1], right);
    advance();
}

void QMGrainBuffer::writeMono(float x)
{
    float* w = samples.data() + writeIndex;
    w[0] = blend(w[0], x);
    advance();
}
