// Per-sample cost of the Ringo, Wavefold, Harmonic, VOSIM, Pulsar, SumSyn, Chaos, Circuit Bent, XOR Squares,
// Noise, Dust and Crackle kinds, mono and stereo, run in blocks of 512 with a pitch update every 100
// samples as a voice runs them; the cost of building each (a voice holds 2 x 8 of every kind); and the
// logistic map's step.
#include "synth/QMLogisticMap.h"
#include "synth/QMNoiseColor.h"
#include "synth/QMNoiseCrackle.h"
#include "synth/QMNoiseDust.h"
#include "synth/QMOscBentSquare.h"
#include "synth/QMOscChaos.h"
#include "synth/QMOscCircuitBent.h"
#include "synth/QMOscHarmonic.h"
#include "synth/QMOscPulsar.h"
#include "synth/QMOscSumSyn.h"
#include "synth/QMOscTripleRing.h"
#include "synth/QMOscVOSIM.h"
#include "synth/QMOscWavefold.h"

#include "OscillatorBenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{

using zezi::bench::blockSize;

// Every control away from its ends, so every path of a kind is taken: Pulsar masks and draws, Dust fires
// often and its centres wander, Crackle mixes both recurrences through both filters.
template <class Kind, bool stereo> void BM_Kind(benchmark::State& state)
{
    zezi::bench::runKind<Kind, stereo>(state, 0.7f, 0.4f, 0.6f);
}

template <class Kind> void BM_Build(benchmark::State& state)
{
    for (auto _ : state)
    {
        Kind kind;
        benchmark::DoNotOptimize(&kind);
    }
    state.SetItemsProcessed(state.iterations());
}

#define ZEZI_KIND_BENCH(Kind)                                                                                \
    BENCHMARK_TEMPLATE(BM_Kind, Kind, false)->Name(#Kind "/mono");                                           \
    BENCHMARK_TEMPLATE(BM_Kind, Kind, true)->Name(#Kind "/stereo");                                          \
    BENCHMARK_TEMPLATE(BM_Build, Kind)->Name(#Kind "/build");

ZEZI_KIND_BENCH(QMOscTripleRing)
ZEZI_KIND_BENCH(QMOscWavefold)
ZEZI_KIND_BENCH(QMOscHarmonic)
ZEZI_KIND_BENCH(QMOscVOSIM)
ZEZI_KIND_BENCH(QMOscPulsar)
ZEZI_KIND_BENCH(QMOscSumSyn)
ZEZI_KIND_BENCH(QMOscChaos)
ZEZI_KIND_BENCH(QMOscCircuitBent)
ZEZI_KIND_BENCH(QMOscBentSquare)
ZEZI_KIND_BENCH(QMNoiseColor)
ZEZI_KIND_BENCH(QMNoiseDust)
ZEZI_KIND_BENCH(QMNoiseCrackle)

void BM_LogisticMap(benchmark::State& state)
{
    QMLogisticMap map;
    map.setParameter(0.9f);
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize(map.next());
    state.SetItemsProcessed(state.iterations() * blockSize);
}
BENCHMARK(BM_LogisticMap);

} // namespace
