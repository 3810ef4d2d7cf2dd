#include "dsp/pitch/QMGrainCloud.h"

#include "dsp/pitch/QMGrainBuffer.h"
#include "gam/SeedSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
// A draw that lands on 0 is drawn again. A setting of exactly 0 is taken as it
// is; any other lands on 0 only by chance, so a few attempts settle it.
constexpr int maxDraws = 16;
constexpr double intLimit = 1073741824.0; // 2^30
constexpr double twoPi = 6.283185307179586476925;
// A start up to this share of the ring ahead of the writer is ahead of it, not the oldest audio: a
// cloud moving at about the writer's speed drifts a little either side of it.
constexpr double aheadShare = 0.125;

int toInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::fmax(-intLimit, std::fmin(intLimit, v)));
}
} // namespace

QMGrainCloud::QMGrainCloud(double grainsPerSecond, double rateDev, double pitchValue, double pitchDev,
                           double grainSeconds, double sizeDev, const QMGrainBuffer* source,
                           double speedValue, double positionValue, double positionDev, double sampleRate)
    : records(size_t(poolSize) + 1), generator(gam::SeedSequence::next())
{
    initialise(grainsPerSecond, rateDev, pitchValue, pitchDev, grainSeconds, sizeDev, source, speedValue,
               positionValue, positionDev, sampleRate);
}

void QMGrainCloud::initialise(double grainsPerSecond, double rateDev, double pitchValue, double pitchDev,
                              double grainSeconds, double sizeDev, const QMGrainBuffer* source,
                              double speedValue, double positionValue, double positionDev, double sampleRate)
{
    rate = grainsPerSecond / sampleRate;
    rateDeviation = rateDev;
    pitch = pitchValue;
    pitchDeviation = pitchDev;
    grainLength = toInt(sampleRate * grainSeconds);
    sizeDeviation = sizeDev;
    buffer = source;
    speed = speedValue;
    position = positionValue;
    positionDeviation = positionDev;
    spread = 0.0;
    accumulator = 1.0;

    // The last record is never linked: at most poolSize grains play at once.
    active = nullptr;
    freeList = nullptr;
    for (int i = poolSize - 1; i >= 0; --i)
    {
        QMGrain& g = records[size_t(i)];
        g = QMGrain{};
        g.buffer = source;
        g.next = freeList;
        freeList = &g;
    }
    interval = drawInterval();
}

int QMGrainCloud::nextRand()
{
    return int((generator() >> 8) & 0x7FFFu);
}

double QMGrainCloud::uniform()
{
    return double(nextRand()) * 2.0 / 32767.0 - 1.0;
}

double QMGrainCloud::deviated(double v, double k)
{
    return (uniform() * k + 1.0) * v;
}

double QMGrainCloud::drawSpeed()
{
    if (pitch == 0.0)
        return 0.0;
    double s = deviated(pitch, pitchDeviation);
    for (int i = 1; s == 0.0 && i < maxDraws; ++i)
        s = deviated(pitch, pitchDeviation);
    // A pitch of 0 leaves the grain standing on one frame.
    return std::isfinite(s) ? s : 0.0;
}

int QMGrainCloud::drawLength()
{
    if (grainLength == 0)
        return 1;
    int n = toInt(deviated(double(grainLength), sizeDeviation));
    for (int i = 1; n == 0 && i < maxDraws; ++i)
        n = toInt(deviated(double(grainLength), sizeDeviation));
    // One silent sample (the window starts at 0) rather than a 0 / 0 window.
    return n != 0 ? n : 1;
}

double QMGrainCloud::drawInterval()
{
    if (rate == 0.0)
        return 0.0;
    double v = deviated(rate, rateDeviation);
    for (int i = 1; v == 0.0 && i < maxDraws; ++i)
        v = deviated(rate, rateDeviation);
    return std::isfinite(v) ? v : 0.0;
}

double QMGrainCloud::wrapFrames(double p) const
{
    const double frames = double(buffer->getFrames());
    if (p >= 0.0 && p < frames)
        return p;
    if (!std::isfinite(p))
        return 0.0;
    p -= std::floor(p / frames) * frames;
    return (p >= 0.0 && p < frames) ? p : 0.0;
}

double QMGrainCloud::lagBehindWriter(double p) const
{
    const double frames = double(buffer->getFrames());
    const double ahead = aheadShare * frames;
    double lag = double(buffer->newestFrame()) - wrapFrames(p);
    if (lag < -ahead)
        lag += frames;
    else if (lag >= frames - ahead)
        lag -= frames;
    return lag;
}

double QMGrainCloud::placeGrain(QMGrain& g, double lag, double slowest, double fastest) const
{
    // The lag grows by 1 - speed each sample: a fast grain closes on the writer, a slow one falls behind.
    const double closing = std::fmax(0.0, fastest - 1.0);
    const double falling = std::fmax(0.0, 1.0 - slowest);
    // One frame short of the ring, so rounding never reads the frame the writer fills next.
    const double oldest = double(buffer->getFrames()) - 2.0;
    if (!std::isfinite(closing) || !std::isfinite(falling))
    {
        g.length = 1;
        return wrapFrames(double(buffer->newestFrame()));
    }
    double steps = double(std::max(g.length - 1, 0));
    const double travel = closing + falling;
    if (travel * steps > oldest)
    {
        // Too fast for the ring: the grain plays only as long as the ring holds what it reads.
        steps = std::floor(oldest / travel);
        g.length = int(steps) + 1;
    }
    const double nearest = closing * steps;
    const double farthest = std::fmax(nearest, oldest - falling * steps);
    lag = std::isfinite(lag) ? std::fmin(std::fmax(lag, nearest), farthest) : nearest;
    return wrapFrames(double(buffer->newestFrame()) - lag);
}

void QMGrainCloud::startGrain(bool stereo)
{
    if (accumulator < 1.0 || freeList == nullptr)
        return;

    QMGrain* g = freeList;
    const double start = deviated(position, positionDeviation);
    const double s = drawSpeed();
    g->speed = s;
    double slowest = s, fastest = s;
    if (stereo)
    {
        if (double(nextRand()) / 32767.0 > 0.5)
        {
            g->leftSpeed = (1.0 - spread) * s;
            g->rightSpeed = (1.0 + spread) * s;
        }
        else
        {
            g->leftSpeed = (1.0 + spread) * s;
            g->rightSpeed = (1.0 - spread) * s;
        }
        slowest = std::fmin(g->leftSpeed, g->rightSpeed);
        fastest = std::fmax(g->leftSpeed, g->rightSpeed);
    }
    g->length = drawLength();
    g->age = 0;
    // A mono grain ends near the cloud's position instead of starting there.
    const double lag = lagBehindWriter(start) + (stereo ? 0.0 : double(std::max(g->length, 0)));
    g->position = g->leftPosition = g->rightPosition = placeGrain(*g, lag, slowest, fastest);
    g->buffer = buffer;

    freeList = g->next;
    g->next = active;
    active = g;

    accumulator -= 1.0;
    interval = drawInterval();
}

void QMGrainCloud::advanceCloud()
{
    // An interval that cannot start a grain is drawn again every sample, so a
    // rate that leaves 0 (or a negative deviation) never stalls the cloud.
    if (!(interval > 0.0))
        interval = drawInterval();
    accumulator += interval;
    position = wrapFrames(position + speed);
}

void QMGrainCloud::retireFinished()
{
    QMGrain** link = &active;
    while (*link != nullptr)
    {
        QMGrain* g = *link;
        // Lengths may be negative: such a grain retires after its first sample.
        if (g->age >= g->length)
        {
            *link = g->next;
            g->next = freeList;
            freeList = g;
        }
        else
            link = &g->next;
    }
}

StereoFrame QMGrainCloud::renderStereo()
{
    startGrain(true);

    double left = 0.0, right = 0.0;
    for (QMGrain* g = active; g != nullptr; g = g->next)
    {
        const double window = 0.5 - 0.5 * std::cos(twoPi * double(g->age) / double(g->length));
        g->leftPosition = wrapFrames(g->leftPosition);
        g->rightPosition = wrapFrames(g->rightPosition);
        left += double(buffer->sample(int(g->leftPosition), 0)) * window;
        right += double(buffer->sample(int(g->rightPosition), 1)) * window;
        ++g->age;
        g->leftPosition += g->leftSpeed;
        g->rightPosition += g->rightSpeed;
    }

    advanceCloud();
    retireFinished();
    return {float(left), float(right)};
}

float QMGrainCloud::renderMono()
{
    startGrain(false);

    double sum = 0.0;
    for (QMGrain* g = active; g != nullptr; g = g->next)
    {
        const double window = 0.5 - 0.5 * std::cos(twoPi * double(g->age) / double(g->length));
        g->position = wrapFrames(g->position);
        sum += double(buffer->sample(int(g->position), 0)) * window;
        ++g->age;
        g->position += g->speed;
    }

    advanceCloud();
    retireFinished();
    return float(sum);
}

int QMGrainCloud::activeGrainCount() const
{
    int n = 0;
    for (const QMGrain* g = active; g != nullptr; g = g->next)
        ++n;
    return n;
}
