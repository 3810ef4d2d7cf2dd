// Per-sample cost of the simple, FM, swarm, Smokestack, Subliminal and Superliminal oscillator kinds,
// mono and stereo, run in blocks of 512 with a pitch update every 100 samples as a voice runs them.
#include "synth/QMOscFM.h"
#include "synth/QMOscFMThree.h"
#include "synth/QMOscFMTwo.h"
#include "synth/QMOscSimpleSaw.h"
#include "synth/QMOscSimpleSine.h"
#include "synth/QMOscSimpleSquare.h"
#include "synth/QMOscSimpleTri.h"
#include "synth/QMOscSquarestack.h"
#include "synth/QMOscSubliminal.h"
#include "synth/QMOscSuperliminal.h"
#include "synth/QMOscSupersaw.h"
#include "synth/QMOscSupersine.h"
#include "synth/QMOscSupersquare.h"

#include "OscillatorBenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{

// Every control away from its ends, so every pair of a swarm sounds and every path of a kind is taken.
template <class Kind, bool stereo> void BM_Kind(benchmark::State& state)
{
    zezi::bench::runKind<Kind, stereo>(state, 0.9f, 0.6f, 0.4f);
}

#define ZEZI_KIND_BENCH(Kind)                                                                                \
    BENCHMARK_TEMPLATE(BM_Kind, Kind, false)->Name(#Kind "/mono");                                           \
    BENCHMARK_TEMPLATE(BM_Kind, Kind, true)->Name(#Kind "/stereo");

ZEZI_KIND_BENCH(QMOscSimpleSine)
ZEZI_KIND_BENCH(QMOscSimpleTri)
ZEZI_KIND_BENCH(QMOscSimpleSaw)
ZEZI_KIND_BENCH(QMOscSimpleSquare)
ZEZI_KIND_BENCH(QMOscFM)
ZEZI_KIND_BENCH(QMOscFMTwo)
ZEZI_KIND_BENCH(QMOscFMThree)
ZEZI_KIND_BENCH(QMOscSupersine)
ZEZI_KIND_BENCH(QMOscSupersaw)
ZEZI_KIND_BENCH(QMOscSupersquare)
ZEZI_KIND_BENCH(QMOscSquarestack)
ZEZI_KIND_BENCH(QMOscSubliminal)
ZEZI_KIND_BENCH(QMOscSuperliminal)

} // namespace
