/*
 * Writes each input frame into the capture ring, then lets the grain cloud read from that ring and
 * halves the result. The cloud keeps a pointer to the ring member, so resizing changes the ring in
 * place and the pointer stays good.
 */
#include "dsp/pitch/QMGranulator.h"

#include "dsp/filters/FilterMath.h"

namespace
{
constexpr double constructionRate = 44100.0;
constexpr double defaultGrainsPerSecond = 30.0;
constexpr double defaultSpeed = 0.2;
} // namespace

QMGranulator::QMGranulator()
    : buffer(88200), cloud(defaultGrainsPerSecond, 0.0, 1.0, 0.0, 1.0 / defaultGrainsPerSecond, 0.0, &buffer,
                           defaultSpeed, 0.0, 0.0, constructionRate)
{
    // These starting values last only until the first clear or rate change, which brings back 30
    // grains per second and a speed of 0.2.
    cloud.grainLength = 4410;
    cloud.speed = 0.5;
    cloud.rate = 51.0 / constructionRate;
}

void QMGranulator::onDomainChange(double)
{
    rebuildGrainCloud();
}

void QMGranulator::clear()
{
    // The cloud divides by the sample rate, so nothing is rebuilt until a usable one is set.
    if (spu() < 1.0)
        return;
    restoreDefaults();
    buffer.zero();
}

void QMGranulator::restoreDefaults()
{
    cloud.initialise(defaultGrainsPerSecond, 0.0, 1.0, 0.0, 1.0 / defaultGrainsPerSecond, 0.0, &buffer,
                     defaultSpeed, 0.0, 0.0, spu());
}

void QMGranulator::rebuildGrainCloud()
{
    if (spu() < 1.0)
        return;
    restoreDefaults();
    resizeCaptureBuffer();
}

void QMGranulator::resizeCaptureBuffer()
{
    // Two seconds: 96000 frames at 48 kHz. An unchanged size is only zeroed, which avoids an
    // allocation.
    const int frames = int(2.0 * spu());
    if (frames == buffer.getFrames())
        buffer.zero();
    else
        buffer.resize(frames);
}

StereoFrame QMGranulator::processStereo(StereoFrame in)
{
    // Writing first makes the current input the newest frame, against which the cloud places new
    // grains.
    buffer.writeStereo(in.left, in.right);
    // A window's first and last steps can scale a quiet frame below the normal range.
    const StereoFrame g = cloud.renderStereo();
    return {filtermath::flush(0.5f * g.left), filtermath::flush(0.5f * g.right)};
}

float QMGranulator::processMono(float x)
{
    buffer.writeMono(x);
    return filtermath::flush(0.5f * cloud.renderMono());
}
