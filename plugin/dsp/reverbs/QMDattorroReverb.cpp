/*
 * Turns a stereo input into a plate reverb: the mono sum is low-passed, smeared by four all-passes
 * and fed to a tank of two halves, each feeding the other through its last delay. The output is
 * summed from fourteen taps inside the tank. tick computes one frame while also gliding the
 * parameters; processStereoSpan uses it until everything has settled, then hands the remaining
 * frames to runResting. Both paths work on the same lines and filters, so a change to the signal
 * flow has to be made in both.
 */
#include "dsp/reverbs/QMDattorroReverb.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace
{
constexpr float plateRate = 44100.0f;
constexpr float lineCapacity = 3.0f;
constexpr float outputGain = 0.9f;
// The right half's modulation runs 1% faster, so the two halves drift against each other instead
// of swinging together.
constexpr float rightRateRatio = 1.01f;

// Lengths are sample counts at 44.1 kHz, kept as time so that they hold at other rates: 4453
// samples become about 0.101 s.
constexpr float seconds(int samples)
{
    return float(samples) / plateRate;
}

// The plate's output taps, in samples at 44.1 kHz: left channel then right, each summed with the signs
// + + - + - - -.
constexpr int tapSamples[QMDattorroReverb::outputTaps] = {266, 2974, 1913, 1996, 1990, 187, 1066,
                                                          353, 3627, 1228, 2673, 2111, 335, 121};

// y = (1 - |k|) x + k y with k written every sample.
float lowPass(gam::OnePole<float, float>& filter, float k, float x)
{
    filter.pole(k);
    const float y = filter(x);
    // y is also what the filter feeds back, so a tiny value is cleared inside the filter as well
    // as in the result; otherwise a silent tail would go on shrinking into denormals.
    if (std::fabs(y) < filtermath::stateFloor)
        filter.zero();
    return filtermath::flush(y);
}

float allPass(QMLinearDelay& line, float g, float x)
{
    return line.combStep(x, g, -g);
}

// The tank's modulated all-passes use the opposite sign.
float modulatedAllPass(QMModulatingDelay& line, float g, float x)
{
    return line.modulatedCombStep(x, -g, g);
}

// Writes zeros over every sample a read of the line can reach: its delay (the
// larger of the smoother's value and target), the modulation swing and the
// interpolation neighbours.
void emptyReach(QMLinearDelay& line, float extraSamples)
{
    const double rate = line.spu();
    // While a delay glides, reads can still reach back to the longer of its two ends.
    const double longest =
        std::max({double(line.delaySmoother.current), double(line.delaySmoother.target), 0.0});
    const double reach = longest * rate + double(extraSamples) + 4.0;
    // A 4453-sample line at 48 kHz needs 4851 zeros, far fewer than its 3 s capacity. The cast
    // happens only after the comparison, so a huge reach, or one that is not a number, falls back
    // to the whole buffer. Samples older than n stay in the buffer. The output taps are covered
    // too, as each lies nearer than its line's constructed delay, for example 3627 of 4453.
    const int n = reach < double(line.getSize()) ? int(std::ceil(reach)) : line.getSize();
    for (int i = 0; i < n; ++i)
        line.write(0.0f);
}
} // namespace

QMDattorroReverb::QMDattorroReverb()
    : leftTankDelay1(seconds(4453), lineCapacity), leftTankDelay2(seconds(3720), lineCapacity),
      rightTankDelay1(seconds(4217), lineCapacity), rightTankDelay2(seconds(3163), lineCapacity),
      inputDiffuser1(seconds(142), lineCapacity), inputDiffuser2(seconds(107), lineCapacity),
      inputDiffuser3(seconds(379), lineCapacity), inputDiffuser4(seconds(277), lineCapacity),
      leftTankAllPass(seconds(1800), lineCapacity), rightTankAllPass(seconds(2656), lineCapacity),
      leftModulatedAllPass(seconds(672), lineCapacity), rightModulatedAllPass(seconds(908), lineCapacity)
{
    // These settings last only until the first frame, when tick or runResting writes the smoothed
    // rate and depth over them.
    leftModulatedAllPass.update(0.92f, 12.0f);
    rightModulatedAllPass.update(1.01f, 12.0f);
}

void QMDattorroReverb::reset()
{
    // Wherever a smoother is touched the rest state is woken as well: tick leaves the smoothers
    // unstepped while skip reports rest, so a new target could otherwise go unnoticed.
    smootherRest.wake();
    for (QMLinearDelay* line :
         {&leftTankDelay1, &leftTankDelay2, &rightTankDelay1, &rightTankDelay2, &inputDiffuser1,
          &inputDiffuser2, &inputDiffuser3, &inputDiffuser4, &leftTankAllPass, &rightTankAllPass,
          static_cast<QMLinearDelay*>(&leftModulatedAllPass),
          static_cast<QMLinearDelay*>(&rightModulatedAllPass)})
        line->reset();
    for (QMInterpolator* s :
         {&inputDiffusion1, &inputDiffusion2, &decayDiffusion1, &decayDiffusion2, &bandwidth, &decay,
          &leftDamping, &rightDamping, &modulationRate, &modulationDepth})
        s->reset();
}

void QMDattorroReverb::clear()
{
    // A swing the depth can still glide to within a sample or two of the clear.
    const float swing =
        std::max(std::fabs(modulationDepth.current), std::fabs(modulationDepth.target)) + 16.0f;
    for (QMLinearDelay* line :
         {&leftTankDelay1, &leftTankDelay2, &rightTankDelay1, &rightTankDelay2, &inputDiffuser1,
          &inputDiffuser2, &inputDiffuser3, &inputDiffuser4, &leftTankAllPass, &rightTankAllPass})
        emptyReach(*line, 0.0f);
    // Only the two modulated lines are read beyond their delay by the LFO. A depth of 12 samples
    // gives a swing of 28.
    emptyReach(leftModulatedAllPass, swing);
    emptyReach(rightModulatedAllPass, swing);
    // The filters hold signal of their own, which would otherwise leak into the emptied tank.
    bandwidthFilter.zero();
    leftDampingFilter.zero();
    rightDampingFilter.zero();
}

void QMDattorroReverb::setDomain(gam::Domain& d)
{
    smootherRest.wake();
    bandwidthFilter.domain(d);
    leftDampingFilter.domain(d);
    rightDampingFilter.domain(d);
    for (QMLinearDelay* line :
         {&leftTankDelay1, &leftTankDelay2, &rightTankDelay1, &rightTankDelay2, &inputDiffuser1,
          &inputDiffuser2, &inputDiffuser3, &inputDiffuser4, &leftTankAllPass, &rightTankAllPass,
          static_cast<QMLinearDelay*>(&leftModulatedAllPass),
          static_cast<QMLinearDelay*>(&rightModulatedAllPass)})
        line->setDomain(d);
    for (QMInterpolator* s :
         {&inputDiffusion1, &inputDiffusion2, &decayDiffusion1, &decayDiffusion2, &bandwidth, &decay,
          &leftDamping, &rightDamping, &modulationRate, &modulationDepth})
        s->setDomain(d);
}

void QMDattorroReverb::setInputBandwidth(float x)
{
    smootherRest.wake();
    // The smoother holds the pole of the input low-pass, the inverse of bandwidth: x = 1 gives
    // pole 0, which lets the input through unfiltered.
    bandwidth.setTarget(1.0f - x);
}

void QMDattorroReverb::setDamping(float x)
{
    smootherRest.wake();
    leftDamping.setTarget(x);
    rightDamping.setTarget(x);
}

void QMDattorroReverb::setDecay(float x)
{
    smootherRest.wake();
    // The factor is applied twice in each half, once on entry and once before the half's second
    // all-pass, so a full lap of the tank scales the signal by its fourth power: 0.5 leaves
    // 0.0625, before damping.
    decay.setTarget(x);
}

void QMDattorroReverb::setDiffusion(float input1, float input2, float decay1, float decay2)
{
    smootherRest.wake();
    // input1 serves the first two input all-passes and input2 the last two; decay1 serves the
    // modulated all-passes and decay2 the plain ones in the tank.
    inputDiffusion1.setTarget(input1);
    inputDiffusion2.setTarget(input2);
    decayDiffusion1.setTarget(decay1);
    decayDiffusion2.setTarget(decay2);
}

void QMDattorroReverb::setModulation(float rateHz, float depthSamples)
{
    smootherRest.wake();
    modulationRate.setTarget(rateHz);
    modulationDepth.setTarget(depthSamples);
}

StereoFrame QMDattorroReverb::tick(StereoFrame in, float gain)
{
    // One pass steps all ten smoothers before finishPass closes it. atRest asks the same skip
    // question, so the two agree on when the parameters have settled.
    if (!smootherRest.skip(decay.spu()))
    {
        for (QMInterpolator* c :
             {&decay, &inputDiffusion1, &inputDiffusion2, &decayDiffusion1, &decayDiffusion2, &bandwidth,
              &leftDamping, &rightDamping, &modulationRate, &modulationDepth})
            smootherRest.step(*c);
        smootherRest.finishPass();
    }
    const float a = decay.current;
    const float g1 = inputDiffusion1.current;
    const float g2 = inputDiffusion2.current;
    const float g3 = decayDiffusion1.current;
    const float g4 = decayDiffusion2.current;
    const float b = bandwidth.current;
    const float cL = leftDamping.current;
    const float cR = rightDamping.current;
    const float r = modulationRate.current;
    const float m = modulationDepth.current;
    leftModulatedAllPass.update(r, m);
    rightModulatedAllPass.update(rightRateRatio * r, m);

    // The tank is fed in mono: equal channels keep their level, opposite ones cancel. The stereo
    // image comes from the output taps and the differences between the halves.
    float s = lowPass(bandwidthFilter, b, (in.left + in.right) * 0.5f);
    s = allPass(inputDiffuser1, g1, s);
    s = allPass(inputDiffuser2, g1, s);
    s = allPass(inputDiffuser3, g2, s);
    s = allPass(inputDiffuser4, g2, s);

    // Each half's input comes from the other half's last delay, read before this sample's writes.
    const float leftIn = s + a * rightTankDelay2.readCurrent();
    const float rightIn = s + a * leftTankDelay2.readCurrent();

    const float yL = modulatedAllPass(leftModulatedAllPass, g3, leftIn);
    const float uL = leftTankDelay1.process(filtermath::flush(yL));
    const float lL = lowPass(leftDampingFilter, cL, uL);
    // The second delay is only written here; the other half reads it at the start of the next
    // frame. Reading both before either is written keeps the halves symmetrical, whichever is
    // computed first.
    leftTankDelay2.write(filtermath::flush(allPass(leftTankAllPass, g4, a * lL)));

    const float yR = modulatedAllPass(rightModulatedAllPass, g3, rightIn);
    const float uR = rightTankDelay1.process(filtermath::flush(yR));
    const float lR = lowPass(rightDampingFilter, cR, uR);
    rightTankDelay2.write(filtermath::flush(allPass(rightTankAllPass, g4, a * lR)));

    // Taps are read after all the tank writes, so they count back from this frame's sample.
    refreshTapPoints();
    // Entry i belongs to tapSamples[i]. The same order is repeated in refreshTapPoints and
    // runResting, and the three tables must change together. Each channel takes four taps from the
    // opposite half and three from its own.
    const QMLinearDelay* const lines[outputTaps] = {
        &rightTankDelay1, &rightTankDelay1, &rightTankAllPass, &rightTankDelay2, &leftTankDelay1,
        &leftTankAllPass, &leftTankDelay2,  &leftTankDelay1,   &leftTankDelay1,  &leftTankAllPass,
        &leftTankDelay2,  &rightTankDelay1, &rightTankAllPass, &rightTankDelay2};
    const auto tap = [&](int i)
    {
        return lines[i]->readAt(tapPoints[i]);
    };
    const float left = tap(0) + tap(1) - tap(2) + tap(3) - tap(4) - tap(5) - tap(6);
    const float right = tap(7) + tap(8) - tap(9) + tap(10) - tap(11) - tap(12) - tap(13);
    return {filtermath::flush(gain * left), filtermath::flush(gain * right)};
}

void QMDattorroReverb::refreshTapPoints()
{
    // Where each tap reads depends only on the rate and the lines' sizes.
    const double rate = leftTankDelay1.spu();
    // Comparing bits lets even a NaN rate match itself, so it does not force a recomputation each
    // frame. One line stands for all twelve, since they share the capacity and are given the same
    // domain.
    if (std::bit_cast<std::uint64_t>(rate) == std::bit_cast<std::uint64_t>(tapRate) &&
        leftTankDelay1.getSize() == tapLineSize)
        return;
    const QMLinearDelay* const lines[outputTaps] = {
        &rightTankDelay1, &rightTankDelay1, &rightTankAllPass, &rightTankDelay2, &leftTankDelay1,
        &leftTankAllPass, &leftTankDelay2,  &leftTankDelay1,   &leftTankDelay1,  &leftTankAllPass,
        &leftTankDelay2,  &rightTankDelay1, &rightTankAllPass, &rightTankDelay2};
    for (int i = 0; i < outputTaps; ++i)
        tapPoints[i] = lines[i]->pointAt(double(seconds(tapSamples[i])) * lines[i]->spu());
    tapRate = rate;
    tapLineSize = leftTankDelay1.getSize();
}

bool QMDattorroReverb::atRest()
{
    // runResting computes its coefficients and read points once per run, so nothing may still be
    // gliding when it starts, neither the parameters nor a line's delay.
    if (!smootherRest.skip(decay.spu()))
        return false;
    for (const QMLinearDelay* line : std::initializer_list<const QMLinearDelay*>{
             &leftTankDelay1, &leftTankDelay2, &rightTankDelay1, &rightTankDelay2, &inputDiffuser1,
             &inputDiffuser2, &inputDiffuser3, &inputDiffuser4, &leftTankAllPass, &rightTankAllPass,
             &leftModulatedAllPass, &rightModulatedAllPass})
    {
        const auto& d = line->delaySmoother;
        // The second test catches a target that has been set but that the ramp has not taken up
        // yet.
        if (!d.rampFinished || d.target != d.rampTarget)
            return false;
    }
    return true;
}

void QMDattorroReverb::processStereoSpan(float* left, float* right, int n)
{
    int i = 0;
    // Rest is checked before each frame, so a glide that ends midway through the span switches
    // over there. With 100 frames and 3 still gliding, 3 go through tick and 97 through
    // runResting, in blocks of at most tapRunLimit.
    for (; i < n && !atRest(); ++i)
        processStereo(left[i], right[i]);
    for (; i < n; i += tapRunLimit)
        runResting(left + i, right + i, std::min(tapRunLimit, n - i));
}

// tick's frames at rest: a resting pass and a settled delay step change nothing, so they are left out,
// the LFO rates and pole coefficients are written once, and every unmodulated read is at a fixed point.
void QMDattorroReverb::runResting(float* leftOut, float* rightOut, int n)
{
    const float a = decay.current;
    const float g1 = inputDiffusion1.current;
    const float g2 = inputDiffusion2.current;
    const float g3 = decayDiffusion1.current;
    const float g4 = decayDiffusion2.current;
    const float r = modulationRate.current;
    const float m = modulationDepth.current;
    leftModulatedAllPass.update(r, m);
    rightModulatedAllPass.update(rightRateRatio * r, m);
    bandwidthFilter.pole(bandwidth.current);
    leftDampingFilter.pole(leftDamping.current);
    rightDampingFilter.pole(rightDamping.current);
    refreshTapPoints();

    const auto fixedPoint = [](const QMLinearDelay& line)
    {
        return line.pointAt(double(line.delaySmoother.current) * line.spu());
    };
    const auto diffuser1 = fixedPoint(inputDiffuser1), diffuser2 = fixedPoint(inputDiffuser2),
               diffuser3 = fixedPoint(inputDiffuser3), diffuser4 = fixedPoint(inputDiffuser4),
               leftDelay1 = fixedPoint(leftTankDelay1), rightDelay1 = fixedPoint(rightTankDelay1),
               leftDelay2 = fixedPoint(leftTankDelay2), rightDelay2 = fixedPoint(rightTankDelay2),
               leftAllPass = fixedPoint(leftTankAllPass), rightAllPass = fixedPoint(rightTankAllPass);
    // The modulated lines have no fixed point: only the base delay is constant, and the LFO is
    // added for each frame.
    const double leftModulatedDelay = double(leftModulatedAllPass.delaySmoother.current);
    const double rightModulatedDelay = double(rightModulatedAllPass.delaySmoother.current);

    // readAt for a point of pointAt, whose whole lies within one ring either way of 0: one wrap each.
    const auto readRing = [](const QMLinearDelay& line, QMLinearDelay::ReadPoint p)
    {
        const int size = line.getSize();
        // The newest sample sits just before the write index. With size 8, write index 2 and whole
        // 3 this gives -2, which wraps to 6, and the older neighbour is 5.
        long long i0 = (long long)line.getWriteIndex() - 1 - p.whole;
        if (i0 < 0)
            i0 += size;
        else if (i0 >= size)
            i0 -= size;
        const long long i1 = i0 == 0 ? size - 1 : i0 - 1;
        const float* buffer = line.data();
        return (1.0f - p.fraction) * buffer[i0] + p.fraction * buffer[i1];
    };
    // combStep at a fixed point.
    const auto comb = [&](QMLinearDelay& line, QMLinearDelay::ReadPoint p, float input, float feedForward,
                          float feedbackGain)
    {
        // The read comes before the write, so the loop is exactly the delay long. With gains 0.75
        // and -0.75 an impulse of 1 gives 0.75 at once, then 1 - 0.5625 = 0.4375 one delay later.
        const float o = readRing(line, p);
        const float v = filtermath::flush(input + feedbackGain * o);
        line.write(v);
        return o + feedForward * v;
    };
    const auto modulatedComb =
        [&](QMModulatingDelay& line, double d, float input, float feedForward, float feedbackGain)
    {
        const double rate = line.spu();
        const float lfo = line.lfo();
        // The delay is in seconds and the depth in samples, so the depth is divided by the rate
        // first: 0.02 s at 48 kHz with depth 12 and an LFO value of 0.5 reads 966 samples back.
        const float o = readRing(line, line.pointAt((d + double(lfo) * double(line.depth) / rate) * rate));
        const float v = filtermath::flush(input + feedbackGain * o);
        line.write(v);
        return o + feedForward * v;
    };
    const auto damp = [](gam::OnePole<float, float>& filter, float x)
    {
        const float y = filter(x);
        if (std::fabs(y) < filtermath::stateFloor)
            filter.zero();
        return filtermath::flush(y);
    };
    const auto delayed = [&](QMLinearDelay& line, QMLinearDelay::ReadPoint p, float x)
    {
        // Unlike the combs, this writes first, so the read point counts back from the sample just
        // stored.
        line.write(x);
        return readRing(line, p);
    };

    // Each tap line is written once per frame. Where no write of the run reaches a tap's two samples
    // before the run ends, the taps are read after the run, a tap at a time.
    const QMLinearDelay* const tapLines[outputTaps] = {
        &rightTankDelay1, &rightTankDelay1, &rightTankAllPass, &rightTankDelay2, &leftTankDelay1,
        &leftTankAllPass, &leftTankDelay2,  &leftTankDelay1,   &leftTankDelay1,  &leftTankAllPass,
        &leftTankDelay2,  &rightTankDelay1, &rightTankAllPass, &rightTankDelay2};
    long long tapStarts[outputTaps];
    bool tapsAfter = n <= tapRunLimit;
    for (int t = 0; t < outputTaps; ++t)
    {
        // Noted before the run because each write moves the index, and tapRun needs the position
        // of frame 0.
        tapStarts[t] = tapLines[t]->getWriteIndex();
        // The older sample of frame 0 must survive until the run is over. With size 1000 and whole
        // 900, 64 frames pass (965) but 99 do not (1000), and the taps are then read frame by
        // frame. A negative whole would point at samples not yet written.
        tapsAfter =
            tapsAfter && tapPoints[t].whole >= 0 && tapPoints[t].whole + n + 1 < tapLines[t]->getSize();
    }

    for (int i = 0; i < n; ++i)
    {
        // leftOut and rightOut carry the input in and the result out, so a frame's input has to be
        // consumed before its output is stored.
        float s = damp(bandwidthFilter, (leftOut[i] + rightOut[i]) * 0.5f);
        s = comb(inputDiffuser1, diffuser1, s, g1, -g1);
        s = comb(inputDiffuser2, diffuser2, s, g1, -g1);
        s = comb(inputDiffuser3, diffuser3, s, g2, -g2);
        s = comb(inputDiffuser4, diffuser4, s, g2, -g2);

        const float leftIn = s + a * readRing(rightTankDelay2, rightDelay2);
        const float rightIn = s + a * readRing(leftTankDelay2, leftDelay2);

        const float yL = modulatedComb(leftModulatedAllPass, leftModulatedDelay, leftIn, -g3, g3);
        const float uL = delayed(leftTankDelay1, leftDelay1, filtermath::flush(yL));
        const float lL = damp(leftDampingFilter, uL);
        leftTankDelay2.write(filtermath::flush(comb(leftTankAllPass, leftAllPass, a * lL, g4, -g4)));

        const float yR = modulatedComb(rightModulatedAllPass, rightModulatedDelay, rightIn, -g3, g3);
        const float uR = delayed(rightTankDelay1, rightDelay1, filtermath::flush(yR));
        const float lR = damp(rightDampingFilter, uR);
        rightTankDelay2.write(filtermath::flush(comb(rightTankAllPass, rightAllPass, a * lR, g4, -g4)));

        if (tapsAfter)
            continue;
        // The terms are added in tick's order because float sums round differently in another
        // order.
        const float left = readRing(rightTankDelay1, tapPoints[0]) + readRing(rightTankDelay1, tapPoints[1]) -
                           readRing(rightTankAllPass, tapPoints[2]) +
                           readRing(rightTankDelay2, tapPoints[3]) - readRing(leftTankDelay1, tapPoints[4]) -
                           readRing(leftTankAllPass, tapPoints[5]) - readRing(leftTankDelay2, tapPoints[6]);
        const float right =
            readRing(leftTankDelay1, tapPoints[7]) + readRing(leftTankDelay1, tapPoints[8]) -
            readRing(leftTankAllPass, tapPoints[9]) + readRing(leftTankDelay2, tapPoints[10]) -
            readRing(rightTankDelay1, tapPoints[11]) - readRing(rightTankAllPass, tapPoints[12]) -
            readRing(rightTankDelay2, tapPoints[13]);
        leftOut[i] = filtermath::flush(outputGain * left);
        rightOut[i] = filtermath::flush(outputGain * right);
    }
    if (!tapsAfter)
        return;

    // The taps of every frame, one tap at a time over the run, summed in tick's order: frame i read tap t
    // with its line's newest sample at the line's write position before the run plus i.
    const auto tapRun = [&](int t, float* v)
    {
        const QMLinearDelay& line = *tapLines[t];
        const QMLinearDelay::ReadPoint p = tapPoints[t];
        const int size = line.getSize();
        // With size 1000, start 10 and whole 50, frame 0 reads index 960 and frame 40 wraps round
        // to 0.
        long long first = tapStarts[t] - p.whole;
        if (first < 0)
            first += size;
        const float* buffer = line.data();
        const float newer = 1.0f - p.fraction;
        const float older = p.fraction;
        // The run is contiguous when the older neighbour of frame 0 is at index 0 or later and the
        // last frame ends inside the buffer; then no index needs wrapping.
        if (first >= 1 && first + n <= size)
            for (int i = 0; i < n; ++i)
                v[i] = newer * buffer[first + i] + older * buffer[first + i - 1];
        else
            for (int i = 0; i < n; ++i)
            {
                long long i0 = first + i;
                if (i0 >= size)
                    i0 -= size;
                const long long i1 = i0 == 0 ? size - 1 : i0 - 1;
                v[i] = newer * buffer[i0] + older * buffer[i1];
            }
    };
    // n fits these buffers because tapsAfter is true only for runs of at most tapRunLimit.
    float sum[tapRunLimit];
    float v[tapRunLimit];
    // Each channel's seven taps, signed + + - + - - -.
    const auto sumTaps = [&](int firstTap, float* out)
    {
        constexpr bool adds[outputTaps / 2] = {true, true, false, true, false, false, false};
        // The first tap starts the sum directly, so the sign table is consulted from the second
        // one on.
        tapRun(firstTap, sum);
        for (int t = 1; t < outputTaps / 2; ++t)
        {
            tapRun(firstTap + t, v);
            if (adds[t])
                for (int i = 0; i < n; ++i)
                    sum[i] = sum[i] + v[i];
            else
                for (int i = 0; i < n; ++i)
                    sum[i] = sum[i] - v[i];
        }
        for (int i = 0; i < n; ++i)
            out[i] = filtermath::flush(outputGain * sum[i]);
    };
    // The outputs can be overwritten now, since the loop above has already consumed the whole
    // run's input.
    sumTaps(0, leftOut);
    sumTaps(outputTaps / 2, rightOut);
}

void QMDattorroReverb::processStereo(float& left, float& right)
{
    const StereoFrame out = tick({left, right}, outputGain);
    left = out.left;
    right = out.right;
}

float QMDattorroReverb::processMono(float x)
{
    // The same x on both sides averages back to x at the tank's input; the two outputs are then
    // averaged to one.
    const StereoFrame out = tick({x, x}, outputGain);
    return (out.left + out.right) * 0.5f;
}
