// Per-sample cost of the gam oscillators, delay lines and filters, run in
// blocks of 512 as a voice or an effect would run them.
#include "gam/Biquad.h"
#include "gam/Comb.h"
#include "gam/CSine.h"
#include "gam/DSF.h"
#include "gam/DWO.h"
#include "gam/Delay.h"
#include "gam/Echo.h"
#include "gam/IplCubic.h"
#include "gam/NoisePink.h"
#include "gam/STFT.h"
#include "gam/Saw.h"
#include "gam/Sine.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int blockSize = 512;

// The tick is a template parameter rather than a function pointer, so the compiler can inline the
// call and the figure is that of the oscillator alone. Each oscillator benchmark builds its object
// and passes the one call to be timed.
template <class Osc, class Tick> void runOscillator(benchmark::State& state, Osc& osc, Tick tick)
{
    gam::Domain d(48000.0);
    osc.domain(d);
    // Without DoNotOptimize the results would be unused and the loop could be dropped. Items are
    // samples, not iterations: 1000 iterations count as 512000.
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(tick(osc));
    state.SetItemsProcessed(state.iterations() * blockSize);
}

void BM_Sine(benchmark::State& state)
{
    gam::Sine<> s(440.0f);
    runOscillator(state, s, [](auto& o) { return o(); });
}

void BM_DwoTriangle(benchmark::State& state)
{
    gam::DWO<> t(440.0f);
    runOscillator(state, t, [](auto& o) { return o.tri(); });
}

void BM_Saw(benchmark::State& state)
{
    gam::Saw<> s(110.0f);
    runOscillator(state, s,
                  [](auto& o)
                  {
                      // Called for every sample, so its cost is part of this figure, not a set-up
                      // step outside the timing.
                      o.harmonicsMax();
                      return o();
                  });
}

void BM_Dsf(benchmark::State& state)
{
    gam::DSF<> s(220.0f, 1.0f, 0.5f, 8.0f);
    runOscillator(state, s, [](auto& o) { return o(); });
}

void BM_ComplexSine(benchmark::State& state)
{
    gam::CSine<> s(1.0f);
    runOscillator(state, s, [](auto& o) { return o().real(); });
}

void BM_PinkNoise(benchmark::State& state)
{
    gam::NoisePink<> n(1u);
    // This loop is written out because runOscillator attaches a domain to whatever it is given,
    // and none is attached here.
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(n());
    state.SetItemsProcessed(state.iterations() * blockSize);
}

template <class Line> void runLine(benchmark::State& state, Line& line)
{
    gam::Domain d(48000.0);
    line.domain(d);
    float x = 0.0f;
    // Each input depends on the previous output, so successive calls form a chain and cannot be
    // computed side by side. The offset keeps the input from staying at zero: the first is 0.001,
    // and a line that returned its input unchanged would settle at 0.002.
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
        {
            x = line(x * 0.5f + 0.001f);
            benchmark::DoNotOptimize(x);
        }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

void BM_DelayLinear(benchmark::State& state)
{
    gam::Delay<> line(10.0, 0.3333);
    runLine(state, line);
}

void BM_DelayModulated(benchmark::State& state)
{
    gam::Domain d(48000.0);
    gam::Delay<> line(1.0, 0.01);
    line.domain(d);
    float t = 0.0f;
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
        {
            // The delay time moves on every sample, so the figure holds the cost of setting it as
            // well as that of the read.
            t += 1e-6f;
            line.delay(0.005 + t);
            benchmark::DoNotOptimize(line(0.25f));
        }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

void BM_CombCubic(benchmark::State& state)
{
    gam::Comb<float, gam::ipl::Cubic> comb(0.0041, 0.0021, 0.9f, 0.1f);
    runLine(state, comb);
}

void BM_EchoLinear(benchmark::State& state)
{
    gam::Echo<> echo(0.2, 0.0253, 0.84f, 0.2f);
    runLine(state, echo);
}

void BM_Biquad(benchmark::State& state)
{
    gam::Biquad<> b(1000.0, 2.0, gam::LOW_PASS);
    runLine(state, b);
}

void BM_BiquadSweep(benchmark::State& state)
{
    gam::Domain d(48000.0);
    gam::Biquad<> b;
    b.domain(d);
    float f = 100.0f;
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
        {
            // The sweep is geometric: about 5200 samples, or ten blocks, from 100 to 18000, then
            // back to 100. The test precedes the step, so f can reach at most 18018, below half
            // the sample rate. It carries over between iterations, so the blocks cover different
            // parts of the range.
            f = f > 18000.0f ? 100.0f : f * 1.001f;
            b.freq(f);
            benchmark::DoNotOptimize(b(0.5f));
        }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

void BM_Stft1024Hop256(benchmark::State& state)
{
    gam::STFT stft(1024, 256);
    float x = 0.0f;
    // A block of 512 samples spans two hops of 256, so the figure spreads the cost of the
    // transforms over all samples.
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(stft(x += 0.001f));
    state.SetItemsProcessed(state.iterations() * blockSize);
}

} // namespace

BENCHMARK(BM_Sine);
BENCHMARK(BM_DwoTriangle);
BENCHMARK(BM_Saw);
BENCHMARK(BM_Dsf);
BENCHMARK(BM_ComplexSine);
BENCHMARK(BM_PinkNoise);
BENCHMARK(BM_DelayLinear);
BENCHMARK(BM_DelayModulated);
BENCHMARK(BM_CombCubic);
BENCHMARK(BM_EchoLinear);
BENCHMARK(BM_Biquad);
BENCHMARK(BM_BiquadSweep);
BENCHMARK(BM_Stft1024Hop256);
