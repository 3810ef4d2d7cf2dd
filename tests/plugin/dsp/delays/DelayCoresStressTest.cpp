/*
 * Draws random settings for the delay, pitch, freeze and diffuser cores and passes them one by one
 * to a shared stress check. Cores owns the processors, and list() wraps them as entries made of a
 * name, a function that applies drawn settings and a function that processes one stereo frame.
 * Both functions reach the processors through the captured Cores object, which therefore has to
 * outlive the list. The sample rate is set before the cores are built, and announced once more
 * before the first one runs.
 */
#include "plugin/dsp/CoreStressSupport.h"
#include "dsp/reverbs/DiffuserCombPair.h"
#include "dsp/delays/QMBufferFreeze.h"
#include "dsp/filters/QMCombFilter.h"
#include "dsp/pitch/QMGlitchShiftingDelay.h"
#include "dsp/pitch/QMGranulator.h"
#include "dsp/delays/QMInstantDelay.h"
#include "dsp/delays/QMLinearDelay.h"
#include "dsp/modeffects/QMModulatingDelay.h"
#include "dsp/pitch/QMPitchShiftingDelay.h"
#include "dsp/delays/QMTapeDelay.h"
#include "dsp/delays/QMWindowedDelay.h"
#include "dsp/delays/QMWindowedMultitapDelay.h"
#include "dsp/delays/QMWindowedReverseDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace coreStress;

// The two draws can add up to 1.5, more than a decaying loop allows. The setters scale such a pair
// down together, so 1.0 and 0.5 are held as 0.66 and 0.33, a sum of 0.99.
void setFeedback(QMFeedbackEffect& fx, Settings& s)
{
    fx.setFeedback(s.range(0.0f, 1.0f));
    fx.setCrossFeedback(s.range(0.0f, 0.5f));
}

// The cutoff ranges overlap on purpose of coverage: a high-pass at 2000 Hz can meet a low-pass at
// 200 Hz, which leaves the loop almost no passband. The new cutoffs are set as smoother targets,
// so they are approached rather than jumped to.
void setLoop(QMFilteredFeedbackEffect& fx, Settings& s)
{
    setFeedback(fx, s);
    fx.loopFilters.highPass.cutoffSmoother.setTarget(s.range(20.0f, 2000.0f));
    fx.loopFilters.lowPass.cutoffSmoother.setTarget(s.range(200.0f, 20000.0f));
    fx.saturation.setType(s.integer(0, 10));
}

// The functions returned by list() hold a pointer to this object, so copying or moving it does not
// carry them along: they would go on using the old one.
struct Cores
{
    // The arguments are the starting delay and the buffer length, both in seconds. The settings
    // below draw delays up to the second value, so raise the two together.
    QMLinearDelay linear{0.01f, 1.0f};
    QMModulatingDelay modulating{0.01f, 0.5f};
    QMCombFilter comb;
    // The 10 equals the longest delay time drawn for this core in list().
    QMWindowedDelay windowed{10.0f, 2};
    QMInstantDelay instant;
    // The 16 is also the upper bound for activeTaps in list(); a larger draw would ask for more
    // taps than the core was built with.
    QMWindowedMultitapDelay multitap{10.0f, 16};
    QMWindowedReverseDelay reverse;
    QMPitchShiftingDelay pitchDelay;
    QMGlitchShiftingDelay glitch;
    QMPitchShifter shifter{1.0f};
    QMGranulator granulator;
    QMBufferFreeze freezeLeft, freezeRight;
    QMTapeDelay tape;
    DiffuserCombPair diffuserLeft, diffuserRight;
    // Comb gains written by a settings function and read by the matching process function. The
    // linear and modulating entries share them, so running these two interleaved would let one
    // overwrite the other's gains.
    float ff = 0.0f, fb = 0.0f;

    std::vector<Core> list()
    {
        return {
            {"linear",
             [this](Settings& s)
             {
                 // A draw of 1.0 asks for the full buffer length, which puts the read position at
                 // the wrap. The flag chooses between a target rounded to whole samples and a
                 // fractional one.
                 linear.setDelay(s.range(0.0f, 1.0f), s.flag());
                 ff = s.range(-0.99f, 0.99f);
                 fb = s.range(-0.99f, 0.99f);
             },
             [this](StereoFrame x)
             {
                 return StereoFrame{linear.process(x.left), linear.processComb(x.right, ff, fb)};
             }},
            {"modulating",
             [this](Settings& s)
             {
                 modulating.setDelay(s.range(0.0f, 0.4f));
                 // The second value is the swing of the read position in samples. At 44.1 kHz a
                 // delay of 0.4 s leaves 4410 samples of the 0.5 s buffer, ample for a swing of
                 // 100, while at a delay near zero the swing is larger than the delay itself.
                 modulating.update(s.range(0.0f, 10.0f), s.range(0.0f, 100.0f));
                 ff = s.range(-0.99f, 0.99f);
                 // Equal and opposite gains turn the comb into an all-pass, so at a steady delay
                 // it changes phase but not level.
                 fb = -ff;
             },
             [this](StereoFrame x)
             {
                 return StereoFrame{modulating.processComb(x.left, ff, fb), 0.0f};
             }},
            {"comb",
             [this](Settings& s)
             {
                 // The delay is one period, so 0.05 Hz asks for 20 s and 20000 Hz for about 2.2
                 // samples at 44.1 kHz.
                 comb.frequency.setTarget(s.range(0.05f, 20000.0f));
                 comb.setFeedback(s.range(-0.99f, 0.99f));
                 comb.loopFilter.cutoffSmoother.setTarget(s.range(20.0f, 20000.0f));
             },
             [this](StereoFrame x)
             {
                 // The right input picks the path, so mono and stereo calls mix on the same state:
                 // {0.3, 0.95} runs 0.3 through processMono, {0.3, 0.5} goes through
                 // processStereo.
                 return x.right > 0.9f ? StereoFrame{comb.processMono(x.left), 0.0f} : comb.processStereo(x);
             }},
            {"windowed",
             [this](Settings& s)
             {
                 windowed.setDelayTimes(s.range(0.001f, 10.0f), s.range(0.001f, 10.0f));
                 setLoop(windowed, s);
             },
             [this](StereoFrame x)
             {
                 return windowed.processStereo(x);
             }},
            {"instant",
             [this](Settings& s)
             {
                 instant.setDelayTime(s.range(0.001f, 10.0f));
                 // Full jitter can place a tap at up to twice the set time, so long delays
                 // combined with high jitter press on the far end of the line.
                 instant.jitter = s.range(0.0f, 1.0f);
                 setLoop(instant, s);
             },
             [this](StereoFrame x)
             {
                 return instant.processStereo(x);
             }},
            {"multitap",
             [this](Settings& s)
             {
                 multitap.setDelayTimes(s.range(0.001f, 10.0f), s.range(0.001f, 10.0f));
                 multitap.activeTaps = s.integer(2, 16);
                 multitap.space = s.range(0.0f, 4.0f);
                 multitap.amps = s.range(0.0f, 2.0f);
                 setLoop(multitap, s);
             },
             [this](StereoFrame x)
             {
                 return x.right > 0.9f ? StereoFrame{multitap.processMono(x.left), 0.0f}
                                       : multitap.processStereo(x);
             }},
            {"reverse",
             [this](Settings& s)
             {
                 reverse.setDelayTimes(s.range(0.001f, 10.0f), s.range(0.001f, 10.0f));
                 setLoop(reverse, s);
             },
             [this](StereoFrame x)
             {
                 return reverse.processStereo(x);
             }},
            {"pitchDelay",
             [this](Settings& s)
             {
                 pitchDelay.setDelayTimes(s.range(0.0f, 10.0f), s.range(0.0f, 10.0f));
                 pitchDelay.leftShifter.setPitchRatio(s.range(0.25f, 4.0f));
                 pitchDelay.rightShifter.setPitchRatio(s.range(0.25f, 4.0f));
                 // The right shifter keeps its own windowRandomness, so the two channels run with
                 // different window settings.
                 pitchDelay.leftShifter.windowRandomness = s.range(0.0f, 0.25f);
                 setLoop(pitchDelay, s);
             },
             [this](StereoFrame x)
             {
                 return pitchDelay.processStereo(x);
             }},
            {"glitch",
             [this](Settings& s)
             {
                 glitch.setDelayTimes(s.range(0.0f, 1.0f), s.range(0.0f, 1.0f));
                 glitch.leftShifter.setPitchRatio(s.range(0.25f, 4.0f));
                 glitch.rightShifter.setPitchRatio(s.range(0.25f, 4.0f));
                 setLoop(glitch, s);
             },
             [this](StereoFrame x)
             {
                 return glitch.processStereo(x);
             }},
            {"shifter",
             [this](Settings& s)
             {
                 // Reaches down to 0, where the delay entries above stop at 0.25, so a ratio that
                 // has no finite value in octaves is covered as well.
                 shifter.setPitchRatio(s.range(0.0f, 4.0f));
                 shifter.windowSeconds = s.range(0.001f, 0.25f);
                 shifter.windowRandomness = s.range(0.0f, 0.25f);
                 shifter.fixedRate = s.flag();
             },
             [this](StereoFrame x)
             {
                 return StereoFrame{shifter.process(x.left), 0.0f};
             }},
            {"granulator",
             [this](Settings& s)
             {
                 QMGrainCloud& c = granulator.getGrainCloud();
                 // Dividing by the sample rate turns a per-second figure into a per-sample one:
                 // 200 at 44100 Hz becomes about 0.0045.
                 c.rate = s.range(0.0f, 200.0f) / rate;
                 c.rateDeviation = s.range(0.0f, 1.0f);
                 c.pitch = s.range(-2.0f, 2.0f);
                 c.pitchDeviation = s.range(0.0f, 1.0f);
                 // Zero is a possible length, so code that divides by the grain length meets its
                 // worst case here.
                 c.grainLength = s.integer(0, 88200);
                 c.sizeDeviation = s.range(0.0f, 1.0f);
                 c.speed = s.range(-2.0f, 2.0f);
                 c.position = s.range(0.0f, 88199.0f);
                 c.positionDeviation = s.range(0.0f, 1.0f);
                 c.spread = s.range(0.0f, 1.0f);
                 granulator.setFreeze(s.range(0.0f, 1.0f));
                 // Clearing is kept to a rare draw; otherwise the granulator would seldom hold
                 // enough sound for the other settings to act on.
                 if (s.integer(0, 20) == 0)
                     granulator.clear();
             },
             [this](StereoFrame x)
             {
                 return x.right > 0.9f ? StereoFrame{granulator.processMono(x.left), 0.0f}
                                       : granulator.processStereo(x);
             }},
            {"freeze",
             [this](Settings& s)
             {
                 // The draws sit inside the loop, so left and right get independent sizes and
                 // flags.
                 for (QMBufferFreeze* f : {&freezeLeft, &freezeRight})
                 {
                     f->setSize(s.range(0.01f, 10.0f));
                     f->setFrozen(s.flag());
                     f->setReverse(s.flag());
                     f->setSmooth(s.flag());
                 }
             },
             [this](StereoFrame x)
             {
                 return StereoFrame{freezeLeft.process(x.left), freezeRight.process(x.right)};
             }},
            {"tape",
             [this](Settings& s)
             {
                 // Short enough that the echoes come back within the run.
                 tape.leftDelay.setTarget(s.range(0.0f, 1.0f));
                 // When the first draw gives 0 the second is not made, so the count of random
                 // numbers used varies and later settings shift with it.
                 tape.rightDelay.setTarget(s.integer(0, 50) == 0 ? 10.0f : s.range(0.0f, 1.0f));
                 tape.wow.setTarget(s.range(0.0f, 1.0f));
                 setLoop(tape, s);
             },
             [this](StereoFrame x)
             {
                 return x.right > 0.9f ? StereoFrame{tape.processMono(x.left), 0.0f} : tape.processStereo(x);
             }},
            {"diffuser",
             [this](Settings& s)
             {
                 // Drawn once and given to both channels and both halves of each pair, unlike the
                 // freeze settings above.
                 const float g = s.range(-0.95f, 0.95f);
                 for (DiffuserCombPair* d : {&diffuserLeft, &diffuserRight})
                 {
                     d->first.fbk(g);
                     d->second.fbk(g);
                 }
             },
             [this](StereoFrame x)
             {
                 return StereoFrame{diffuserLeft.process(x.left), diffuserRight.process(x.right)};
             }},
        };
    }
};

TEST(DelayCoresStress, RandomSettingsStayFiniteAllocateNothingAndGoQuiet)
{
    // Must come before the cores: delay lines take their size from the master rate when they are
    // built.
    ScopedMasterRate master(rate);
    auto cores = std::make_unique<Cores>();
    // Prepare-time notification, as the processor gives it: sizes and ramp lengths settle here.
    gam::Domain::master().spu(rate);

    // The cores run in turn on one Cores object under the same limits, so loosening a limit for
    // one loosens it for the rest.
    for (const Core& core : cores->list())
        expectCoreSurvivesStress(core, {.silenceSeconds = 20, .loudestBelow = 1e4f, .loudestAbove = 0.1f});
}

} // namespace
