#pragma once

#include <cstddef>
#include <vector>

// Interleaved stereo capture ring that the grains read. A write keeps
// `freeze` of the old content: 0 records only new input, 1 keeps the buffer.
class QMGrainBuffer
{
public:
    static constexpr int channels = 2;

    explicit QMGrainBuffer(int frameCount = 88200);

    // Re-sizes to frameCount frames (allocates when it grows), all zero.
    void resize(int frameCount);
    // Zeroes every sample and rewinds the writer, without allocating.
    void zero();

    void writeStereo(float left, float right);
    // Writes the left channel only; the writer still advances a whole frame.
    void writeMono(float x);

    float sample(int frame, int channel) const { return samples[std::size_t(frame * channels + channel)]; }
    int getFrames() const noexcept { return frames; }
    int getWriteIndex() const noexcept { return writeIndex; }
    // The frame written last: the newest audio a grain may read.
    int newestFrame() const noexcept { return (writeIndex == 0 ? frames : writeIndex / channels) - 1; }

    float freeze = 0.0f;

private:
    float blend(float old, float in) const;
    void advance();

    std::vector<float> samples;
    int frames = 0;
    int writeIndex = 0; // in floats
};
