#pragma once

#include "gam/AccumPhase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Band-limited pulse-train generator on a phase in [-pi, pi): a closed-form sum of harmonics up to the
// Nyquist frequency, run through a leaky integrator by the saw and square kinds. Copyable: a copy follows
// its source's domain.
class QMBuzzBase : public gam::AccumPhase<float>
{
public:
    QMBuzzBase();
    ~QMBuzzBase() override = default;
    QMBuzzBase(const QMBuzzBase&) = default;
    QMBuzzBase& operator=(const QMBuzzBase&) = default;

    void onDomainChange(double ratio) override;
    // n harmonics (fractional: the amplitude follows n, the count its whole part). An unchanged n does
    // nothing; a non-finite one silences the generator.
    virtual void setHarmonics(float n);

    // The frequency in Hz, with harmonics up to half the sample rate.
    void setFrequency(float hz)
    {
        if ((skip.samples != 0 || correction.active) &&
            (hz * freqFactor() != phaseInc() || halfRate / hz != requestedHarmonics))
            resume();
        freq(hz);
        setHarmonics(halfRate / hz);
    }

    // A kind that leaves the generator unheard for a sample calls skipSample() instead of tick(): the phase
    // moves on, but neither the pulse nor the integrator is computed. resume() brings the integrator to where
    // ticking would have left it, and runs before any change of pitch or rate: bit for bit, by replaying the
    // skipped samples from the state the skip began in, when there were at most replaySamples. Otherwise,
    // and before a tick after more than exactReplaySamples, the integrator starts from its value for the
    // steady pitch (plus what the leak has left of the start's own difference from it), and a correction
    // replays: a skip of at most replaySamples from its own start, a longer one its last replaySamples from
    // the modelled value a replay earlier, where the leak shrinks the model's error below 1e-5 by the end of
    // the replay and below 1e-6 within 50 ms after it. The difference the replay finds, decayed as the leak
    // decays it, is added to the integrator when the correction ends. resumeForTick() runs before a tick: it
    // spreads the replay over the next correctionFrames ticks (replayDue) and ends the correction before the
    // tick correctionFrames after the resume, where resume() ends it at once.
    void skipSample()
    {
        if (skip.samples == 0)
        {
            if (correction.active)
                resume();
            skip = {0, phase(), integrator, phase()};
        }
        if (skip.samples <= lastSkipCount)
            ++skip.samples;
        if (skip.samples > replaySamples)
            skip.replayPhase = wrap(wrap(skip.replayPhase) + phaseInc());
        nextPhase();
    }
    void resume()
    {
        if (skip.samples != 0 || correction.active)
            resumeSkipped(false);
    }
    void resumeForTick()
    {
        if (skip.samples != 0 || correction.active)
            resumeSkipped(true);
    }
    // Ends a correction at once, leaving a skip as it is.
    void finishCorrection()
    {
        if (correction.active)
            resumeSkipped(false);
    }
    // The settled value costs a term per harmonic: a generator with more is always computed.
    bool canSkip() const { return harmonicCount <= mostSkippableHarmonics; }

    struct Skip
    {
        // Samples skipped since the skip began; 0 while the generator ticks. Stops counting past
        // lastSkipCount, where what is left of the start no longer counts.
        int samples = 0;
        float startPhase = 0.0f;
        float startIntegrator = 0.0f;
        // The phase replaySamples before the present one, once that many have been skipped.
        float replayPhase = 0.0f;
    };
    // The replay of a resumed skip, run beside the ticking generator: whether it runs, the replay ticks it
    // has left, the generator's ticks since it resumed, the replay's phase and integrator, the generator's
    // integrator when it resumed and the replay's length.
    struct Correction
    {
        bool active = false;
        int remaining = 0;
        int elapsed = 0;
        float phase = 0.0f;
        float integrator = 0.0f;
        float resumedIntegrator = 0.0f;
        int length = 0;
    };
    Skip skip;
    Correction correction;
    // At least 2048, and enough that the replay and 50 ms after it span 4448 samples at low rates.
    int replaySamples = 2048;
    // The ticks after a resume at which its correction ends: 30 ms, and at least 128.
    int correctionFrames = 1440;
    // The ticks of a replay of `length` due once `ticks` ticks have passed since the resume: evenly spread.
    static int replayDue(int length, int correctionFrames, std::int64_t ticks)
    {
        const auto due = (std::int64_t{length} * ticks + correctionFrames - 1) / correctionFrames;
        return static_cast<int>(std::min<std::int64_t>(length, due));
    }
    // Skips up to this long replay at once, bit for bit, when a tick resumes them: about what a few blocks
    // of ticking cost.
    static constexpr int exactReplaySamples = 128;
    // Whether a skip of `samples` replays at once, bit for bit: always within replaySamples unless a tick
    // resumes it, and then up to exactReplaySamples, or as long as the replay costs no more than the
    // settled values would (a tick about as much as one of their `settledTerms` at each of two phases).
    static bool replaysAtOnce(int samples, int replaySamples, int settledTerms, bool gradually)
    {
        return samples <= replaySamples &&
               (!gradually || samples <= std::max(exactReplaySamples, 2 * settledTerms));
    }
    static constexpr float mostSkippableHarmonics = 16384.0f;
    static constexpr int lastSkipCount = 28672;

    // The settled values of a generator's integrator before ticks at phases, for its steady pitch; a and b
    // are the derived kind's settings (settledArguments()).
    struct SettledArguments
    {
        float a, b;
    };
    using SettledValues = void (*)(const double* nextPhases, int count, double* out, float increment, float a,
                                   float b);
    // Resumes a skip without replaying it, before a tick at `presentPhase`: the integrator for now, and the
    // correction that replays the skip, or its last replaySamples.
    static void startCorrection(const Skip& s, int replaySamples, float presentPhase, SettledValues settled,
                                float increment, float a, float b, float& integrator, Correction& c);
    // What the finished correction c adds to an integrator.
    static float corrected(float integrator, const Correction& c);

    float amplitude = 0.0f;
    float harmonicCount = 1.0f;
    float requestedHarmonics = 1.0f;
    float halfRate = 22050.0f;
    float integrator = 0.0f;
    static constexpr float epsilon = 1.0e-6f;
    static constexpr float leak = 0.999f;

protected:
    // The leaky integral of weight (cos k t) summed over k = first, first + step, .. up to last, as it stands
    // before a tick at each of `count` (at most 3) next phases after an endless run at the increment: what
    // the integrator holds then, up to the rounding of the running sum.
    static void settledSums(const double* nextPhases, int count, double* out, double increment, int first,
                            int step, int last, double weight);
    // Resumes as resume() and resumeForTick() say, with the derived generator's tick.
    template <class Generator> static void resumeWith(Generator& g, bool gradually);

    // Records n and answers false when nothing is to be recomputed; a non-finite n counts as 0.
    bool acceptHarmonics(float& n);
    static float amplitudeFor(float n, float wholeCount) { return wholeCount == 0.0f ? 0.0f : 0.5f / n; }

private:
    virtual void resumeSkipped(bool gradually) = 0;
};

template <class Generator> void QMBuzzBase::resumeWith(Generator& g, bool gradually)
{
    if (g.skip.samples != 0)
    {
        const Skip s = g.skip;
        g.skip.samples = 0;
        const auto [a, b] = g.settledArguments();
        if (replaysAtOnce(s.samples, g.replaySamples, Generator::settledTerms(a), gradually))
        {
            g.phase(s.startPhase);
            g.integrator = s.startIntegrator;
            for (int i = 0; i < s.samples; ++i)
                g.tick();
        }
        else
        {
            startCorrection(s, g.replaySamples, g.phase(), &Generator::settledValues, g.phaseInc(), a, b,
                            g.integrator, g.correction);
        }
    }
    auto& c = g.correction;
    if (!c.active)
        return;
    // The replay ticks in the generator's place, as many as are due by the end of this tick.
    const int done = c.length - c.remaining;
    const int ticks = gradually ? replayDue(c.length, g.correctionFrames, c.elapsed + 1) - done : c.remaining;
    if (ticks > 0)
    {
        const float phase = g.phase();
        const float integrator = g.integrator;
        g.phase(c.phase);
        g.integrator = c.integrator;
        for (int i = 0; i < ticks; ++i)
            g.tick();
        c.phase = g.phase();
        c.integrator = g.integrator;
        c.remaining -= ticks;
        g.phase(phase);
        g.integrator = integrator;
    }
    if (!gradually || c.elapsed == g.correctionFrames)
    {
        g.integrator = corrected(g.integrator, c);
        c.active = false;
    }
    else
        ++c.elapsed;
}
