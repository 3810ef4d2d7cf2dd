/*
 * Puts the dynamics, shaper and stereo cores through the shared stress run of random settings,
 * loud noise and long silence. One object owns all the processors and wraps them as pairs of
 * callbacks, one that draws new settings for each block and one that processes a frame. The test
 * fixes the sample rate, builds the processors, announces the rate again, seeds the random ones
 * and then runs the cores one after another. The wrappers point back into the owning object, so it
 * has to outlive them and stay at its address.
 */
#include "CoreStressSupport.h"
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

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace coreStress;

// The effects' control maps: attack 1..500 ms, release 1..2000 ms, knee 0..72 dB.
void setCompressor(QMCompressor& c, Settings& s)
{
    c.setThreshold(s.range(-80.0f, 0.0f));
    c.setRatio(s.range(0.5f, 100.0f));
    c.setKnee(s.range(0.0f, 72.0f));
    // In seconds. The shortest attack, 20 microseconds, is about 0.88 of a sample at 44100 Hz, so
    // times below one sample are covered too.
    c.setAttack(s.range(0.00002f, 0.5f));
    c.setRelease(s.range(0.001f, 2.0f));
    // The range starts below zero, so negative lookahead is covered, and the flag is drawn anew
    // for each block while audio is running.
    c.setLookahead(s.range(-0.1f, 0.3f), s.flag());
    c.inputGain.setTarget(s.range(0.0f, 4.0f));
    c.outputGain.setTarget(s.range(0.0f, 2.8f));
    c.getLevelMeter().peakMode = s.flag();
}

// Adds the wet and the dry path of a dynamics core for one frame. Both are called for each frame,
// whichever form is chosen, so the dry delay moves on in step with the processing. The same signal
// is passed for both inputs of the process call.
template <class C> StereoFrame runDynamics(C& c, StereoFrame x)
{
    // Noise in -1..1 takes the mono form for about one sample in 20, and the blocks at double
    // level for more than one in four. The silence has right = 0 and so runs through the stereo
    // form alone.
    if (x.right > 0.9f)
        return {c.processMono(x.left, x.left) + c.delayDryMono(x.left), 0.0f};
    const StereoFrame wet = c.processStereo(x, x);
    const StereoFrame dry = c.delayDryStereo(x);
    return {wet.left + dry.left, wet.right + dry.right};
}

// Owns the processors under test. Two of them, the bitcrusher and the rate reducer, are run in
// series as a single core.
struct Cores
{
    QMCompressor compressor{0.02, 0.02};
    QMLimiter limiter{0.00002, 0.5};
    QMCompressorWithFilter sidechain{0.02, 0.02};
    QMAutoCompressor autoCompressor{0.02, 0.02};
    QMGate gate{0.02, 0.02};
    QMWavesetProcessor waveset;
    QMChebyshev chebyshev;
    QMOverdrive overdrive;
    QMMultimodeBitcrusher crusher;
    QMSamplingRate reducer;
    QMMSEncoder msEncoder;
    QMStereoWidener widener;

    // The callbacks capture this, so they are valid only while this object lives and is not moved.
    // They are built before the allocation counter starts, so their own memory is not counted.
    std::vector<Core> list()
    {
        return {
            {"compressor", [this](Settings& s) { setCompressor(compressor, s); },
             [this](StereoFrame x)
             {
                 return runDynamics(compressor, x);
             }},
            {"limiter",
             [this](Settings& s)
             {
                 // Settings of its own instead of setCompressor, with the lookahead switched on
                 // throughout.
                 limiter.setThreshold(s.range(-24.0f, 0.0f));
                 limiter.setRelease(s.range(0.001f, 2.0f));
                 limiter.setLookahead(s.range(0.0f, 0.2f), true);
             },
             [this](StereoFrame x)
             {
                 return runDynamics(limiter, x);
             }},
            {"sidechain",
             [this](Settings& s)
             {
                 setCompressor(sidechain, s);
                 sidechain.setSidechainFilter(s.range(20.0f, 20000.0f), s.range(0.0f, 1.0f));
             },
             [this](StereoFrame x)
             {
                 return runDynamics(sidechain, x);
             }},
            {"autoCompressor",
             [this](Settings& s)
             {
                 setCompressor(autoCompressor, s);
                 // Must follow setCompressor, which draws a random lookahead; this replaces it
                 // with a fixed 6 ms.
                 autoCompressor.setLookahead(0.006, true);
                 autoCompressor.autoThreshold = s.flag();
                 autoCompressor.setPeakDetection(s.flag());
                 autoCompressor.setSidechainFilter(s.range(20.0f, 20000.0f), s.range(0.0f, 1.0f));
             },
             [this](StereoFrame x)
             {
                 return runDynamics(autoCompressor, x);
             }},
            {"gate",
             [this](Settings& s)
             {
                 gate.setThreshold(s.range(-100.0f, 0.0f));
                 gate.setHysteresis(s.range(-80.0f, 0.0f));
                 gate.setAttack(s.range(0.001f, 0.5f));
                 gate.setRelease(s.range(0.001f, 2.0f));
                 gate.setHold(s.range(0.0f, 0.5f));
                 // The cube root keeps the ends 0 and 1 but pushes the draws upward: 0.125 becomes
                 // 0.5.
                 gate.setReduction(std::cbrt(s.range(0.0f, 1.0f)));
                 gate.setFlip(s.flag());
                 gate.setLookahead(s.range(-0.1f, 0.3f), s.flag());
                 gate.inputGain.setTarget(s.range(0.0f, 4.0f));
                 gate.outputGain.setTarget(s.range(0.0f, 2.8f));
                 gate.getLevelMeter().peakMode = s.flag();
             },
             [this](StereoFrame x)
             {
                 return runDynamics(gate, x);
             }},
            {"waveset",
             [this](Settings& s)
             {
                 // Each channel draws its own settings, so left and right can differ within a
                 // block.
                 for (QMWavesetDistortion* w : {&waveset.left, &waveset.right})
                 {
                     w->probability = s.range(0.0f, 1.0f);
                     w->sizeFraction = s.range(0.0f, 1.0f);
                     // Includes 0, the empty group, as an edge case.
                     w->setsPerGroup = s.integer(0, 100);
                     w->smooth = s.flag();
                 }
                 waveset.setGain(s.range(-1.0f, 1.0f));
             },
             [this](StereoFrame x)
             {
                 // The mono form returns one sample, which goes out on the left with the right set
                 // to zero.
                 return x.right > 0.9f ? StereoFrame{waveset.processMono(x.left), 0.0f}
                                       : waveset.processStereo(x);
             }},
            {"chebyshev",
             [this](Settings& s)
             {
                 for (int i = 0; i < QMChebyshev::numHarmonics; ++i)
                     chebyshev.setHarmonicGain(i, s.range(0.0f, 1.0f));
             },
             [this](StereoFrame x)
             {
                 return x.right > 0.9f ? StereoFrame{chebyshev.processMono(x.left), 0.0f}
                                       : chebyshev.processStereo(x);
             }},
            {"overdrive",
             [this](Settings& s)
             {
                 // A threshold of exactly 0 comes up often, because the draw returns an end of its
                 // range about one time in five.
                 overdrive.threshold.setTarget(s.range(0.0f, 0.5f));
                 overdrive.inputGain.setTarget(s.range(0.0f, 16.0f));
                 overdrive.outputGain.setTarget(s.range(0.0f, 2.0f));
             },
             [this](StereoFrame x)
             {
                 return x.right > 0.9f ? StereoFrame{overdrive.processMono(x.left), 0.0f}
                                       : overdrive.processStereo(x);
             }},
            {"crusher",
             [this](Settings& s)
             {
                 // The draw starts at -1, so a negative mode has to be survived as well.
                 crusher.mode = s.integer(-1, 6);
                 crusher.setBits(s.range(0.0f, 1.0f));
                 reducer.rateSmoother.setTarget(s.range(0.0f, 1.0f));
             },
             [this](StereoFrame x)
             {
                 if (x.right > 0.9f)
                     return StereoFrame{
                         // The crossfade takes the untouched and the crushed sample, and the
                         // reducer works on the mix, so its state advances once per frame in
                         // either form.
                         reducer.processMono(crusher.crossfade.mix(x.left, crusher.processSample(x.left))),
                         0.0f};
                 return reducer.processStereo(crusher.crossfade.mixStereo(x, crusher.processStereo(x)));
             }},
            {"msEncoder",
             [this](Settings& s)
             {
                 msEncoder.width.setTarget(s.range(0.0f, 1.0f));
                 // The bypass may flip at any block, so switching is tested under signal and not
                 // only at rest.
                 msEncoder.bypass.switchTo(s.flag() ? 1.0f : 0.0f);
             },
             [this](StereoFrame x)
             {
                 return msEncoder.processStereo(x);
             }},
            {"widener",
             [this](Settings& s)
             {
                 widener.mode = s.integer(-1, 8);
                 widener.width = s.range(0.0f, 1.0f);
                 widener.monoPreview = s.flag();
             },
             [this](StereoFrame x)
             {
                 return widener.processStereo(x);
             }},
        };
    }
};

TEST(DynamicsShapersStress, RandomSettingsStayFiniteAllocateNothingAndGoQuiet)
{
    // Declared before the cores, so it is destroyed after them and they see the test rate for
    // their whole life.
    ScopedMasterRate master(rate);
    auto cores = std::make_unique<Cores>();
    // Prepare-time notification, as the processor gives it: buffers are sized here.
    gam::Domain::master().spu(rate);
    // Fixed seeds make a failure repeat from run to run.
    cores->widener.seed(5);
    for (QMWavesetDistortion* w : {&cores->waveset.left, &cores->waveset.right})
        w->seed(9);

    // The loud part is 400 * 256 = 102400 frames, about 2.3 s, and the silence is 220500. The
    // upper limit is wide because gains multiply and every eighth block is at double level; the
    // lower one catches a core that has gone mute, which would pass the other checks.
    for (const Core& core : cores->list())
        expectCoreSurvivesStress(core, {.silenceSeconds = 5,
                                        .loudestBelow = 1e6f,
                                        .loudestAbove = 0.1f,
                                        .louderEveryEighthBlock = true});
}

} // namespace
