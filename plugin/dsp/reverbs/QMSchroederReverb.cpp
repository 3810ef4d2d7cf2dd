/*
 * Sends each channel through all-passes in series and then through parallel combs, whose sum is
 * crossfaded with the dry input. A mode is a table row: takeMode() copies it, and retune() turns
 * its lengths into delay times and loop gains. Lengths count samples at the mode's own reference
 * rate and are applied as seconds, so the timing survives a change of sample rate. clear() marks
 * the delay lines as stale, and the step functions empty them a chunk at a time while sound runs.
 */
#include "dsp/reverbs/QMSchroederReverb.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

namespace
{
struct ModeTuning
{
    int combs[QMSchroederReverb::maxCombs];
    int combCount;
    int allPasses[QMSchroederReverb::maxAllPasses];
    int allPassCount;
    float referenceRate;
    float gain;
};

// Comb 1116 of mode 0 lasts 1116 / 44100 = 25.3 ms, and comb 1307 of mode 2 lasts 1307 / 25000 =
// 52.3 ms.
constexpr ModeTuning modes[QMSchroederReverb::numModes] = {
    {{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}, 8, {556, 441, 341, 225}, 4, 44100.0f, 0.5f},
    {{3229, 3281, 4833}, 3, {4487, 4097}, 2, 44100.0f, 1.0f},
    {{1307, 1637, 1811, 1931}, 4, {1051, 337, 113}, 3, 25000.0f, 1.0f},
    {{901, 778, 1011, 1123}, 4, {125, 42, 12}, 3, 25000.0f, 0.8f},
    {{3387, 3255, 3121}, 3, {583, 491}, 2, 44100.0f, 1.0f},
    {{1323, 1807, 1945, 2045}, 4, {1559, 797, 297}, 3, 44100.0f, 0.9f},
    {{3013, 3799, 3479, 1799}, 4, {335, 689, 907}, 3, 44100.0f, 1.0f},
    {{1289, 2951, 2013}, 3, {499, 851}, 2, 44100.0f, 1.0f},
    {{1305, 1503, 1581, 1837}, 4, {709, 535, 237}, 3, 44100.0f, 1.0f},
    {{3431, 4403, 5813}, 3, {1645, 1299}, 2, 44100.0f, 1.0f},
};

constexpr float allPassGain = 0.71f;
constexpr std::uint32_t clearChunk = 256; // stale samples zeroed per line and sample

// The longest time any mode gives object i (right side, with the spread), plus a margin.
template <class Lengths> double longestSeconds(Lengths lengths, int i, int spread)
{
    // Length 0 marks an object the mode does not use. Comb 7 exists in mode 0 only, so it gets
    // (1617 + spread) / 44100 s plus the margin.
    double longest = 0.0;
    for (const ModeTuning& m : modes)
        longest =
            std::max(longest, lengths(m, i) > 0 ? double(lengths(m, i) + spread) / m.referenceRate : 0.0);
    return longest + 0.001;
}
} // namespace

QMSchroederReverb::QMSchroederReverb()
{
    // Lines are sized for the longest mode up front, so a later mode change only moves delays
    // within that room.
    for (int i = 0; i < maxCombs; ++i)
    {
        const double s = longestSeconds(
            [](const ModeTuning& m, int k) { return k < m.combCount ? m.combs[k] : 0; }, i, stereoSpread);
        leftCombs[size_t(i)].maxDelay(s);
        rightCombs[size_t(i)].maxDelay(s);
    }
    for (int i = 0; i < maxAllPasses; ++i)
    {
        const double s =
            longestSeconds([](const ModeTuning& m, int k) { return k < m.allPassCount ? m.allPasses[k] : 0; },
                           i, stereoSpread);
        leftAllPasses[size_t(i)].maxDelay(s);
        rightAllPasses[size_t(i)].maxDelay(s);
    }
    takeMode(0);
    retune();
}

void QMSchroederReverb::takeMode(int m)
{
    const ModeTuning& t = modes[m];
    mode = m;
    referenceRate = t.referenceRate;
    modeGain = t.gain;
    combCount = t.combCount;
    std::copy_n(t.combs, maxCombs, combTuning.begin());
    allPassCount = t.allPassCount;
    std::copy_n(t.allPasses, maxAllPasses, allPassTuning.begin());
}

// The decay comes last, because the gain for a given decay time depends on the comb's length.
void QMSchroederReverb::retune()
{
    setCombTunings(std::span<const int>(combTuning.data(), size_t(combCount)));
    setAllPassTunings(std::span<const int>(allPassTuning.data(), size_t(allPassCount)));
    updateDecay();
}

void QMSchroederReverb::setCombTunings(std::span<const int> lengths)
{
    combCount = int(std::min(lengths.size(), size_t(maxCombs)));
    for (int i = 0; i < combCount; ++i)
    {
        const int n = lengths[size_t(i)];
        combTuning[size_t(i)] = n;
        leftCombs[size_t(i)].delay(double(n) / double(referenceRate));
        rightCombs[size_t(i)].delay(double(n + stereoSpread) / double(referenceRate));
    }
}

void QMSchroederReverb::setAllPassTunings(std::span<const int> lengths)
{
    allPassCount = int(std::min(lengths.size(), size_t(maxAllPasses)));
    for (int i = 0; i < allPassCount; ++i)
    {
        const int n = lengths[size_t(i)];
        allPassTuning[size_t(i)] = n;
        for (auto* ap : {&leftAllPasses[size_t(i)], &rightAllPasses[size_t(i)]})
        {
            ap->delay(double(n + (ap == &rightAllPasses[size_t(i)] ? stereoSpread : 0)) /
                      double(referenceRate));
            // Equal gains of opposite sign are what make this comb an all-pass.
            ap->ffd(-allPassGain);
            ap->fbk(allPassGain);
        }
    }
}

namespace
{
// The loop gain for a 60 dB fall over the comb's decay time, less its damping.
void applyLoopGain(gam::Echo<float>& comb, float damping)
{
    // Setting the time again restores the undamped gain, or repeated calls would apply the damping
    // factor over and over. A 25.3 ms comb with a 1 s decay gets 0.001^0.0253 = 0.84, and damping
    // 0.5 or -0.5 halves that to 0.42.
    comb.decay(comb.decay());
    comb.fbk(comb.fbk() * (1.0f - std::fabs(damping)));
}
} // namespace

void QMSchroederReverb::updateDecay()
{
    for (int i = 0; i < combCount; ++i)
        for (auto* comb : {&leftCombs[size_t(i)], &rightCombs[size_t(i)]})
        {
            comb->decay(decayTime);
            applyLoopGain(*comb, comb->damping());
        }
}

void QMSchroederReverb::setDecayTime(float seconds)
{
    decayTime = seconds;
    updateDecay();
}

void QMSchroederReverb::setDamping(float x)
{
    for (int i = 0; i < combCount; ++i)
        for (auto* comb : {&leftCombs[size_t(i)], &rightCombs[size_t(i)]})
        {
            applyLoopGain(*comb, x);
            comb->damping(x);
        }
}

// A new mode is not queued: while the fade to dry runs, this returns with the old mode in place,
// and the caller has to ask again. The first call that finds the fade finished takes the row, and
// clear() then retunes the lines.
void QMSchroederReverb::setMode(int m)
{
    if (m < 0 || m >= numModes)
        return;
    if (m == mode)
    {
        // Back to the present mode before the fade finished: fade the reverb back in.
        modeFader.switchTo(0.0f);
        return;
    }
    modeFader.switchTo(1.0f);
    if (modeFader.isRamping())
        return;
    takeMode(m);
    modeFader.switchTo(0.0f);
    clear();
}

void QMSchroederReverb::onDomainChange(double)
{
    for (size_t i = 0; i < size_t(maxCombs); ++i)
    {
        leftCombs[i].zero();
        rightCombs[i].zero();
        leftCombClear[i].finish();
        rightCombClear[i].finish();
    }
    for (size_t i = 0; i < size_t(maxAllPasses); ++i)
    {
        leftAllPasses[i].zero();
        rightAllPasses[i].zero();
        leftAllPassClear[i].finish();
        rightAllPassClear[i].finish();
    }
    retune();
}

// The loop filters are zeroed at once. Lines the present mode leaves idle are marked too, and
// their clear waits until a mode steps them.
void QMSchroederReverb::clear()
{
    for (size_t i = 0; i < size_t(maxCombs); ++i)
    {
        leftCombs[i].loop().zero();
        rightCombs[i].loop().zero();
        leftCombClear[i].start();
        rightCombClear[i].start();
    }
    for (size_t i = 0; i < size_t(maxAllPasses); ++i)
    {
        leftAllPassClear[i].start();
        rightAllPassClear[i].start();
    }
    retune();
}

void QMSchroederReverb::reset()
{
    modeFader.reset();
}

void QMSchroederReverb::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    modeFader.setDomain(d);
    for (size_t i = 0; i < size_t(maxCombs); ++i)
    {
        leftCombs[i].domain(d);
        rightCombs[i].domain(d);
    }
    for (size_t i = 0; i < size_t(maxAllPasses); ++i)
    {
        leftAllPasses[i].domain(d);
        rightAllPasses[i].domain(d);
    }
    // Not on the audio thread: empty everything at once.
    onDomainChange(1.0);
}

// Returns the delayed value alone, so a comb is heard only after its delay has passed. At 256 per
// call, 3431 stale samples are gone after 14 calls.
float QMSchroederReverb::combStep(gam::Echo<float>& comb, gam::RingClear& pending, float x)
{
    pending.step(comb, clearChunk);
    const float d = comb.read();
    float s = comb.loop()(d * comb.fbk());
    // Below the floor the filter's state is cleared along with the value, so a fading loop ends
    // instead of shrinking towards subnormal numbers.
    if (std::fabs(s) < filtermath::stateFloor)
    {
        comb.loop().zero();
        s = 0.0f;
    }
    comb.write(filtermath::flush(s + x));
    pending.wrote();
    return d;
}

// An impulse of 1 on an empty line gives w = 1 and leaves at once as -0.71; when it returns as d,
// the output is 1 - 0.71 * 0.71 = 0.496.
float QMSchroederReverb::allPassStep(gam::Comb<float>& allPass, gam::RingClear& pending, float x)
{
    pending.step(allPass, clearChunk);
    const float d = allPass.read();
    const float w = filtermath::flush(x + allPass.fbk() * d);
    allPass.write(w);
    pending.wrote();
    return allPass.ffd() * w + d;
}

void QMSchroederReverb::processStereo(float& left, float& right)
{
    const float g = inputGain * modeGain;
    float l = g * left;
    float r = g * right;
    for (size_t i = 0; i < size_t(allPassCount); ++i)
    {
        l = allPassStep(leftAllPasses[i], leftAllPassClear[i], l);
        r = allPassStep(rightAllPasses[i], rightAllPassClear[i], r);
    }
    float sumL = 0.0f, sumR = 0.0f;
    for (size_t i = 0; i < size_t(combCount); ++i)
    {
        sumL += combStep(leftCombs[i], leftCombClear[i], l);
        sumR += combStep(rightCombs[i], rightCombClear[i], r);
    }
    // The arguments still hold the input here, which the fader takes as its dry side without the
    // input gain.
    const StereoFrame out = modeFader.mixStereo({sumL, sumR}, {left, right});
    left = out.left;
    right = out.right;
}

// Runs the left lines only, so the right ones neither advance nor work off a pending clear.
float QMSchroederReverb::processMono(float x)
{
    float l = inputGain * modeGain * x;
    for (size_t i = 0; i < size_t(allPassCount); ++i)
        l = allPassStep(leftAllPasses[i], leftAllPassClear[i], l);
    float sum = 0.0f;
    for (size_t i = 0; i < size_t(combCount); ++i)
        sum += combStep(leftCombs[i], leftCombClear[i], l);
    return modeFader.mix(sum, x);
}
