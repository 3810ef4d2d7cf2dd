// Cost of one stereo frame through the synthesizer filter bank, per type: with
// the cutoff settled (one smoother step per sample) and with it sweeping
// (coefficients recomputed every sample), as a voice runs it.
#include "dsp/filters/ZeziFilterBank.h"
#include "gam/Domain.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

void runBank(benchmark::State& state, bool sweep)
{
    gam::Domain domain(96000.0);
    ZeziFilterBank bank;
    bank.setDomain(domain);
    bank.setCutoff(1200.0f);
    bank.setResonance(6.0f);
    bank.setDrive(0.4f);
    bank.setFilterType(int(state.range(0)));
    bank.reset();

    float phase = 0.0f;
    long n = 0;
    for (auto _ : state)
    {
        if (sweep && (n & 63) == 0)
            bank.setCutoff((n & 64) != 0 ? 300.0f : 6000.0f);
        ++n;
        phase += 0.0314f;
        if (phase > 3.14159f)
            phase -= 6.28318f;
        bank.activeFilter->updateCoefficients();
        const StereoFrame y = bank.processStereo({phase, -phase});
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(sweep ? "sweeping cutoff" : "settled cutoff");
}

void FilterBankSettled(benchmark::State& state)
{
    runBank(state, false);
}

void FilterBankSweeping(benchmark::State& state)
{
    runBank(state, true);
}

} // namespace

BENCHMARK(FilterBankSettled)->DenseRange(0, 14)->ArgName("type");
BENCHMARK(FilterBankSweeping)->DenseRange(0, 14)->ArgName("type");
