// The instrument renders a sub-block in phases (every voice up to its filter, the ladders side by side in
// lanes, every voice into the output); one voice after the other is the reference. Sessions that move
// everything the lanes depend on must sound the same bit for bit, on every vector form.
#include "VoiceTestSupport.h"

#include "dsp/filters/LadderVoiceLanes.h"
#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "synth/ClassicUnisonLanes.h"
#include "synth/ZeziOscillatorMixer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

namespace
{

using namespace voicetest;

// Both renders of a comparison build their own processor, and the constant handed to the base
// gives the two the same starting point for random draws. With differing draws the outputs could
// not match bit for bit.
struct SeededProcessor : ZeziAudioProcessor
{
    SeededProcessor() : ZeziAudioProcessor(977u) {}
};

// A sample-and-hold frame per voice (seeded draws shared by the voices, in voice order) cabled to the cutoff
// and the resonance.
void cableRandomToFilter(ZeziAudioProcessor& processor)
{
    // The cabling is done by a round trip through the saved state: write it out, add a frame and
    // its connections as XML, load it back. The function has to stay void because the ASSERT
    // macros leave it with a plain return.
    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    auto state = juce::AudioProcessor::getXmlFromBinary(chunk.getData(), static_cast<int>(chunk.getSize()));
    ASSERT_NE(state, nullptr);
    auto* modulation = state->getChildByName("modulation");
    ASSERT_NE(modulation, nullptr);
    auto* mods = modulation->getChildByName("mods");
    ASSERT_NE(mods, nullptr);
    // The name takes the count before the element is added, the index the count after it less one,
    // so the two agree: with three frames present the new one is mod_3 with index 3.
    auto* frame = mods->createNewChildElement("mod_" + juce::String(mods->getNumChildElements()));
    const int index = mods->getNumChildElements() - 1;
    frame->setAttribute("index", index);
    frame->setAttribute("type", "shnoise");
    auto* outputs = frame->createNewChildElement("outputs");
    // Two outputs, one for each cable below, which picks its output by this position.
    for (int i = 0; i < 2; ++i)
    {
        auto* out = outputs->createNewChildElement("out_" + juce::String(i));
        out->setAttribute("scale", 0.8);
        out->setAttribute("macroIndex", i);
    }
    auto* sliders = frame->createNewChildElement("sliders");
    for (const auto& [name, value] : {std::pair{"AMP", 1.0}, std::pair{"FREQ", 0.9}, std::pair{"SLEW", 0.3}})
    {
        auto* s = sliders->createNewChildElement("slider");
        s->setAttribute("name", name);
        s->setAttribute("value", value);
    }
    auto* buttons = frame->createNewChildElement("buttons");
    for (const auto& [name, value] : {std::pair{"M", 0.0}, std::pair{"T", 0.0}, std::pair{"B", 1.0}})
    {
        auto* b = buttons->createNewChildElement("button");
        b->setAttribute("name", name);
        b->setAttribute("value", value);
    }
    // A state without cables may lack this element, so it is created on demand; existing cables
    // are kept and the new ones numbered after them.
    auto* connections = modulation->getChildByName("connections");
    if (connections == nullptr)
        connections = modulation->createNewChildElement("connections");
    // Output 0 drives the cutoff and output 1 the resonance. The frame is referred to by the index
    // computed above, so that has to be the one stored in the frame.
    for (const auto& [target, output] : {std::pair{"Cutoff", 0}, std::pair{"Res", 1}})
    {
        auto* c = connections->createNewChildElement("connection_" +
                                                     juce::String(connections->getNumChildElements()));
        c->setAttribute("parameterXMLName", target);
        c->setAttribute("modIndex", index);
        c->setAttribute("outIndex", output);
    }
    processor.setNonRealtime(true);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary(*state, edited);
    processor.setStateInformation(edited.getData(), static_cast<int>(edited.getSize()));
    auto& settings = processor.modulationManager->getGlobalSettings();
    // The callbacks of timers the restore has started are called by hand instead of being waited
    // for, so their work is done before the first sample is rendered. A timer that is not running
    // has nothing due and is left alone.
    for (const int timer : {QMGlobalSettingsManager::applyTimer, QMGlobalSettingsManager::resetTuningTimer})
        if (settings.isTimerRunning(timer))
            settings.timerCallback(timer);
    processor.setNonRealtime(false);
    // A restore still pending here could take effect at a different point in each of the two
    // renders.
    ASSERT_EQ(processor.getPendingRestores(), 0);
}

// Normalised parameter value for a filter type on a scale of 0 to 14: type 7 gives 0.5, type 14
// gives 1.
constexpr float ladderType(int type)
{
    return static_cast<float>(type) / 14.0f;
}

struct PhasesCase
{
    const char* name;
    // Becomes the processor's online oversampling before it is prepared. A sub-block grows with
    // it: 64 frames at factor 4 are 256 samples.
    int factor;
    // Plays on a single voice instead of sixteen.
    bool legato;
    bool stereo;
    bool randomRow;
    int blockSize;
    // Oscillator 2 on as well, mixed in this mode (its blend swept and the mode switched while notes sound),
    // or off (-1).
    int mix;
    // The ladders run in lanes for a good part (less where the channels are apart or the sub-blocks too long
    // for the lanes).
    bool inLanes;
};

struct Render
{
    std::vector<float> out;
    // Read from the lanes' own counter once the session is over; it shows whether the lanes took
    // part at all, which equal output alone cannot tell.
    std::uint64_t laneFrames = 0;
};

// Plays one fixed session. Apart from the phased switch, everything here depends on the case
// alone, so a difference between two renders of a case comes from the phases or the vector form in
// force.
Render play(const PhasesCase& c, bool phased)
{
    VoiceRig rig(44100.0, c.blockSize);
    // Replaces the processor the rig made, which is why the factor is set and prepareToPlay called
    // again here.
    rig.processor = std::make_unique<SeededProcessor>();
    rig.processor->onlineOversampling = c.factor;
    rig.processor->prepareToPlay(44100.0, c.blockSize);
    // Loads a whole state back into the processor, so it comes before the parameter settings that
    // follow.
    if (c.randomRow)
        cableRandomToFilter(*rig.processor);
    rig.fastEnvelopes();
    rig.processor->setVoiceMode(c.legato ? 1 : 16, c.legato);
    rig.setScaled(I::legato, 0.2f);
    rig.twoUnisonSections();
    rig.setItem(I::osc2Enable, c.mix >= 0 ? 1 : 0, 2);
    if (c.mix >= 0)
        rig.setItem(I::mixMode, c.mix, ZeziOscillatorMixer::numModes);
    rig.setItem(I::osc1Stereo, c.stereo ? 1 : 0, 2);
    rig.setItem(I::filterEnable, 1, 2);
    rig.setNormalised(I::filterMode, ladderType(7));
    rig.setNormalised(I::resonance, 0.6f);
    rig.processor->instrument->phased = phased;

    // Twenty overlapping notes on sixteen voices: starts, releases that end voices mid-block, steals.
    std::vector<std::pair<int, juce::MidiMessage>> events;
    for (int n = 0; n < 20; ++n)
    {
        events.emplace_back(rig.at(0.011 * n) + n, on(36 + 3 * n, 50 + 3 * n));
        events.emplace_back(rig.at(0.09 + 0.013 * n) + 5 * n, off(36 + 3 * n));
    }
    events.emplace_back(rig.at(0.05), juce::MidiMessage::pitchWheel(1, 11000));
    events.emplace_back(rig.at(0.12), on(52));
    events.emplace_back(rig.at(0.13), on(59));
    rig.render(0.06, events);
    if (c.mix >= 0)
    {
        // The blend to its ends and between, gliding and then settled; the other crossfade, a mode that is no
        // crossfade, and back.
        for (const float blend : {0.3f, 0.0f, 1.0f, 0.8f})
        {
            rig.setNormalised(I::mixSpecial, blend);
            rig.render(0.05);
        }
        // The crossfade the case does not start with: equalXFade is exchanged for linearXFade, any
        // other mode for equalXFade. The ringMod case thus goes to equalXFade, then to ringMod,
        // and its last step changes nothing.
        const int other = c.mix == ZeziOscillatorMixer::equalXFade ? ZeziOscillatorMixer::linearXFade
                                                                   : ZeziOscillatorMixer::equalXFade;
        for (const int mode : {other, static_cast<int>(ZeziOscillatorMixer::ringMod), c.mix})
        {
            rig.setItem(I::mixMode, mode, ZeziOscillatorMixer::numModes);
            rig.render(0.012);
        }
    }
    // Each change reaches the voices at their next parameter read, inside a block.
    const std::vector<std::function<void()>> changes = {
        [&] { rig.setNormalised(I::cutoff, 0.2f); },
        [&] { rig.setNormalised(I::filterMode, ladderType(6)); }, // LP12: the second tap
        [&] { rig.setNormalised(I::filterMode, ladderType(9)); }, // HP24: mixed taps
        [&] { rig.setNormalised(I::resonance, 0.95f); },
        [&] { rig.setItem(I::driveOn, 1, 2); },
        [&] { rig.setItem(I::driveOn, 0, 2); },
        [&] { rig.setNormalised(I::filterMode, ladderType(10)); }, // BP12
        [&] { rig.setItem(I::filterInvert, 1, 2); },
        [&] { rig.setItem(I::filterEnable, 0, 2); },
        [&] { rig.setItem(I::filterEnable, 1, 2); },
        [&] { rig.setNormalised(I::filterMode, ladderType(12)); }, // another family
        [&] { rig.setNormalised(I::filterMode, ladderType(7)); },
        [&] { rig.setItem(I::filterInvert, 0, 2); },
        [&] { rig.setNormalised(I::cutoff, 0.7f); },
    };
    // The changes add up, so their order matters: the inversion stays on through the filter being
    // switched off and on and through types 12 and 7, and the resonance of 0.95 lasts to the end.
    for (const auto& change : changes)
    {
        change();
        rig.render(0.012);
    }
    // Event positions count from the start of the session, hence the offset by what has been
    // rendered so far.
    rig.render(0.05,
               {{rig.rendered + 7, on(48)}, {rig.rendered + 300, on(55)}, {rig.rendered + 900, off(48)}});
    Render r;
    // The left channel is followed by the whole right one, so a differing index in the second half
    // lies in the right channel.
    r.out = rig.left;
    r.out.insert(r.out.end(), rig.right.begin(), rig.right.end());
    r.laneFrames = rig.processor->instrument->getLadderLanes().framesRun;
    return r;
}

class VoicePhasesTest : public ::testing::TestWithParam<PhasesCase>
{
};

TEST_P(VoicePhasesTest, SoundsAsOneVoiceAfterTheOther)
{
    if (!LadderVoiceLanes::available())
        GTEST_SKIP() << "this CPU runs no vector form";
    using Form = ClassicUnisonLanes::Form;
    // Rendered once, before the loop limits the vector form, and compared with every form the CPU
    // can run.
    const auto reference = play(GetParam(), false);
    // Two silent renders would also be equal, so the reference has to sound; and it must not have
    // used the lanes, or they would be compared with themselves.
    ASSERT_GT(rms(reference.out), 0.001);
    EXPECT_EQ(reference.laneFrames, 0u);
    for (const Form form : {Form::sse4, Form::avx2, Form::avx512})
    {
        // A form the CPU lacks is not the one granted, so it is passed over instead of testing a
        // narrower form twice.
        if (ClassicUnisonLanes::limitTo(form) != form)
            continue;
        SCOPED_TRACE(static_cast<int>(form));
        const auto phased = play(GetParam(), true);
        ASSERT_EQ(phased.out.size(), reference.out.size());
        size_t differing = 0, first = phased.out.size();
        // Comparing bits is stricter than comparing floats: 0.0 and -0.0 count as different, while
        // identical NaNs count as equal.
        for (size_t i = 0; i < phased.out.size(); ++i)
            if (std::bit_cast<std::uint32_t>(phased.out[i]) != std::bit_cast<std::uint32_t>(reference.out[i]))
            {
                first = std::min(first, i);
                ++differing;
            }
        EXPECT_EQ(differing, 0u) << "first at " << first;
        if (GetParam().inLanes)
        {
            // The output holds both channels, so an eighth of its size is a quarter of the
            // session's frames: 40000 frames give 80000 values and a bound of 10000.
            EXPECT_GT(phased.laneFrames, phased.out.size() / 8);
        }
    }
    // The limit is static and outlasts this test, so it is raised to the widest form again for
    // whatever runs next.
    ClassicUnisonLanes::limitTo(Form::avx512);
}

using Mixer = ZeziOscillatorMixer;
// Has to stay below play: from here on this constant hides the function of the same name that play
// calls for its note-offs.
constexpr int off = -1;

// The values follow the order of the fields in PhasesCase. Lanes are not demanded of PolyStereo,
// whose channels are apart, nor of BeyondTheLanes, whose blocks reach 600 * 8 = 4800 samples. The
// names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Sessions, VoicePhasesTest,
    ::testing::Values(PhasesCase{"Poly", 1, false, false, false, 96, off, true},
                      PhasesCase{"PolyStereo", 1, false, true, false, 96, Mixer::linearXFade, false},
                      PhasesCase{"RandomRow", 1, false, false, true, 128, off, true},
                      PhasesCase{"Oversampled", 4, false, false, true, 64, off, true},
                      PhasesCase{"Legato", 1, true, false, true, 96, off, true},
                      PhasesCase{"LongBlocks", 1, false, false, false, 1000, off, true},
                      PhasesCase{"BeyondTheLanes", 8, false, false, false, 600, off, false},
                      PhasesCase{"Mixed", 1, false, false, false, 96, Mixer::linearXFade, true},
                      PhasesCase{"MixedEqual", 1, false, false, true, 128, Mixer::equalXFade, true},
                      PhasesCase{"MixedOversampled", 2, false, false, true, 64, Mixer::linearXFade, true},
                      PhasesCase{"MixedLegato", 1, true, false, false, 96, Mixer::equalXFade, true},
                      PhasesCase{"MixedRingMod", 1, false, false, false, 96, Mixer::ringMod, true}),
    [](const ::testing::TestParamInfo<PhasesCase>& info) { return info.param.name; });

} // namespace
