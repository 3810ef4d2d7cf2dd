// Per-frame cost of the reverbs, resonator bank, rotary speaker, ring
// modulator, flanger, chorus, vibrato, phaser, frequency shifter and pulsar.
#include "dsp/modeffects/QMChorus.h"
#include "dsp/reverbs/QMDattorroReverb.h"
#include "dsp/modeffects/QMFlanger.h"
#include "dsp/modeffects/QMFrequencyShifter.h"
#include "dsp/reverbs/QMGigaReverb.h"
#include "dsp/modeffects/QMPhaser.h"
#include "dsp/pitch/QMPulsar.h"
#include "dsp/filters/QMLadderFilter.h"
#include "dsp/filters/QMResonatorBank.h"
#include "dsp/modeffects/QMRingMod.h"
#include "dsp/modeffects/QMRotarySpeaker.h"
#include "dsp/reverbs/QMSchroederReverb.h"
#include "dsp/modeffects/QMVibrato.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using namespace benchSupport;

// Adapts the reverbs, which work in place on two references, to the one value per sample that
// runFrames expects. The sum depends on both channels, so neither result goes unused. The input is
// copied first, since the shared tone block must stay unchanged.
float stereo(QMEffectLR& r, float x)
{
    float l = x, rr = -x;
    r.processStereo(l, rr);
    return l + rr;
}

void BM_GigaReverbStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    // Held by a pointer, so the reverb object itself is on the heap and not on the benchmark's
    // stack. It is declared after the domain and so is freed before it.
    auto r = std::make_unique<QMGigaReverb>(300.0);
    r->setDomain(d);
    r->setRoomSize(150.0);
    r->setReverbTime(5.0);
    r->setDamping(0.5);
    r->setEarlyLevel(-10.0);
    r->setTailLevel(-10.0);
    runFrames(state, [&](float x) { return stereo(*r, x); });
}
BENCHMARK(BM_GigaReverbStereo);

// A frame while the buffers are being emptied: the share of a clear that one sample carries.
void BM_GigaReverbEmptying(benchmark::State& state)
{
    gam::Domain d(rate);
    auto r = std::make_unique<QMGigaReverb>(300.0);
    r->setDomain(d);
    for (auto _ : state)
    {
        // Asked for again ahead of every frame, so no iteration gets past the start of the
        // emptying. An iteration is one clear plus one frame, and the time per iteration is the
        // figure to read: no item count is set here.
        r->clear();
        benchmark::DoNotOptimize(stereo(*r, 0.5f));
    }
}
BENCHMARK(BM_GigaReverbEmptying);

void BM_SchroederReverbStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    auto r = std::make_unique<QMSchroederReverb>();
    r->setDomain(d);
    r->setMode(int(state.range(0)));
    // Between two calls with the same mode, 1000 silent mono frames run, about 21 ms at 48 kHz.
    // Decay and damping are set only after that, and none of it is timed.
    for (int i = 0; i < 1000; ++i)
        r->processMono(0.0f);
    r->setMode(int(state.range(0)));
    r->setDecayTime(2.0f);
    r->setDamping(0.3f);
    runFrames(state, [&](float x) { return stereo(*r, x); });
}
BENCHMARK(BM_SchroederReverbStereo)->Arg(0)->Arg(9);

void BM_DattorroReverbStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    auto r = std::make_unique<QMDattorroReverb>();
    r->setDomain(d);
    r->setInputBandwidth(0.9f);
    r->setDamping(0.5f);
    r->setDecay(0.8f);
    // Settings are made once before the loop, so the figure is the running cost of the tank with
    // its modulation on and not that of the setters.
    r->setDiffusion(0.75f, 0.625f, 0.5f, 0.5f);
    r->setModulation(1.0f, 16.0f);
    runFrames(state, [&](float x) { return stereo(*r, x); });
}
BENCHMARK(BM_DattorroReverbStereo);

void BM_ResonatorBankStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    auto bank = std::make_unique<QMResonatorBank>(4);
    bank->setDomain(d);
    // The bound repeats the 4 given to the constructor; change the two together.
    for (size_t i = 0; i < 4; ++i)
        for (auto* c : {&bank->leftResonators[i], &bank->rightResonators[i]})
        {
            // The delay is one period of a harmonic of 220 Hz: 1 / 220 = 4.55 ms for i = 0, then
            // the periods of 440, 660 and 880 Hz. Left and right get the same tuning.
            c->delay(1.0 / (220.0 * double(i + 1)));
            c->fbk(0.99f);
        }
    runFrames(state, [&](float x) { return bank->processStereo({x, -x}).left; });
}
BENCHMARK(BM_ResonatorBankStereo);

void BM_RotarySpeakerStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMRotarySpeaker rotary;
    rotary.setDomain(d);
    // Depth is the only setting made; speeds and the rest stay at the defaults, so a change to
    // those moves this figure.
    rotary.setDepth(0.8f);
    runFrames(state, [&](float x) { return rotary.processStereo({x, -x}).left; });
}
BENCHMARK(BM_RotarySpeakerStereo);

void BM_RingModStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMRingMod ring;
    ring.setDomain(d);
    ring.carrier.freq(250.0f);
    // A blend halfway between its ends, so the figure does not rest on either extreme.
    ring.blend = 0.5f;
    runFrames(state, [&](float x) { return ring.processStereo({x, -x}).left; });
}
BENCHMARK(BM_RingModStereo);

void BM_FlangerStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMFlanger flanger;
    flanger.setDomain(d);
    flanger.leftOscillator.freq(0.3f);
    flanger.rightOscillator.freq(0.3f);
    flanger.delayTime.setTarget(0.005f);
    // Kept below the delay time: a swing of 0.004 around 0.005 still leaves 0.001, so the delay
    // stays above zero.
    flanger.depth.setTarget(0.004f);
    flanger.setFeedback(0.7f);
    runFrames(state, [&](float x) { return flanger.processStereo({x, -x}).left; });
}
BENCHMARK(BM_FlangerStereo);

void BM_ChorusStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMChorus chorus;
    chorus.setDomain(d);
    // One cycle at 0.8 Hz lasts 1.25 s, or 60000 samples, while the input repeats every 512. The
    // oscillator runs on across passes, so the passes meet different points of the sweep.
    chorus.oscillator.freq(0.8f);
    chorus.oscillator.amp(0.0015f);
    runFrames(state, [&](float x) { return chorus.processStereo({x, -x}).left; });
}
BENCHMARK(BM_ChorusStereo);

// Everything but the domain is left at its default, so this measures the vibrato as constructed.
void BM_VibratoStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMVibrato vibrato;
    vibrato.setDomain(d);
    runFrames(state, [&](float x) { return vibrato.processStereo({x, -x}).left; });
}
BENCHMARK(BM_VibratoStereo);

// The stage count and the stages' tune in percent are the arguments; the sweep moves every sample.
void BM_PhaserStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    // Built for 48 stages, the largest count among the arguments below; a larger argument needs a
    // larger number here.
    auto phaser = std::make_unique<QMPhaser>(48);
    phaser->setDomain(d);
    const int stages = int(state.range(0));
    // The stage count is requested again before each of 2000 untimed frames, about 42 ms, so the
    // chains have run with the requested count before the sweep is set up and the timing starts.
    for (int i = 0; i < 2000; ++i)
    {
        phaser->leftChain.setStageCount(stages);
        phaser->rightChain.setStageCount(stages);
        phaser->processStereo({});
    }
    phaser->depth.jumpTo(0.7f);
    phaser->leftOscillator.freq(0.5f);
    phaser->rightOscillator.freq(0.5f);
    phaser->setStereoPhase(0.25f);
    phaser->setFeedback(0.5f);
    // Percent to fraction: 100 gives 1.0 and 0 gives 0.0. Both chains take the same value.
    phaser->leftChain.tune = phaser->rightChain.tune = 0.01f * float(state.range(1));
    runFrames(state, [&](float x) { return phaser->processStereo({x, -x}).left; });
}
// The first two runs differ only in stage count, 6 against 48, and so show the cost per stage; the
// third has 12 stages with the tune at 0.
BENCHMARK(BM_PhaserStereo)->Args({6, 100})->Args({48, 100})->Args({12, 0});

// The ladder effect's core, both channels; the resonance in percent of its top (4) is the argument.
void BM_LadderEffectStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMLadderFilter ladder;
    ladder.setDomain(d);
    for (auto* channel : {&ladder.left, &ladder.right})
    {
        // The cutoff is an angular frequency, so 2000 Hz is multiplied by 2 pi, giving about 12566
        // radians per second.
        channel->cutoff = ladder.twoPi * 2000.0;
        // One percent of 4 is 0.04, so the argument 60 gives a resonance of 2.4 and 0 gives none.
        channel->resonance = 0.04 * double(state.range(0));
    }
    runFrames(state, [&](float x) { return ladder.processStereo({x, 0.5f * x}).left; });
}
BENCHMARK(BM_LadderEffectStereo)->Arg(0)->Arg(60);

void BM_FrequencyShifterStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMFrequencyShifter shifter;
    shifter.setDomain(d);
    shifter.oscillator.freq(120.0f);
    // A non-zero feedback, so the path from output back to input carries signal while it is timed.
    shifter.setFeedback(0.3f);
    runFrames(state, [&](float x) { return shifter.processStereo({x, -x}).left; });
}
BENCHMARK(BM_FrequencyShifterStereo);

void BM_PulsarStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    // The constructor values are fixed for the whole run, and the formant, spread and width are
    // set once after the domain, so the loop times processStereo alone.
    QMPulsar pulsar(440.0f, 30.0, 2.0f, 0.8);
    pulsar.setDomain(d);
    pulsar.setFormant(0.3f);
    pulsar.setFormantSpread(0.4f);
    pulsar.setWidth(1.0);
    runFrames(state, [&](float x) { return pulsar.processStereo({x, -x}).left; });
}
BENCHMARK(BM_PulsarStereo);

} // namespace
