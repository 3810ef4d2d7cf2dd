// Per-sample cost of the smoothers, envelope, mixers and DC blocker.
#include "dsp/utilities/QMADSR.h"
#include "dsp/filters/QMDCFilter.h"
#include "dsp/utilities/QMDryWet.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMInterpolatorLinear.h"
#include "dsp/utilities/QMPanner.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/shapers/QMWaveshaperCurve.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace benchSupport;

// A block of smoother steps towards a target that flips sign every block.
template <class Smoother> void runSmoother(benchmark::State& state, Smoother& s)
{
    // Negated before its first use, so the first block heads for -1, the second for +1, and so on.
    // A block is 512 / 48000 s, about 10.7 ms of signal, which is the time the smoother gets for
    // each target.
    float t = 1.0f;
    for (auto _ : state)
    {
        s.setTarget(t = -t);
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(s.getNextValue());
    }
    // One item is one getNextValue call; the setTarget at the head of the block is timed too,
    // spread over 512 steps.
    state.SetItemsProcessed(state.iterations() * blockSize);
}

void BM_InterpolatorStep(benchmark::State& state)
{
    gam::Domain d(rate);
    QMInterpolator s(0.05f, 0.0f);
    s.setDomain(d);
    runSmoother(state, s);
}
BENCHMARK(BM_InterpolatorStep);

void BM_InterpolatorLinearStep(benchmark::State& state)
{
    gam::Domain d(rate);
    QMInterpolatorLinear s(0.01f, 0.0f);
    s.setDomain(d);
    runSmoother(state, s);
}
BENCHMARK(BM_InterpolatorLinearStep);

void BM_ADSRProcess(benchmark::State& state)
{
    gam::Domain d(rate);
    QMADSR env;
    env.setDomain(d);
    // The argument is the attack curve, 0 or 4, so the two runs compare the cost of the attack
    // under different curves.
    env.setAttackCurve(static_cast<float>(state.range(0)));
    env.setAttackTime(0.5f);
    for (auto _ : state)
    {
        // Keeps the measurement on the attack: once the envelope has left that stage or finished,
        // it is triggered again. The test runs once per block, so a block in which the attack ends
        // plays its remaining samples in what follows.
        if (env.stage != QMADSR::attackStage || env.done)
            env.trigger(true);
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(env.process());
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_ADSRProcess)->Arg(0)->Arg(4);

// Dry and wet are opposite in sign, so the two inputs of the mix always differ. The latency of 256
// samples is set once, before timing.
void BM_DryWetCompensated(benchmark::State& state)
{
    gam::Domain d(rate);
    QMDryWet dw;
    dw.setDomain(d);
    dw.setLatencySamples(256);
    float x = 0.1f;
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(dw.processStereo({x, -x}, {-x, x}));
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_DryWetCompensated);

void BM_PannerAndCrossfader(benchmark::State& state)
{
    gam::Domain d(rate);
    QMPanner pan;
    QMSwitchedCrossfader fade(0.01f);
    pan.setDomain(d);
    fade.setDomain(d);
    float target = 1.0f;
    for (auto _ : state)
    {
        // Flips between 0 and 1, starting with 0, so each block begins with a new switch and the
        // crossfader is not left resting at one end.
        fade.switchTo(target = 1.0f - target);
        // The crossfader's output feeds the panner, so one item is the cost of both calls
        // together.
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(pan.process(fade.mixStereo({0.5f, 0.5f}, {-0.5f, 0.25f})));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_PannerAndCrossfader);

void BM_DCFilterStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMDCFilter dc;
    dc.setDomain(d);
    // A constant level, which is pure DC, goes to both channels for the whole run.
    float x = 0.3f;
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(dc.processStereo({x, x}));
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_DCFilterStereo);

void BM_WaveshaperCurve(benchmark::State& state)
{
    QMWaveshaperCurve curve(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        float x = -3.0f;
        // Sweeps from -3 up to just below 3 in steps of 6 / 512 = 0.01171875. That step is exact
        // in a float, so the sum does not drift: x is exactly 0 at i = 256 and ends at 2.98828125.
        // Each pass starts over at -3.
        for (int i = 0; i < blockSize; ++i, x += 6.0f / blockSize)
            benchmark::DoNotOptimize(curve.curveFunction(x));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}
// DenseRange includes both ends, hence the -1. Each curve gets its own run, and a larger numCurves
// adds runs without a change here.
BENCHMARK(BM_WaveshaperCurve)->DenseRange(0, QMWaveshaperCurve::numCurves - 1);

} // namespace
