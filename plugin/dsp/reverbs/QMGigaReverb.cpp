/*
 * Runs a mono feedback delay network. The input is smoothed, diffused and written to an early
 * line, whose four taps are added to four recirculating lines mixed by a 4x4 matrix; two diffuser
 * chains then turn one sum into left and right. Room size and reverb time only set targets, which
 * step() approaches sample by sample. Each change of a target or rate must wake smootherRest, as
 * step() leaves the smoothers alone while they rest. silent() runs first in each process call
 * because it also carries out the pending buffer clearing.
 */
#include "dsp/reverbs/QMGigaReverb.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

namespace
{
constexpr double roomToSamples = 0.00294; // seconds of the longest line per unit of room size
constexpr double lineRatios[4] = {1.0, 0.81649, 0.7071, 0.63245};
constexpr double tapRatios[4] = {0.41, 0.3, 0.155, 0.0};
// The last tap ratio is 0, so this offset alone places that tap, at 5 samples.
constexpr int tapOffset = 5;
constexpr int lineHeadroom = 1000;
constexpr int diffuserDivisor = 1341;
constexpr int leftDiffuserBase[4] = {210, 160, 599, 372};
constexpr int rightDiffuserBase[4] = {210, 151, 565, 415};
constexpr double diffuserGains[4] = {0.75, 0.75, 0.625, 0.625};
constexpr int initialEarlyLine = 704000;
constexpr float glideSeconds = 1.0f;
constexpr float quietFade = 0.0001f;
constexpr size_t clearChunk = 4096; // values zeroed per sample while emptying
// Up to this gain per pass of the loudest line (a 6 s tail in the room SIZE starts at) the tail is fed whole.
constexpr double fullFeedLineGain = 0.85;

// Beyond it the modes' peak gain grows as 1 / (1 - gain): some 35 (+31 dB) at the 90 s TIME starts at,
// where copies in series multiply their low modes and keep swelling for minutes after the input stops.
// Feeding the tail
// ((1 - gain) / (1 - fullFeedLineGain))^1.5 makes that peak fall as the square root of 1 - gain instead,
// below the input's level at the longest times; the decay itself is unchanged.
double tailFeed(double loudestLineGain)
{
    // At 0.85 the formula below also gives 1, so the feed does not jump there; a gain of 0.925
    // gives x = 0.5 and a feed of 0.35.
    if (!(loudestLineGain > fullFeedLineGain))
        return 1.0;
    const double x = std::max(0.0, 1.0 - loudestLineGain) / (1.0 - fullFeedLineGain);
    return x * std::sqrt(x);
}

// Rates below 1 Hz would leave the network without a sample to its name.
int wholeRate(double spu)
{
    // A NaN rate fails the test and gives 1, and the cap keeps the conversion to int in range.
    return spu >= 1.0 ? int(std::min(spu, 1.0e7)) : 1;
}

std::uint64_t bitsOf(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Feedback states pass through here, so a NaN, an infinity or a subnormal number ends at once
// instead of recirculating.
double normalOrZero(double v)
{
    return std::isnormal(v) ? v : 0.0;
}

float toOutput(double v)
{
    return filtermath::flush(float(v));
}
} // namespace

QMGigaReverb::QMGigaReverb(double maximumRoomSize) : sampleRate(wholeRate(spu()))
{
    maxRoomSize = maximumRoomSize >= 1.0 ? std::min(maximumRoomSize, 10000.0) : 1.0;
    maxDelay = largestDelay = double(sampleRate) * maxRoomSize * roomToSamples;
    for (int i = 0; i < 4; ++i)
    {
        lines[size_t(i)].lengthSmoother.setTime(glideSeconds);
        lineGainSmoothers[size_t(i)].setTime(glideSeconds);
        tapPositionSmoothers[size_t(i)].setTime(glideSeconds);
        tapGainSmoothers[size_t(i)].setTime(glideSeconds);
    }
    earlyLine.resize(initialEarlyLine);
    setupDelays();
    cleared = true;
}

// Builds the network for the maximum room and jumps the smoothers there. The lines are sized here,
// which is why setRoomSize() must hold the room at or below maxRoomSize. Dropping both set flags
// makes the next room and time calls recompute their targets.
void QMGigaReverb::setupDelays()
{
    smootherRest.wake();
    roomSet = false;
    reverbTimeSet = false;
    for (auto& line : lines)
        line.resize(int(maxDelay) + lineHeadroom);
    alpha = std::pow(0.001, 1.0 / double(std::max(1, int(double(sampleRate) * initialReverbTime))));
    for (size_t i = 0; i < 4; ++i)
    {
        lineLengths[i] = int(maxDelay * lineRatios[i]);
        lines[i].lengthSmoother.jumpTo(float(lineLengths[i]));
        lineGains[i] = -std::pow(alpha, double(lineLengths[i]));
        lineGainSmoothers[i].jumpTo(float(lineGains[i]));
    }
    // The diffusers follow the maximum room, never the current one.
    const int scale = lineLengths[3] / diffuserDivisor;
    for (size_t i = 0; i < 4; ++i)
    {
        leftDiffusers[i].setup(scale * leftDiffuserBase[i], diffuserGains[i]);
        rightDiffusers[i].setup(scale * rightDiffuserBase[i], diffuserGains[i]);
    }
    for (size_t i = 0; i < 4; ++i)
    {
        tapPositions[i] = int(maxDelay * tapRatios[i] + double(tapOffset));
        tapGains[i] = std::pow(alpha, double(tapPositions[i]));
        tapPositionSmoothers[i].jumpTo(float(tapPositions[i]));
        tapGainSmoothers[i].jumpTo(float(tapGains[i]));
    }
}

// The order matters: the new rate fixes the line sizes, applyReverbTime() replaces the alpha that
// setupDelays() took from initialReverbTime, and setRoomSize() uses it to glide from the maximum
// room to the present one.
void QMGigaReverb::onDomainChange(double)
{
    smootherRest.wake();
    zeroAll();
    sampleRate = wholeRate(spu());
    earlyLine.resize(sampleRate);
    maxDelay = double(sampleRate) * maxRoomSize * roomToSamples;
    setupDelays();
    reverbTime = std::clamp(reverbTime, 0.1, 360.0);
    applyReverbTime();
    setRoomSize(roomSize);
}

void QMGigaReverb::reset()
{
    smootherRest.wake();
    for (size_t i = 0; i < 4; ++i)
    {
        lines[i].lengthSmoother.reset();
        lineGainSmoothers[i].reset();
        tapPositionSmoothers[i].reset();
        tapGainSmoothers[i].reset();
    }
    fade.reset();
}

void QMGigaReverb::setDomain(gam::Domain& d)
{
    smootherRest.wake();
    QMTolmarListener::setDomain(d);
    for (size_t i = 0; i < 4; ++i)
    {
        lines[i].lengthSmoother.setDomain(d);
        lineGainSmoothers[i].setDomain(d);
        tapPositionSmoothers[i].setDomain(d);
        tapGainSmoothers[i].setDomain(d);
    }
    fade.setDomain(d);
}

// Alpha is part of the repeat check because applyReverbTime() changes it and the line gains but
// not the tap gains, which are renewed here.
void QMGigaReverb::setRoomSize(double x)
{
    if (!std::isfinite(x))
        return;
    roomSize = x <= 1.0 ? 1.0 : std::min(x, maxRoomSize);
    // The same room at the same rate and decay sets the targets it set last time: nothing to redo.
    if (roomSet && bitsOf(roomSize) == bitsOf(roomSetSize) && bitsOf(alpha) == bitsOf(roomSetAlpha) &&
        sampleRate == roomSetRate)
        return;
    roomSet = true;
    roomSetSize = roomSize;
    roomSetAlpha = alpha;
    roomSetRate = sampleRate;
    reverbTimeSet = false;
    smootherRest.wake();
    largestDelay = double(sampleRate) * roomSize * roomToSamples;
    for (size_t i = 0; i < 4; ++i)
    {
        lineLengths[i] = int(std::nearbyint(largestDelay * lineRatios[i]));
        lineGains[i] = -std::pow(alpha, double(lineLengths[i]));
        tapPositions[i] = int(std::nearbyint(largestDelay * tapRatios[i])) + tapOffset;
        tapGains[i] = std::pow(alpha, double(tapPositions[i]));
        lines[i].lengthSmoother.setTarget(float(lineLengths[i]));
        lineGainSmoothers[i].setTarget(float(lineGains[i]));
        tapPositionSmoothers[i].setTarget(float(tapPositions[i]));
        tapGainSmoothers[i].setTarget(float(tapGains[i]));
    }
}

void QMGigaReverb::applyReverbTime()
{
    // The same time over the same lines at the same rate gives the same decay and gains.
    if (reverbTimeSet && bitsOf(reverbTime) == bitsOf(reverbTimeSetTo) && sampleRate == reverbTimeSetRate)
        return;
    reverbTimeSet = true;
    reverbTimeSetTo = reverbTime;
    reverbTimeSetRate = sampleRate;
    smootherRest.wake();
    // A signal multiplied by alpha once per sample falls by 60 dB in reverbTime seconds. Raised to
    // a line's length it is the loss per pass: for 7 s at 44.1 kHz, 4100 samples give 0.001^(4100
    // / 308700) = 0.912. Lines of different length thus die away together.
    alpha = std::pow(0.001, 1.0 / (double(sampleRate) * reverbTime));
    for (size_t i = 0; i < 4; ++i)
    {
        lineGains[i] = -std::pow(alpha, double(lineLengths[i]));
        lineGainSmoothers[i].setTarget(float(lineGains[i]));
    }
}

void QMGigaReverb::setReverbTime(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    reverbTime = std::clamp(seconds, 0.1, 360.0);
    applyReverbTime();
}

void QMGigaReverb::setDamping(double x)
{
    if (!std::isfinite(x))
        return;
    damping = std::clamp(x, 0.0, 1.0);
    damperCoefficients.fill(damping);
}

void QMGigaReverb::setInputBandwidth(double x)
{
    if (!std::isfinite(x))
        return;
    inputBandwidth = std::clamp(x, 0.0, 1.0);
    inputCoefficient = 1.0 - inputBandwidth;
}

namespace
{
double levelFromDb(double dB)
{
    return dB <= -90.0 ? 0.0 : std::pow(10.0, std::min(dB, 0.0) / 20.0);
}
} // namespace

void QMGigaReverb::setEarlyLevel(double dB)
{
    setLevel(dB, earlyLevel, earlyLevelSet);
}

void QMGigaReverb::setTailLevel(double dB)
{
    setLevel(dB, tailLevel, tailLevelSet);
}

// Only NaN is refused: minus infinity gives 0 and plus infinity gives 1. The level itself is
// compared too, because the member is public and may have been written directly since.
void QMGigaReverb::setLevel(double dB, double& level, LevelSet& set)
{
    if (std::isnan(dB))
        return;
    // The same decibels give the same level: the power is taken only for a new value.
    if (!(set.valid && bitsOf(dB) == bitsOf(set.dB) && bitsOf(level) == bitsOf(set.level)))
        set = {true, dB, levelFromDb(dB)};
    level = set.level;
}

// Switching on arms the clear that silent() starts at the quiet point. Switching off before that
// clear is finished starts it from the first buffer, and the fade holds its value meanwhile,
// because silent frames do not advance it.
void QMGigaReverb::setFlush(bool on)
{
    if (on == flushing)
        return;
    flushing = on;
    fade.setTarget(on ? 0.0f : 1.0f);
    if (on)
        cleared = false;
    else if (!cleared)
        beginClear();
}

void QMGigaReverb::flush()
{
    beginClear();
}

void QMGigaReverb::zeroStates()
{
    inputState = 0.0;
    damperStates.fill(0.0);
    lineOutputs.fill(0.0);
    tapOutputs.fill(0.0);
    mixed.fill(0.0);
}

void QMGigaReverb::zeroAll()
{
    zeroStates();
    for (auto& line : lines)
        line.zero();
    for (size_t i = 0; i < 4; ++i)
    {
        leftDiffusers[i].zero();
        rightDiffusers[i].zero();
    }
    earlyLine.zero();
    clearing = false;
    cleared = true;
    buffersZero = true;
}

void QMGigaReverb::beginClear()
{
    zeroStates();
    clearing = true;
    clearBuffer = 0;
    clearOffset = 0;
}

// One call can finish a short diffuser and go on into the next buffer, while 704000 values need
// 172 calls (704000 / 4096 = 171.9).
void QMGigaReverb::clearStep()
{
    // Buffers in a fixed order: the four lines, the eight diffusers, the early line.
    size_t budget = clearChunk;
    while (budget > 0)
    {
        std::vector<double>* buffer = nullptr;
        if (clearBuffer < 4)
            buffer = &lines[size_t(clearBuffer)].buffer;
        else if (clearBuffer < 8)
            buffer = &leftDiffusers[size_t(clearBuffer - 4)].buffer;
        else if (clearBuffer < 12)
            buffer = &rightDiffusers[size_t(clearBuffer - 8)].buffer;
        else if (clearBuffer == 12)
            buffer = &earlyLine.buffer;
        else
        {
            clearing = false;
            cleared = true;
            buffersZero = true;
            return;
        }
        const size_t n = std::min(budget, buffer->size() - std::min(clearOffset, buffer->size()));
        if (!buffersZero)
            std::fill_n(buffer->begin() + std::ptrdiff_t(clearOffset), n, 0.0);
        clearOffset += n;
        budget -= n;
        if (clearOffset >= buffer->size())
        {
            ++clearBuffer;
            clearOffset = 0;
        }
    }
}

// Has side effects, so call it once per sample. A running clear silences the output whatever the
// fade says; after it, sound returns only if flushing is off.
bool QMGigaReverb::silent()
{
    if (clearing)
    {
        clearStep();
        return true;
    }
    if (flushing && fade.current < quietFade)
    {
        if (!cleared)
        {
            beginClear();
            clearStep();
        }
        return true;
    }
    return false;
}

void QMGigaReverb::step(double x, double& left, double& right)
{
    buffersZero = false;
    // Adding and removing 0.1 in float precision rounds tiny inputs away: 1e-9 comes out as 0, so
    // a fading input ends instead of dwindling into subnormals.
    const double x1 = double((float(x) + 0.1f) - 0.1f);
    inputState = normalOrZero((1.0 - inputCoefficient) * x1 + inputCoefficient * inputState);
    const double z = leftDiffusers[0].process(inputState);

    if (!smootherRest.skip(tapGainSmoothers[0].spu()))
    {
        for (size_t i = 0; i < 4; ++i)
        {
            smootherRest.step(tapGainSmoothers[i]);
            smootherRest.step(tapPositionSmoothers[i]);
            smootherRest.step(lineGainSmoothers[i]);
            smootherRest.step(lines[i].lengthSmoother);
        }
        smootherRest.finishPass();
    }
    float tapGainValues[4], tapLengths[4], lineGainValues[4], lineLengthValues[4];
    for (size_t i = 0; i < 4; ++i)
    {
        tapGainValues[i] = tapGainSmoothers[i].current;
        tapLengths[i] = tapPositionSmoothers[i].current;
        lineGainValues[i] = lineGainSmoothers[i].current;
        lineLengthValues[i] = lines[i].lengthSmoother.current;
    }
    double taps[4];
    const QMGigaDelayLine* const early[4] = {&earlyLine, &earlyLine, &earlyLine, &earlyLine};
    QMGigaDelayLine::readFour(early, tapLengths, taps);
    for (size_t i = 0; i < 4; ++i)
        tapOutputs[i] = double(tapGainValues[i]) * taps[i];
    earlyLine.write(z);

    double reads[4];
    const QMGigaDelayLine* const network[4] = {&lines[0], &lines[1], &lines[2], &lines[3]};
    QMGigaDelayLine::readFour(network, lineLengthValues, reads);
    // Taken from the gliding gains, so the feed glides too. Once settled, the shortest line is the
    // loudest: room 50 at 7 s and 44.1 kHz gives 0.912 and a feed of 0.45.
    double loudest = 0.0;
    for (size_t j = 0; j < 4; ++j)
        loudest = std::max(loudest, std::fabs(double(lineGainValues[j])));
    const double feed = tailFeed(loudest);
    for (size_t j = 0; j < 4; ++j)
    {
        const double v = double(lineGainValues[j]) * reads[j];
        const double c = damperCoefficients[j];
        damperStates[j] = normalOrZero((1.0 - c) * v + c * damperStates[j]);
        lineOutputs[j] = damperStates[j];
    }

    const double d0 = lineOutputs[0], d1 = lineOutputs[1], d2 = lineOutputs[2], d3 = lineOutputs[3];
    // The rows are orthogonal and of unit length, so mixing neither adds nor removes energy and
    // the decay is left to the line gains and dampers. A lone d0 = 1 becomes 0.5, 0.5, -0.5, 0.5,
    // whose squares sum to 1.
    mixed[0] = 0.5 * (d0 + d1 - d2 - d3);
    mixed[1] = 0.5 * (d0 - d1 - d2 + d3);
    mixed[2] = 0.5 * (-d0 + d1 - d2 + d3);
    mixed[3] = 0.5 * (d0 + d1 + d2 + d3);
    const double written[4] = {feed * tapOutputs[0] + mixed[0], feed * tapOutputs[1] + mixed[1],
                               feed * tapOutputs[2] + mixed[2], feed * tapOutputs[3] + mixed[3]};
    QMGigaDelayLine* const writable[4] = {&lines[0], &lines[1], &lines[2], &lines[3]};
    QMGigaDelayLine::writeFour(writable, written);

    const double t = tailLevel, e = earlyLevel;
    // The early level also scales the direct input x1. With both levels at their initial 0 the sum
    // is 0.
    const double sum = (t * d0 + e * tapOutputs[0]) - (t * d1 + e * tapOutputs[1]) +
                       (t * d2 + e * tapOutputs[2]) - (t * d3 + e * tapOutputs[3]) + e * x1;

    left = sum;
    right = sum;
    // Index 0 already served the input. The two sides start equal and part only through their ring
    // sizes, such as 160 against 151 times the scale.
    for (size_t i = 1; i < 4; ++i)
    {
        left = leftDiffusers[i].process(left);
        right = rightDiffusers[i].process(right);
    }
}

void QMGigaReverb::processStereo(float& left, float& right)
{
    if (silent())
    {
        left = right = 0.0f;
        return;
    }
    // The fade scales the output alone; the network behind it keeps running at full level until
    // the quiet point.
    const double g = fade.getNextValue();
    double l = 0.0, r = 0.0;
    step((double(left) + double(right)) * 0.5, l, r);
    left = toOutput(g * l);
    right = toOutput(g * r);
}

// Advances the same network and fade as the stereo form, so use only one of them for a given
// sample.
float QMGigaReverb::processMono(float x)
{
    if (silent())
        return 0.0f;
    double l = 0.0, r = 0.0;
    step(double(x), l, r);
    return toOutput((l + r) * 0.5 * double(fade.getNextValue()));
}
