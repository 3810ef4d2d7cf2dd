// Per-frame cost of the delay lines, windowed and pitch-shifting delays,
// granulator, buffer freeze, tape delay and diffuser.
#include "dsp/reverbs/DiffuserCombPair.h"
#include "dsp/delays/QMBufferFreeze.h"
#include "dsp/filters/QMCombFilter.h"
#include "dsp/pitch/QMGlitchShiftingDelay.h"
#include "dsp/pitch/QMGranulator.h"
#include "dsp/delays/QMInstantDelay.h"
#include "dsp/delays/QMLinearDelay.h"
#include "dsp/modeffects/QMModulatingDelay.h"
#include "dsp/pitch/QMPitchShifter.h"
#include "dsp/pitch/QMPitchShiftingDelay.h"
#include "dsp/delays/QMTapeDelay.h"
#include "dsp/delays/QMWindowedDelay.h"
#include "dsp/delays/QMWindowedMultitapDelay.h"
#include "dsp/delays/QMWindowedReverseDelay.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace benchSupport;

// The line is built and set up before runFrames starts the timed loop, so only process calls are
// measured. Nothing resets it between passes, so its state carries on while the same 512 tones
// repeat.
void BM_LinearDelayProcess(benchmark::State& state)
{
    // Declared before the line, so it is destroyed after it: the core never outlives the domain it
    // was given. The other benchmarks that use a domain keep the same order.
    gam::Domain d(rate);
    QMLinearDelay line(0.005f, 0.1f);
    line.setDomain(d);
    runFrames(state, [&](float x) { return line.process(x); });
}
BENCHMARK(BM_LinearDelayProcess);

void BM_ModulatingDelayComb(benchmark::State& state)
{
    gam::Domain d(rate);
    QMModulatingDelay line(0.02f, 0.1f);
    line.setDomain(d);
    // Called once, ahead of the loop, so the figure covers processComb alone and not the cost of
    // moving the delay.
    line.update(0.5f, 16.0f);
    float ff = -0.6f, fb = 0.6f;
    runFrames(state, [&](float x) { return line.processComb(x, ff, fb); });
}
BENCHMARK(BM_ModulatingDelayComb);

void BM_CombFilterStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMCombFilter comb;
    comb.setDomain(d);
    comb.frequency.jumpTo(220.0f);
    comb.setFeedback(0.8f);
    // The right channel gets the left one inverted, so the two channels carry different samples
    // from the same mono block.
    runFrames(state, [&](float x) { return comb.processStereo({x, -x}); });
}
BENCHMARK(BM_CombFilterStereo);

// Gives the stereo delays one common state, so their figures can be compared: same domain, times
// and feedback. Works for any type with these four methods. The reset comes last, so whatever a
// benchmark sets after this call, such as jitter, taps or pitch ratios, is applied to a delay that
// has already been reset.
template <class Delay> void setUpDelay(Delay& delay, gam::Domain& d)
{
    delay.setDomain(d);
    delay.setDelayTimes(0.25f, 0.3f);
    delay.setFeedback(0.5f);
    delay.reset();
}

void BM_WindowedDelayStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMWindowedDelay delay(10.0f, 2);
    setUpDelay(delay, d);
    runFrames(state, [&](float x) { return delay.processStereo({x, x}); });
}
BENCHMARK(BM_WindowedDelayStereo);

void BM_InstantDelayStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMInstantDelay delay;
    setUpDelay(delay, d);
    delay.jitter = 0.5f;
    runFrames(state, [&](float x) { return delay.processStereo({x, x}); });
}
BENCHMARK(BM_InstantDelayStereo);

void BM_MultitapDelayStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    // Built with 16 in both runs, the largest argument registered below; only activeTaps differs,
    // so the gap between the runs is the cost of 12 more taps. Raise this number if a larger
    // argument is added.
    QMWindowedMultitapDelay delay(10.0f, 16);
    setUpDelay(delay, d);
    delay.activeTaps = int(state.range(0));
    runFrames(state, [&](float x) { return delay.processStereo({x, x}); });
}
BENCHMARK(BM_MultitapDelayStereo)->Arg(4)->Arg(16);

void BM_ReverseDelayStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMWindowedReverseDelay delay;
    setUpDelay(delay, d);
    runFrames(state, [&](float x) { return delay.processStereo({x, x}); });
}
BENCHMARK(BM_ReverseDelayStereo);

void BM_PitchShifterProcess(benchmark::State& state)
{
    gam::Domain d(rate);
    QMPitchShifter shifter(1.0f);
    shifter.setDomain(d);
    shifter.setPitchRatio(1.5f);
    runFrames(state, [&](float x) { return shifter.process(x); });
}
BENCHMARK(BM_PitchShifterProcess);

void BM_PitchShiftingDelayStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMPitchShiftingDelay delay;
    setUpDelay(delay, d);
    // The two sides get different ratios, 2 and 0.5, so one frame covers a shift in each
    // direction.
    delay.leftShifter.setPitchRatio(2.0f);
    delay.rightShifter.setPitchRatio(0.5f);
    runFrames(state, [&](float x) { return delay.processStereo({x, x}); });
}
BENCHMARK(BM_PitchShiftingDelayStereo);

void BM_GlitchShiftingDelayStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMGlitchShiftingDelay delay;
    setUpDelay(delay, d);
    // Only the left ratio is set; the right shifter runs at its default.
    delay.leftShifter.setPitchRatio(1.5f);
    runFrames(state, [&](float x) { return delay.processStereo({x, x}); });
}
BENCHMARK(BM_GlitchShiftingDelayStereo);

// Cost grows with the number of playing grains: about rate x length of them.
void BM_GranulatorStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMGranulator gran;
    gran.setDomain(d);
    QMGrainCloud& cloud = gran.getGrainCloud();
    // The argument is grains per second and the cloud takes grains per sample: 30 / 48000 =
    // 0.000625. Times the length of 4800 that makes about 3 grains playing at once, and 30 for the
    // argument 300.
    cloud.rate = double(state.range(0)) / rate;
    cloud.grainLength = 4800;
    cloud.pitchDeviation = 0.1;
    cloud.positionDeviation = 0.1;
    // One second of input, ten grain lengths, runs untimed, so the measurement starts with the
    // cloud already populated and not during its build-up.
    for (int i = 0; i < 48000; ++i)
        gran.processStereo({0.1f, 0.1f});
    runFrames(state, [&](float x) { return gran.processStereo({x, x}); });
}
BENCHMARK(BM_GranulatorStereo)->Arg(30)->Arg(300);

void BM_BufferFreezeLooping(benchmark::State& state)
{
    gam::Domain d(rate);
    QMBufferFreeze freeze;
    freeze.setDomain(d);
    freeze.setSize(0.25f);
    // A second of constant signal goes in before the freeze, so there is recorded material to
    // loop. Freezing first would leave this input out of the recording stage.
    for (int i = 0; i < 48000; ++i)
        freeze.process(0.1f);
    freeze.setFrozen(true);
    runFrames(state, [&](float x) { return freeze.process(x); });
}
BENCHMARK(BM_BufferFreezeLooping);

void BM_TapeDelayStereo(benchmark::State& state)
{
    gam::Domain d(rate);
    QMTapeDelay tape;
    // Set up by hand and not through setUpDelay, because the times are targets on leftDelay and
    // rightDelay here. The reset still follows all the settings.
    tape.setDomain(d);
    tape.leftDelay.setTarget(0.3f);
    tape.rightDelay.setTarget(0.35f);
    tape.wow.setTarget(0.5f);
    tape.setFeedback(0.5f);
    tape.reset();
    runFrames(state, [&](float x) { return tape.processStereo({x, x}); });
}
BENCHMARK(BM_TapeDelayStereo);

// The pair takes no domain, so the benchmark rate has no part in this figure.
void BM_DiffuserPair(benchmark::State& state)
{
    DiffuserCombPair pair;
    runFrames(state, [&](float x) { return pair.process(x); });
}
BENCHMARK(BM_DiffuserPair);

} // namespace
