// Oversampling changes while notes play. Of each change the kinds a bank has not selected take their share
// only when selected again; the render must be, sample for sample, what it is when every kind takes every
// change in the block where it comes into effect.
#include "VoiceTestSupport.h"

#include "gam/SeedSequence.h"
#include "synth/ZeziOscillatorBank.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace
{
using namespace voicetest;

// Kinds of oscillators 1 and 2, selected in pairs between the changes: the first two pairs play, fall behind
// and play again, the third comes in behind. In oscillator 1 they play in unison of three, then five.
struct Session
{
    int kinds[6];
};

// Every kind is in the first two pairs of a session.
const Session sessions[] = {{{24, 8, 3, 14, 19, 25}},   {{1, 2, 4, 5, 6, 7}},     {{9, 10, 11, 12, 13, 15}},
                            {{16, 17, 18, 20, 21, 22}}, {{23, 0, 19, 25, 24, 2}}, {{6, 7, 13, 15, 9, 1}},
                            {{21, 22, 24, 0, 3, 17}}};

struct Played
{
    std::vector<float> left, right;
    // Kinds of a bank no copy plays that are still behind after the first change.
    int behind = 0;
};

void rerateEveryKindAtOnce(VoiceRig& rig)
{
    for (int i = 0; i < rig.voiceCount(); ++i)
        for (auto* section : {&rig.voice(i)->oscillator1, &rig.voice(i)->oscillator2})
            for (auto& bank : section->banks)
                bank.rerateWhenSelected = false;
}

Played play(const Session& s, bool late)
{
    gam::SeedSequence::restart(91u);
    VoiceRig rig(48000.0, 64);
    rig.processor->setVoiceMode(6, false);
    if (!late)
        rerateEveryKindAtOnce(rig);
    rig.processor->randomUnisonPhaseParameter->setValue(1.0f);
    const auto select = [&rig, &s](int pair)
    {
        rig.setNormalised(I::osc1Mode, s.kinds[2 * pair] / 25.0f);
        rig.setNormalised(I::osc2Mode, s.kinds[2 * pair + 1] / 25.0f);
    };
    rig.setItem(I::osc1Enable, 1, 2);
    rig.setItem(I::osc2Enable, 1, 2);
    rig.setItem(I::osc1UniNum, 2, 8);
    rig.setNormalised(I::osc1UniTune, 0.3f);
    select(0);

    // Two voices sound, four are idle; a note starts ten samples into the block of the change.
    rig.render(0.03, {{0, on(48)}, {0, on(55)}});
    rig.processor->onlineOversampling = 2;
    const int change = rig.rendered;
    rig.render(0.02, {{change + 10, on(60)}, {change + 200, on(64)}});
    Played played;
    played.behind = rig.voice(5)->oscillator1.banks[7].kindsBehind();

    // Kinds and copies that missed changes come in while notes play.
    select(1);
    rig.setItem(I::osc1UniNum, 4, 8);
    rig.render(0.02, {{rig.rendered + 30, on(67)}});
    rig.processor->onlineOversampling = 8;
    rig.render(0.01, {{rig.rendered + 5, on(50)}});
    rig.processor->onlineOversampling = 4;
    rig.render(0.01);
    select(2);
    rig.render(0.02, {{rig.rendered + 3, on(57)}, {rig.rendered + 100, off(50)}});
    select(0);
    rig.render(0.02, {{rig.rendered + 40, on(59)}});
    rig.processor->onlineOversampling = 1;
    select(1);
    rig.render(0.02, {{rig.rendered + 7, on(62)}});

    // A new host rate reaches the kinds that are behind.
    rig.processor->prepareToPlay(44100.0, 64);
    rig.sampleRate = 44100.0;
    select(2);
    rig.render(0.02, {{rig.rendered, on(52)}});
    played.left = std::move(rig.left);
    played.right = std::move(rig.right);
    return played;
}

TEST(QualityChange, KindsThatTakeTheNewRateWhenSelectedPlayAsIfEveryKindHadTakenItAtOnce)
{
    const auto bits = [](float v)
    {
        return std::bit_cast<std::uint32_t>(v);
    };
    for (const auto& s : sessions)
    {
        SCOPED_TRACE("kinds from " + std::string(ZeziOscillatorBank::getModeName(s.kinds[0])));
        const auto late = play(s, true);
        const auto once = play(s, false);
        // Every kind of a bank that has not played but the selected one.
        EXPECT_EQ(late.behind, ZeziOscillatorBank::numModes - 1);
        EXPECT_EQ(once.behind, 0);
        ASSERT_EQ(late.left.size(), once.left.size());
        for (size_t i = 0; i < once.left.size(); ++i)
            if (bits(late.left[i]) != bits(once.left[i]) || bits(late.right[i]) != bits(once.right[i]))
            {
                ADD_FAILURE() << "differs from sample " << i << ": " << late.left[i] << " instead of "
                              << once.left[i];
                break;
            }
    }
}
} // namespace
