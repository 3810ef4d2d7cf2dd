// Per-frame cost of the dynamics, shaper and stereo cores.
#include "dsp/dynamics/QMAutoCompressor.h"
#include "dsp/shapers/QMChebyshev.h"
#include "dsp/dynamics/QMCompressor.h"
#include "dsp/dynamics/QMCompressorWithFilter.h"
#include "dsp/dynamics/QMGate.h"
#include "dsp/dynamics/QMLimiter.h"
#include "dsp/utilities/QMMSEncoder.h"
#include "dsp/shapers/QMMultimodeBitcrusher.h"
#include "dsp/shapers/QMOverdrive.h"
#include "dsp/shapers/QMSamplingRate.h"
#include "dsp/utilities/QMStereoWidener.h"
#include "dsp/shapers/QMWavesetProcessor.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using namespace benchSupport;

// A block of programme-like input: a 220 Hz tone with a slow swell.
const std::vector<float>& input()
{
    // Built on the first call and shared by all later ones, so the sines are never part of a timed
    // loop that takes the block by reference.
    static const std::vector<float> block = []
    {
        std::vector<float> v(blockSize);
        // The gain climbs from 0.5 to almost 1, so the tone's amplitude goes from 0.4 to nearly
        // 0.8. The block holds 220 x 512 / 48000, about 2.35 periods, so it does not loop
        // smoothly: it ends near 0.67 and starts again at 0. The cores meet that jump on every
        // pass.
        for (int i = 0; i < blockSize; ++i)
            v[size_t(i)] = float(0.8 * std::sin(2.0 * M_PI * 220.0 * i / rate) * (0.5 + 0.5 * i / blockSize));
        return v;
    }();
    return block;
}

// Times a dynamics core as two calls per frame: the processing, with the same frame for both
// arguments, and the delay of the dry signal. One item is the sum of the two.
template <class Core> void runDynamics(benchmark::State& state, Core& core)
{
    runFrames(state, input(),
              [&](float x)
              {
                  // runFrames only keeps the value the lambda returns, so this first result needs
                  // its own DoNotOptimize, or the compiler could drop work whose result is unused.
                  benchmark::DoNotOptimize(core.processStereo({x, -x}, {x, -x}));
                  return core.delayDryStereo({x, -x});
              });
}

void BM_Compressor(benchmark::State& state)
{
    gam::Domain d(rate);
    QMCompressor c(0.01, 0.1);
    c.setDomain(d);
    c.setThreshold(-20.0);
    c.setRatio(4.0);
    c.setKnee(6.0);
    // The argument scales the lookahead: 0 gives 0.0 and 1 gives 0.005. The flag stays true in
    // both runs, so only the length differs.
    c.setLookahead(0.005 * double(state.range(0)), true);
    runDynamics(state, c);
}
BENCHMARK(BM_Compressor)->Arg(0)->Arg(1);

void BM_CompressorWithFilter(benchmark::State& state)
{
    gam::Domain d(rate);
    QMCompressorWithFilter c(0.02, 0.02);
    c.setDomain(d);
    c.setThreshold(-20.0);
    c.setRatio(4.0);
    // Knee and lookahead stay at their defaults here and the constructor values differ from
    // BM_Compressor, so the gap between the two figures is not the filter's cost alone.
    c.setSidechainFilter(200.0f, 0.75f);
    runDynamics(state, c);
}
BENCHMARK(BM_CompressorWithFilter);

void BM_AutoCompressor(benchmark::State& state)
{
    gam::Domain d(rate);
    QMAutoCompressor c(0.02, 0.02);
    c.setDomain(d);
    c.setPeakDetection(true);
    c.setThreshold(-20.0);
    c.setRatio(4.0);
    c.setKnee(1.0);
    c.setLookahead(0.006, true);
    runDynamics(state, c);
}
BENCHMARK(BM_AutoCompressor);

void BM_Limiter(benchmark::State& state)
{
    gam::Domain d(rate);
    QMLimiter c(0.00002, 0.5);
    c.setDomain(d);
    c.setThreshold(-3.0);
    runDynamics(state, c);
}
BENCHMARK(BM_Limiter);

void BM_Gate(benchmark::State& state)
{
    gam::Domain d(rate);
    QMGate g(0.02, 0.02);
    g.setDomain(d);
    g.setThreshold(-20.0);
    g.setHysteresis(-6.0f);
    g.setHold(0.01);
    g.setReduction(0.9f);
    // The only setting that differs between the two runs; the argument 0 means false, 1 true.
    g.setFlip(state.range(0) != 0);
    runDynamics(state, g);
}
BENCHMARK(BM_Gate)->Arg(0)->Arg(1);

void BM_Waveset(benchmark::State& state)
{
    gam::Domain d(rate);
    QMWavesetProcessor w;
    w.setDomain(d);
    // The loop goes over pointers, so it sets the processor's own two channels and not copies.
    // Both get the same seed, which gives every run the same starting point for the random
    // choices.
    for (QMWavesetDistortion* c : {&w.left, &w.right})
    {
        c->seed(1);
        c->probability = 0.5f;
        c->setsPerGroup = 8;
        c->sizeFraction = 0.5f;
        c->smooth = state.range(0) != 0;
    }
    const auto& in = input();
    for (auto _ : state)
    {
        // Inside the timed loop on purpose of measurement: one setGain per block is part of the
        // figure, spread over 512 frames.
        w.setGain(-0.5f);
        for (float x : in)
            benchmark::DoNotOptimize(w.processStereo({x, -x}));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_Waveset)->Arg(0)->Arg(1);

void BM_Chebyshev(benchmark::State& state)
{
    gam::Domain d(rate);
    QMChebyshev c;
    c.setDomain(d);
    // Gains of 1, 1/2, 1/3 and so on leave no harmonic at zero, so the figure covers the full set.
    for (int i = 0; i < QMChebyshev::numHarmonics; ++i)
        c.setHarmonicGain(i, 1.0f / float(i + 1));
    runFrames(state, input(), [&](float x) { return c.processStereo({x, -x}); });
}
BENCHMARK(BM_Chebyshev);

void BM_Overdrive(benchmark::State& state)
{
    gam::Domain d(rate);
    QMOverdrive o;
    o.setDomain(d);
    // Both values are set before the loop and stay put, so no parameter change is timed.
    o.threshold.jumpTo(0.25f);
    o.inputGain.jumpTo(4.0f);
    runFrames(state, input(), [&](float x) { return o.processStereo({x, -x}); });
}
BENCHMARK(BM_Overdrive);

// Argument: the crusher mode, 0..5.
void BM_BitcrusherAndRateReducer(benchmark::State& state)
{
    gam::Domain d(rate);
    QMMultimodeBitcrusher c;
    QMSamplingRate r;
    c.setDomain(d);
    r.setDomain(d);
    c.mode = int(state.range(0));
    c.setBits(0.4f);
    r.rateSmoother.jumpTo(0.3f);
    runFrames(state, input(),
              [&](float x) {
                  // Reads from the inside out: the crusher makes the wet frame, its own crossfade
                  // mixes that with the dry one, and the rate reducer takes the mix. One item
                  // covers all three calls.
                  return r.processStereo(c.crossfade.mixStereo({x, -x}, c.processStereo({x, -x})));
              });
}
BENCHMARK(BM_BitcrusherAndRateReducer)->DenseRange(0, 5);

void BM_MSEncoder(benchmark::State& state)
{
    gam::Domain d(rate);
    QMMSEncoder m;
    m.setDomain(d);
    m.width.setTarget(0.8f);
    // The right channel is half the left, so both the sum (1.5x) and the difference (0.5x) are
    // non-zero. Equal channels would leave no side signal, inverted ones no mid.
    runFrames(state, input(), [&](float x) { return m.processStereo({x, 0.5f * x}); });
}
BENCHMARK(BM_MSEncoder);

// Argument: the stereo image mode, 0..7.
void BM_StereoWidener(benchmark::State& state)
{
    gam::Domain d(rate);
    QMStereoWidener w;
    w.setDomain(d);
    // A fixed seed, so runs of the same mode start alike.
    w.seed(2);
    w.mode = int(state.range(0));
    w.width = 0.7f;
    runFrames(state, input(), [&](float x) { return w.processStereo({x, 0.5f * x}); });
}
BENCHMARK(BM_StereoWidener)->DenseRange(0, 7);

} // namespace
