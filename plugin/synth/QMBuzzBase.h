#pragma once

#include "gam/AccumPhase.h"

#include <cmath>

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
        if (skip.samples != 0 && (hz * freqFactor() != phaseInc() || halfRate / hz != requestedHarmonics))
            resume();
        freq(hz);
        setHarmonics(halfRate / hz);
    }

    // A kind that leaves the generator unheard for a sample calls skipSample() instead of tick(): neither
    // the pulse nor the integrator is computed. resume() brings phase and integrator to where ticking would
    // have left them, and runs before any change of pitch or rate: bit for bit, by replaying the skipped
    // samples from the state the skip began in, when there were at most replaySamples; after a longer skip
    // by replaying the last replaySamples from the integrator's value for the steady pitch (plus what the
    // leak has left of the start's own difference from it), so the leak has shrunk the model's error below
    // 1e-5 by the end of the replay and below 1e-6 within 50 ms after it.
    void skipSample()
    {
        if (skip.samples == 0)
            skip = {0, phase(), integrator, phase()};
        if (skip.samples <= lastSkipCount)
            ++skip.samples;
        if (skip.samples > replaySamples)
            skip.replayPhase = wrap(wrap(skip.replayPhase) + phaseInc());
    }
    void resume()
    {
        if (skip.samples != 0)
            resumeSkipped();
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
    Skip skip;
    // At least 2048, and enough that the replay and 50 ms after it span 4448 samples at low rates.
    int replaySamples = 2048;
    static constexpr float mostSkippableHarmonics = 16384.0f;
    static constexpr int lastSkipCount = 40960;

    // Where the replay of a skip starts (phase and integrator) and how many samples it ticks; `settled`
    // gives the integrator's settled value before a tick at a phase.
    template <class Settled>
    static int replayStart(const Skip& s, int replaySamples, Settled&& settled, float& phase,
                           float& integrator);

    float amplitude = 0.0f;
    float harmonicCount = 1.0f;
    float requestedHarmonics = 1.0f;
    float halfRate = 22050.0f;
    float integrator = 0.0f;
    static constexpr float epsilon = 1.0e-6f;
    static constexpr float leak = 0.999f;

protected:
    // The leaky integral of weight (cos k t) summed over k = first, first + step, .. up to last, as it stands
    // before a tick at `nextPhase` after an endless run at the increment: what the integrator holds then,
    // up to the rounding of the running sum.
    static double settledSum(double nextPhase, double increment, int first, int step, int last,
                             double weight);
    // The integrator's settled value before a tick at `nextPhase`, for the present pitch.
    virtual double settledIntegrator(double nextPhase) const = 0;
    // Replays as resume() says, with the derived generator's tick.
    template <class Generator> static void replaySkipped(Generator& g);

    // Records n and answers false when nothing is to be recomputed; a non-finite n counts as 0.
    bool acceptHarmonics(float& n);
    static float amplitudeFor(float n, float wholeCount) { return wholeCount == 0.0f ? 0.0f : 0.5f / n; }

private:
    virtual void resumeSkipped() = 0;
};

template <class Settled>
int QMBuzzBase::replayStart(const Skip& s, int replaySamples, Settled&& settled, float& phase,
                            float& integrator)
{
    if (s.samples <= replaySamples)
    {
        phase = s.startPhase;
        integrator = s.startIntegrator;
        return s.samples;
    }
    // The start's own difference from the settled value, decayed over the samples before the replay.
    double rest = 0.0;
    if (s.samples <= lastSkipCount)
        rest = std::pow(double(leak), double(s.samples - replaySamples)) *
               (double(s.startIntegrator) - settled(double(s.startPhase)));
    phase = s.replayPhase;
    integrator = static_cast<float>(settled(double(s.replayPhase)) + rest);
    return replaySamples;
}

template <class Generator> void QMBuzzBase::replaySkipped(Generator& g)
{
    const QMBuzzBase& base = g;
    float phase = 0.0f;
    const int replay = replayStart(
        g.skip, g.replaySamples, [&base](double next) { return base.settledIntegrator(next); }, phase,
        g.integrator);
    g.phase(phase);
    g.skip.samples = 0;
    for (int i = 0; i < replay; ++i)
        g.tick();
}
