/*
 * Runs a set of audio effects through a shared stress check, each described by a name, a function
 * that draws random settings and a function that processes one stereo frame. One Cores object owns
 * the effects, and list() wraps them in entries whose functions work on those same effects through
 * a captured pointer. The test sets the master rate first, builds the effects, announces the rate
 * and then hands the entries one by one to expectCoreSurvivesStress. Since the effect state lives
 * in Cores and not in the entries, that object has to stay in place until the last check is over.
 */
#include "CoreStressSupport.h"
#include "dsp/modeffects/QMChorus.h"
#include "dsp/reverbs/QMDattorroReverb.h"
#include "dsp/modeffects/QMFlanger.h"
#include "dsp/modeffects/QMFrequencyShifter.h"
#include "dsp/reverbs/QMGigaReverb.h"
#include "dsp/modeffects/QMPhaser.h"
#include "dsp/pitch/QMPulsar.h"
#include "dsp/filters/QMResonatorBank.h"
#include "dsp/modeffects/QMRingMod.h"
#include "dsp/modeffects/QMRotarySpeaker.h"
#include "dsp/reverbs/QMSchroederReverb.h"
#include "dsp/modeffects/QMVibrato.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace coreStress;

// Mono now and then (a right input above 0.9 selects it).
template <class Stereo, class Mono> StereoFrame either(StereoFrame x, Stereo&& stereo, Mono&& mono)
{
    // The right input doubles as the switch, so one stream of frames can mix both paths: {0.2,
    // 0.95} gives {mono(0.2), 0}, while a right input of exactly 0.9f still goes to stereo.
    return x.right > 0.9f ? StereoFrame{mono(x.left), 0.0f} : stereo(x);
}

// Makes the same choice as either(), for effects reached through the QMEffectLR base, whose stereo
// call returns its result through its arguments.
StereoFrame reverb(QMEffectLR& r, StereoFrame x)
{
    if (x.right > 0.9f)
        return {r.processMono(x.left), 0.0f};
    // The output is read back from x, which is this function's own copy, so the caller's frame
    // keeps its values.
    r.processStereo(x.left, x.right);
    return x;
}

struct Cores
{
    QMGigaReverb giga{300.0};
    QMSchroederReverb schroeder;
    QMDattorroReverb dattorro;
    QMResonatorBank resonators{4};
    QMRotarySpeaker rotary;
    QMRingMod ring;
    QMFlanger flanger;
    QMChorus chorus;
    QMVibrato vibrato;
    QMPhaser phaser{48};
    QMFrequencyShifter shifter;
    QMPulsar pulsar{440.0f, 1.0, 2.0f, 1.0};

    Cores()
    {
        pulsar.mask = {1.0, 0.5, 0.25, 0.0}; // filled once; changed in place below
        pulsar.seed(99);
    }

    // Each call builds new entries over the same effects. The lambdas capture this, so the entries
    // must not outlive the Cores object, nor may it move while they are in use.
    std::vector<Core> list()
    {
        return {
            {"giga",
             [this](Settings& s)
             {
                 // The draws go past the 300.0 the constructor was given, so sizes on both sides
                 // of that value occur.
                 giga.setRoomSize(s.range(0.0f, 400.0f));
                 giga.setReverbTime(s.range(0.0f, 400.0f));
                 giga.setDamping(s.range(0.0f, 1.0f));
                 giga.setInputBandwidth(s.range(0.0f, 1.0f));
                 giga.setEarlyLevel(s.range(-100.0f, 6.0f));
                 giga.setTailLevel(s.range(-30.0f, 6.0f));
                 giga.setFlush(s.oneIn(10));
                 // Clearing comes after the setters, so when it is drawn the emptied reverb
                 // carries on with the new settings.
                 if (s.oneIn(40))
                     giga.clear();
             },
             [this](StereoFrame x)
             {
                 return reverb(giga, x);
             }},
            {"schroeder",
             [this](Settings& s)
             {
                 schroeder.setMode(s.integer(0, 9));
                 schroeder.inputGain = s.range(0.0f, 1.0f);
                 schroeder.setDecayTime(s.range(0.0f, 8.0f));
                 schroeder.setDamping(s.range(0.0f, 0.99f));
                 if (s.oneIn(40))
                     schroeder.clear();
             },
             [this](StereoFrame x)
             {
                 return reverb(schroeder, x);
             }},
            {"dattorro",
             [this](Settings& s)
             {
                 const float decay = s.range(0.0f, 0.999f);
                 const float d1 = s.range(0.0f, 0.99f);
                 dattorro.setInputBandwidth(s.range(0.0f, 1.0f));
                 dattorro.setDamping(s.range(0.0f, 1.0f));
                 dattorro.setDecay(decay);
                 // The second diffusion value is kept 0.125 away from the first, moving towards
                 // the middle so that it stays between 0 and 1: 0.4 gives 0.525 and 0.8 gives
                 // 0.675. d1 is drawn once beforehand because it is used three times.
                 dattorro.setDiffusion(d1, d1 < 0.5f ? d1 + 0.125f : d1 - 0.125f, s.range(0.0f, 0.7f),
                                       s.range(0.25f, 0.5f));
                 dattorro.setModulation(s.range(0.0f, 40.0f), s.range(0.0f, 100.0f));
                 if (s.oneIn(40))
                     dattorro.clear();
             },
             [this](StereoFrame x)
             {
                 return reverb(dattorro, x);
             }},
            {"resonators",
             [this](Settings& s)
             {
                 // The bound matches the count passed to the resonators' constructor and has to
                 // change with it.
                 for (size_t i = 0; i < 4; ++i)
                 {
                     // The draw is a frequency and the delay is its period, from 2.5 s at 0.4 Hz
                     // down to 50 microseconds at 20 kHz.
                     const double delay = 1.0 / double(s.range(0.4f, 20000.0f));
                     const double decay = double(s.range(-10.0f, 10.0f));
                     // The feedback is chosen so that the loop falls to 0.001 (-60 dB) after
                     // |decay| seconds: a delay of 0.01 s and a decay of 1 s make 100 passes, so
                     // each pass keeps 0.001^0.01, about 0.933. A negative decay gives the same
                     // size with a negative sign, and zero is handled apart because it would
                     // divide by zero.
                     const float fb =
                         decay == 0.0
                             ? 0.0f
                             : float(std::copysign(std::pow(0.001, delay / std::fabs(decay)), decay));
                     // Both channels share one delay and one feedback, so they differ only through
                     // their input and stored signal.
                     for (auto* c : {&resonators.leftResonators[i], &resonators.rightResonators[i]})
                     {
                         c->delay(delay);
                         c->fbk(fb);
                     }
                     resonators.gainSmoothers[i].setTarget(s.range(0.0f, 1.0f));
                 }
                 if (s.oneIn(40))
                     resonators.clear();
             },
             [this](StereoFrame x)
             {
                 return either(
                     x, [this](StereoFrame v) { return resonators.processStereo(v); },
                     [this](float v) { return resonators.processMono(v); });
             }},
            {"rotary",
             [this](Settings& s)
             {
                 rotary.setSpeed(s.range(0.0f, 20.0f));
                 rotary.setDepth(s.range(-1.0f, 2.0f));
                 rotary.setCrossoverFrequency(s.range(20.0f, 20000.0f));
             },
             [this](StereoFrame x)
             {
                 return either(
                     x, [this](StereoFrame v) { return rotary.processStereo(v); },
                     [this](float v) { return rotary.processMono(v); });
             }},
            {"ring",
             [this](Settings& s)
             {
                 ring.carrier.freq(s.range(0.0f, 20000.0f));
                 ring.blend = s.range(0.0f, 1.0f);
                 if (s.oneIn(40))
                     ring.clear();
             },
             [this](StereoFrame x)
             {
                 return either(
                     x, [this](StereoFrame v) { return ring.processStereo(v); },
                     [this](float v) { return ring.processMono(v); });
             }},
            {"flanger",
             [this](Settings& s)
             {
                 // Each side draws its own rate, so the two oscillators drift apart between
                 // settings changes.
                 flanger.leftOscillator.freq(s.range(0.0f, 20.0f));
                 flanger.rightOscillator.freq(s.range(0.0f, 20.0f));
                 // Delay times run from 1 to 11 ms, and the depth below from 0 to 10 ms.
                 flanger.delayTime.setTarget(0.001f + 0.01f * s.range(0.0f, 1.0f));
                 flanger.depth.setTarget(0.01f * s.range(0.0f, 1.0f));
                 flanger.setFeedback(0.9f * s.range(-1.0f, 1.0f));
                 flanger.setStereoPhase(s.range(0.0f, 1.0f));
                 if (s.oneIn(40))
                     flanger.clear();
             },
             [this](StereoFrame x)
             {
                 return either(
                     x, [this](StereoFrame v) { return flanger.processStereo(v); },
                     [this](float v) { return flanger.processMono(v); });
             }},
            {"chorus",
             [this](Settings& s)
             {
                 chorus.oscillator.freq(s.range(0.0f, 20.0f));
                 // Drawn once so that both combs get the same feedback, at most 0.9 in size.
                 const float fb = 0.9f * s.range(-1.0f, 1.0f);
                 chorus.leftComb.fbk(fb);
                 chorus.rightComb.fbk(fb);
                 chorus.depth.setTarget(s.range(0.0f, 1.0f));
                 // The smoother is stepped before its current value is read below. The amplitude
                 // therefore follows the smoothed depth and not the target just set.
                 chorus.depth.getNextValue();
                 chorus.oscillator.amp(chorus.depth.current * chorus.depthScale);
                 if (s.oneIn(40))
                     chorus.clear();
             },
             [this](StereoFrame x)
             {
                 return either(
                     x, [this](StereoFrame v) { return chorus.processStereo(v); },
                     [this](float v) { return chorus.processMono(v); });
             }},
            {"vibrato",
             [this](Settings& s)
             {
                 vibrato.oscillator.freq(s.range(0.0f, 20.0f));
                 // Dividing by 200 limits the depth to 0.005.
                 vibrato.depth.setTarget(s.range(0.0f, 1.0f) / 200.0f);
             },
             [this](StereoFrame x)
             {
                 return either(
                     x, [this](StereoFrame v) { return vibrato.processStereo(v); },
                     [this](float v) { return vibrato.processMono(v); });
             }},
            {"phaser",
             [this](Settings& s)
             {
                 // The upper bound equals the 48 the phaser was constructed with. Both chains take
                 // the same count.
                 const int stages = s.integer(2, 48);
                 phaser.leftChain.setStageCount(stages);
                 phaser.rightChain.setStageCount(stages);
                 phaser.depth.setTarget(s.range(0.0f, 1.0f));
                 phaser.setFeedback(0.95f * s.range(-1.0f, 1.0f));
                 // One rate serves both oscillators, which keeps the phase offset between them
                 // from drifting.
                 const float hz = s.range(0.0f, 20.0f);
                 phaser.leftOscillator.freq(hz);
                 phaser.rightOscillator.freq(hz);
                 phaser.setStereoPhase(0.5f * s.range(0.0f, 1.0f));
                 phaser.setPhase(s.range(-1.0f, 1.0f));
                 phaser.leftChain.tune = phaser.rightChain.tune = s.range(0.0f, 1.0f);
                 phaser.invertFader.switchTo(s.oneIn(2) ? 1.0f : 0.0f);
                 phaser.centre = s.range(0.0f, 1.0f);
                 if (s.oneIn(40))
                     phaser.clear();
             },
             [this](StereoFrame x)
             {
                 return either(
                     x, [this](StereoFrame v) { return phaser.processStereo(v); },
                     [this](float v) { return phaser.processMono(v); });
             }},
            {"shifter",
             [this](Settings& s)
             {
                 // Negative frequencies are drawn too, so the shift goes in both directions. The
                 // feedback below reaches 1 in size, where the flanger stops at 0.9 and the phaser
                 // at 0.95.
                 shifter.oscillator.freq(s.range(-30000.0f, 30000.0f));
                 shifter.setFeedback(s.range(-1.0f, 1.0f));
                 if (s.oneIn(40))
                     shifter.clear();
             },
             [this](StereoFrame x)
             {
                 return either(
                     x, [this](StereoFrame v) { return shifter.processStereo(v); },
                     [this](float v) { return shifter.processMono(v); });
             }},
            {"pulsar",
             [this](Settings& s)
             {
                 pulsar.setFrequency(s.range(0.0f, 50000.0f));
                 pulsar.setFormant(s.range(0.0f, 1.0f));
                 pulsar.setFormantSpread(s.range(0.0f, 1.0f));
                 // Probability and width are drawn from half a unit below 0 to half a unit above
                 // 1, so the setters also meet values outside that interval.
                 pulsar.setProbability(s.range(-0.5f, 1.5f));
                 pulsar.setWidth(s.range(-0.5f, 1.5f));
                 pulsar.logarithmicSpread = s.oneIn(2);
                 // Overwrites one of the four entries filled in the constructor; the index range
                 // depends on that count.
                 pulsar.mask[size_t(s.integer(0, 3))] = s.range(0.0f, 1.0f);
             },
             [this](StereoFrame x)
             {
                 return either(
                     x, [this](StereoFrame v) { return pulsar.processStereo(v); },
                     [this](float v) { return pulsar.processMono(v); });
             }},
        };
    }
};

TEST(EffectCoresStress, RandomSettingsStayFiniteAllocateNothingAndGoQuietCleanly)
{
    // Has to come before the effects are built, so that their constructors already run under this
    // rate. Being declared first, it is also destroyed after them.
    ScopedMasterRate master(rate);
    auto cores = std::make_unique<Cores>();
    // Prepare-time notification, as the processor gives it: sizes settle here.
    gam::Domain::master().spu(rate);

    // The loop keeps the returned list alive until it ends, and cores outlives it, so the captured
    // pointers stay valid. All effects share the same limits: the upper one catches a runaway
    // output, and the lower one keeps an effect that stays mute from passing.
    for (const Core& core : cores->list())
        expectCoreSurvivesStress(core, {.silenceSeconds = 20, .loudestBelow = 1e4f, .loudestAbove = 0.01f});
}

} // namespace
