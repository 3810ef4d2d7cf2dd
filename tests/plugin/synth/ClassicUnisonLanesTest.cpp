#include "VoiceTestSupport.h"
#include "synth/QMSuperOscBase.h"
#include "synth/ZeziUnisonOscillator.h"

#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A section ticking copy by copy and one in vector lanes, driven alike; their frames must agree bit for
// bit, through control sweeps, pitch jumps, pan moves and the hand-overs between lanes and kinds.
struct LanesPair
{
    gam::Domain domain;
    std::unique_ptr<ZeziUnisonOscillator> scalar = std::make_unique<ZeziUnisonOscillator>();
    std::unique_ptr<ZeziUnisonOscillator> lanes = std::make_unique<ZeziUnisonOscillator>();

    explicit LanesPair(double rate) : domain(rate)
    {
        scalar->vectorised = false;
        for (auto* s : {scalar.get(), lanes.get()})
            s->setDomain(domain);
    }

    template <class F> void both(F&& f)
    {
        f(*scalar);
        f(*lanes);
    }

    // Renders n frames of both, the scalar one frame by frame and the lanes in spans of changing length;
    // the first difference is reported with where it happened.
    ::testing::AssertionResult agree(int n, const std::string& where)
    {
        std::vector<float> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
        const int spans[] = {1, 7, 64, 3, 100};
        for (int i = 0, k = 0; i < n; k = (k + 1) % 5)
        {
            const int length = std::min(spans[k], n - i);
            lanes->renderSpan(left.data() + i, right.data() + i, length);
            i += length;
        }
        for (int i = 0; i < n; ++i)
        {
            const auto a = scalar->renderFrame();
            const StereoFrame b{left[static_cast<size_t>(i)], right[static_cast<size_t>(i)]};
            if (std::bit_cast<std::uint32_t>(a.left) != std::bit_cast<std::uint32_t>(b.left) ||
                std::bit_cast<std::uint32_t>(a.right) != std::bit_cast<std::uint32_t>(b.right))
                return ::testing::AssertionFailure()
                       << where << ", frame " << i << ": scalar (" << a.left << ", " << a.right
                       << "), lanes (" << b.left << ", " << b.right << ")";
        }
        return ::testing::AssertionSuccess();
    }
};

struct LanesCase
{
    int copies;
    double rate;
    ClassicUnisonLanes::Form form;
};

ClassicUnisonLanes::Form formOf(const LanesCase& c)
{
    return c.form;
}

ClassicUnisonLanes::Form formOf(ClassicUnisonLanes::Form f)
{
    return f;
}

// A test on the vector form its parameter names, skipped where this CPU lacks it; the widest form after it.
template <class Param> class OnForm : public ::testing::TestWithParam<Param>
{
protected:
    void SetUp() override
    {
        const auto form = formOf(this->GetParam());
        if (ClassicUnisonLanes::limitTo(form) != form)
            GTEST_SKIP() << "this CPU lacks the form";
    }
    void TearDown() override { ClassicUnisonLanes::limitTo(ClassicUnisonLanes::Form::avx512); }
};

class ClassicUnisonLanesTest : public OnForm<LanesCase>
{
};

TEST_P(ClassicUnisonLanesTest, LanesMatchTheScalarKindsBitForBit)
{
    const auto [copies, rate, form] = GetParam();
    LanesPair pair(rate);
    pair.both(
        [&](ZeziUnisonOscillator& s)
        {
            s.setUnisonCount(copies);
            s.setMode(0);
            s.detune = 0.6f;
            s.subSpread = 0.8f;
            s.p1Spread = 0.5f;
            s.p2Spread = 0.9f;
            s.p3Spread = 0.3f;
            s.randomPhase = true;
            s.phaseGenerator.seed(99);
            s.setControlSmoothing(16);
            s.setFrequency(55.0f);
            s.reset();
        });

    // Control sweeps at control rate, from a low note to one near Nyquist (few harmonics, the square's
    // pulses at their edges), with the pan spread and level moving.
    const float pitches[] = {55.0f, 261.6f, 1760.0f, 9000.0f, 19000.0f, 3.0f};
    for (int block = 0; block < 60; ++block)
    {
        const float x = static_cast<float>(block) / 59.0f;
        pair.both(
            [&](ZeziUnisonOscillator& s)
            {
                s.subSmoother.setTarget(0.25f + 1.5f * x);
                s.p1Smoother.setTarget(x);
                s.p2Smoother.setTarget(1.0f - x);
                s.p3Smoother.setTarget(block % 2 == 0 ? 0.0f : 1.0f);
                s.panSpreadSmoother.setTarget(x);
                s.setPan(-1.0f + 2.0f * x);
                s.setLevel(0.5f + 0.5f * x);
                s.setFrequency(pitches[block / 10]);
                s.updateControls();
            });
        ASSERT_TRUE(pair.agree(16, "block " + std::to_string(block)));
    }

    // Away to another kind and stereo and back: the state crosses between lanes and kinds.
    pair.both([](ZeziUnisonOscillator& s) { s.setStereo(true); });
    ASSERT_TRUE(pair.agree(40, "stereo"));
    pair.both([](ZeziUnisonOscillator& s) { s.setStereo(false); });
    ASSERT_TRUE(pair.agree(40, "mono again"));
    pair.both([](ZeziUnisonOscillator& s) { s.setMode(5); });
    ASSERT_TRUE(pair.agree(40, "another kind"));
    pair.both(
        [](ZeziUnisonOscillator& s)
        {
            s.setMode(0);
            s.updatePitch();
        });
    ASSERT_TRUE(pair.agree(400, "Classic again"));
    pair.both([](ZeziUnisonOscillator& s) { s.reset(); });
    ASSERT_TRUE(pair.agree(400, "after a reset"));
    gam::Domain other(rate * 2.0);
    pair.both([&](ZeziUnisonOscillator& s) { s.setDomain(other); });
    ASSERT_TRUE(pair.agree(400, "at twice the rate"));

    // Groups unheard for longer than a replay, through a pitch change and a phase reset, then heard again:
    // the skips resume alike copy by copy and in lanes.
    pair.both(
        [](ZeziUnisonOscillator& s)
        {
            s.p2Smoother.jumpTo(1.0f);
            s.p3Smoother.jumpTo(0.0f);
            s.updateControls();
        });
    ASSERT_TRUE(pair.agree(9000, "square unheard"));
    const auto retuneTo = [](float hz)
    {
        return [hz](ZeziUnisonOscillator& s)
        {
            s.setFrequency(hz);
            s.updatePitch();
        };
    };
    pair.both(retuneTo(97.0f));
    ASSERT_TRUE(pair.agree(9000, "square unheard at another pitch"));
    pair.both([](ZeziUnisonOscillator& s) { s.resetPhases(); });
    ASSERT_TRUE(pair.agree(9000, "square unheard after a phase reset"));
    pair.both(
        [](ZeziUnisonOscillator& s)
        {
            s.p3Smoother.setTarget(1.0f);
            s.p2Smoother.setTarget(0.0f);
            for (int i = 0; i < 40; ++i)
                s.updateControls();
        });
    ASSERT_TRUE(pair.agree(12000, "square heard, saw and then the SUB unheard"));
    pair.both(
        [](ZeziUnisonOscillator& s)
        {
            s.p2Smoother.setTarget(0.7f);
            s.p3Smoother.setTarget(0.2f);
            s.updateControls();
        });
    ASSERT_TRUE(pair.agree(3000, "all heard again"));

    // A long-skipped square heard again corrects itself over the next frames; a pitch change or a phase
    // reset ends the correction at once, alike copy by copy and in lanes.
    const auto squareAway = [](ZeziUnisonOscillator& s)
    {
        s.p3Smoother.jumpTo(0.0f);
        s.leaveLanes();
        for (auto& bank : s.banks)
            bank.classic.subShapeFade.position.jumpTo(0.0f);
        s.updateControls();
    };
    const auto squareBack = [](ZeziUnisonOscillator& s)
    {
        s.p3Smoother.setTarget(0.6f);
        s.updateControls();
    };
    pair.both(squareAway);
    ASSERT_TRUE(pair.agree(9000, "square unheard again"));
    pair.both(squareBack);
    ASSERT_TRUE(pair.agree(300, "square correcting"));
    pair.both(retuneTo(130.0f));
    ASSERT_TRUE(pair.agree(600, "pitch changed while correcting"));
    pair.both(squareAway);
    ASSERT_TRUE(pair.agree(9000, "square unheard once more"));
    pair.both(squareBack);
    ASSERT_TRUE(pair.agree(200, "square correcting again"));
    pair.both([](ZeziUnisonOscillator& s) { s.resetPhases(); });
    ASSERT_TRUE(pair.agree(3000, "phases reset while correcting"));
    // A skip shorter than a replay corrects itself too, past a few blocks.
    pair.both(squareAway);
    ASSERT_TRUE(pair.agree(700, "square unheard briefly"));
    pair.both(squareBack);
    ASSERT_TRUE(pair.agree(2000, "square correcting a brief skip"));
}

TEST_P(ClassicUnisonLanesTest, TheKindsHoldTheLanesStateWhenHandedBack)
{
    const auto [copies, rate, form] = GetParam();
    LanesPair pair(rate);
    pair.both(
        [&](ZeziUnisonOscillator& s)
        {
            s.setUnisonCount(copies);
            s.setMode(0);
            s.detune = 1.0f;
            s.p1Smoother.jumpTo(0.3f);
            s.p2Smoother.jumpTo(0.6f);
            s.p3Smoother.setTarget(0.9f);
            s.setFrequency(440.0f);
            s.reset();
        });
    ASSERT_TRUE(pair.agree(333, "rendered"));
    pair.lanes->leaveLanes();
    for (size_t i = 0; i < ZeziUnisonOscillator::maxCopies; ++i)
    {
        const auto& a = pair.scalar->banks[i].classic;
        const auto& b = pair.lanes->banks[i].classic;
        EXPECT_EQ(a.mainSine.phase(), b.mainSine.phase()) << i;
        EXPECT_EQ(a.mainTriangle.phaseI(), b.mainTriangle.phaseI()) << i;
        EXPECT_EQ(a.subSaw.phase(), b.subSaw.phase()) << i;
        EXPECT_EQ(a.subSaw.integrator, b.subSaw.integrator) << i;
        EXPECT_EQ(a.subSquare.phase(), b.subSquare.phase()) << i;
        EXPECT_EQ(a.subSquare.integrator, b.subSquare.integrator) << i;
        EXPECT_EQ(a.shapeFade.position.current, b.shapeFade.position.current) << i;
        EXPECT_EQ(a.subShapeFade.position.current, b.subShapeFade.position.current) << i;
        EXPECT_EQ(a.blendFade.position.current, b.blendFade.position.current) << i;
        EXPECT_EQ(pair.scalar->banks[i].pan, pair.lanes->banks[i].pan) << i;
        EXPECT_EQ(pair.scalar->banks[i].rightGain, pair.lanes->banks[i].rightGain) << i;
    }
    // Growing the count hands over too: the copies that never ran join in step.
    pair.both(
        [](ZeziUnisonOscillator& s)
        {
            s.setUnisonCount(8);
            s.setMode(0);
            s.setFrequency(300.0f);
            s.updateControls();
        });
    ASSERT_TRUE(pair.agree(300, "grown to eight"));
}

// Once the crossfades settle the lanes take their settled path: groups left unheard in every copy (the
// spreads at 0) or in copy 0 alone (the blend's spread lifts the others off 0), long enough to skip past a
// replay, then heard again, so that the skips' counts, phases and held lanes show in the resumed sound. A
// fade gliding to 1 stops a step short of it; jumped there, the group it fades out is unheard too.
TEST_P(ClassicUnisonLanesTest, SettledFadesSkipAsTheKindsDo)
{
    const auto [copies, rate, form] = GetParam();
    struct Setting
    {
        const char* what;
        float blend, subShape, blendSpread, subShapeSpread;
        bool jump;
    };
    const Setting settings[] = {
        {"the square unheard", 1.0f, 0.0f, 0.0f, 0.0f, false},
        {"main and square unheard", 1.0f, 0.0f, 0.0f, 0.0f, true},
        {"main and saw unheard", 1.0f, 1.0f, 0.0f, 0.0f, true},
        {"the SUB unheard", 0.0f, 0.4f, 0.0f, 0.0f, false},
        {"the SUB unheard in copy 0", 0.0f, 0.4f, 0.9f, 0.3f, false},
        {"the square unheard in copy 0", 0.7f, 0.0f, 0.3f, 0.5f, false},
    };
    const int frames = static_cast<int>(rate / 4.0);
    for (const auto& setting : settings)
    {
        LanesPair pair(rate);
        pair.both(
            [&](ZeziUnisonOscillator& s)
            {
                s.setUnisonCount(copies);
                s.setMode(0);
                s.detune = 0.6f;
                s.p2Spread = setting.blendSpread;
                s.p3Spread = setting.subShapeSpread;
                s.setControlSmoothing(16);
                s.setFrequency(110.0f);
                s.reset();
                s.subSmoother.jumpTo(1.0f);
                s.p2Smoother.jumpTo(setting.blend);
                s.p3Smoother.jumpTo(setting.subShape);
                s.updateControls();
                if (!setting.jump)
                    return;
                s.leaveLanes();
                for (auto& bank : s.banks)
                {
                    bank.classic.blendFade.position.jumpTo(bank.classic.param2);
                    bank.classic.subShapeFade.position.jumpTo(bank.classic.param3);
                }
                s.updateControls();
            });
        ASSERT_TRUE(pair.agree(frames, setting.what));
        pair.both(
            [](ZeziUnisonOscillator& s)
            {
                s.p2Smoother.setTarget(0.5f);
                s.p3Smoother.setTarget(0.5f);
                for (int i = 0; i < 40; ++i)
                    s.updateControls();
            });
        ASSERT_TRUE(pair.agree(frames / 4, std::string(setting.what) + ", heard again"));
    }
}

const char* const formNames[] = {"Scalar", "Sse4", "Avx2", "Avx512"};

std::vector<LanesCase> lanesCases()
{
    std::vector<LanesCase> cases;
    for (const auto form :
         {ClassicUnisonLanes::Form::sse4, ClassicUnisonLanes::Form::avx2, ClassicUnisonLanes::Form::avx512})
        for (const double rate : {44100.0, 96000.0})
            for (const int copies : {1, 3, 5, 8})
                cases.push_back({copies, rate, form});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(CopiesRatesAndForms, ClassicUnisonLanesTest, ::testing::ValuesIn(lanesCases()),
                         [](const ::testing::TestParamInfo<LanesCase>& info)
                         {
                             return std::to_string(info.param.copies) + "CopiesAt" +
                                    std::to_string(static_cast<int>(info.param.rate)) +
                                    formNames[static_cast<int>(info.param.form)];
                         });

int modeNamed(const std::string& name)
{
    for (int m = 0; m < ZeziOscillatorBank::numModes; ++m)
        if (name == ZeziOscillatorBank::getModeName(m))
            return m;
    return -1;
}

// A swarm of saws or squares, ticked frame by frame and in spans of vector lanes: pairs gated in and out
// mid-span, the SUB switched, pitch jumps to near Nyquist, phase resets, a rate change and a return from
// stereo.
class SwarmLanesTest : public OnForm<ClassicUnisonLanes::Form>
{
};

template <class Generator> bool seedSwarm(QMOscBase& kind, std::uint32_t seed)
{
    auto* swarm = dynamic_cast<QMSuperOscBase<Generator>*>(&kind);
    if (swarm != nullptr)
        swarm->phaseRandom.seed(seed);
    return swarm != nullptr;
}

TEST_P(SwarmLanesTest, SpansMatchTheKindFrameByFrameBitForBit)
{
    for (const char* kind : {"Supersaw", "Supersquare"})
    {
        SCOPED_TRACE(kind);
        const int mode = modeNamed(kind);
        ASSERT_GE(mode, 0);
        LanesPair pair(48000.0);
        pair.both(
            [&](ZeziUnisonOscillator& s)
            {
                s.setUnisonCount(4);
                s.setMode(mode);
                auto& k = s.banks[0].kindForMode(mode);
                ASSERT_TRUE(seedSwarm<QMGamSaw>(k, 7) || seedSwarm<QMGamSquare>(k, 7));
                s.setControlSmoothing(16);
                s.setFrequency(110.0f);
                s.reset();
            });
        const float pitches[] = {110.0f, 40.0f, 2500.0f, 19500.0f, 330.0f};
        for (int block = 0; block < 50; ++block)
        {
            const float x = static_cast<float>(block % 10) / 9.0f;
            pair.both(
                [&](ZeziUnisonOscillator& s)
                {
                    s.subSmoother.setTarget(block % 3 == 0 ? 1.0f : 0.5f);
                    s.p1Smoother.setTarget(block % 7 == 6 ? 0.0f : x);
                    s.p2Smoother.setTarget(1.0f - x);
                    s.p3Smoother.setTarget(block % 2 == 0 ? 0.2f : 1.0f);
                    s.setPan(-1.0f + 2.0f * x);
                    s.setLevel(0.5f + 0.5f * x);
                    s.setFrequency(pitches[block / 10]);
                    s.updateControls();
                });
            ASSERT_TRUE(pair.agree(block % 5 == 4 ? 700 : 48, "block " + std::to_string(block)));
        }
        pair.both([](ZeziUnisonOscillator& s) { s.resetPhases(); });
        ASSERT_TRUE(pair.agree(300, "after a phase reset"));
        gam::Domain other(96000.0);
        pair.both([&](ZeziUnisonOscillator& s) { s.setDomain(other); });
        ASSERT_TRUE(pair.agree(300, "at twice the rate"));
        pair.both([](ZeziUnisonOscillator& s) { s.setStereo(true); });
        ASSERT_TRUE(pair.agree(100, "stereo"));
        pair.both([](ZeziUnisonOscillator& s) { s.setStereo(false); });
        ASSERT_TRUE(pair.agree(300, "mono again"));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SwarmLanesTest,
                         ::testing::Values(ClassicUnisonLanes::Form::sse4, ClassicUnisonLanes::Form::avx2,
                                           ClassicUnisonLanes::Form::avx512),
                         [](const ::testing::TestParamInfo<ClassicUnisonLanes::Form>& info)
                         { return std::string(formNames[static_cast<int>(info.param)]); });

// The whole instrument, rendered once copy by copy and once in lanes: both sections in unison (eight
// and five copies), the ladder on, notes started, released and started again on 1 to 16 voices.
struct SeededProcessor : ZeziAudioProcessor
{
    explicit SeededProcessor(std::uint32_t seed) : ZeziAudioProcessor(seed) {}
};

struct VoicesCase
{
    int notes;
    double rate;
    // Both sections' kind by name; the Classic kind when empty.
    const char* kind = "";
};

class ClassicUnisonLanesVoicesTest : public ::testing::TestWithParam<VoicesCase>
{
protected:
    void TearDown() override { ClassicUnisonLanes::limitTo(ClassicUnisonLanes::Form::avx512); }

    static std::vector<float> play(ClassicUnisonLanes::Form form, const VoicesCase& c)
    {
        ClassicUnisonLanes::limitTo(form);
        voicetest::VoiceRig rig(c.rate, 128);
        // A fixed seed: the drift and every other generator repeat.
        rig.processor = std::make_unique<SeededProcessor>(1234u);
        rig.processor->prepareToPlay(c.rate, 128);
        rig.processor->setVoiceMode(16, false);
        rig.fastEnvelopes();
        rig.processor->randomUnisonPhaseParameter->setValue(0.0f);
        rig.setItem(voicetest::I::osc1Enable, 1, 2);
        rig.setItem(voicetest::I::osc2Enable, 1, 2);
        rig.setItem(voicetest::I::osc1UniNum, 7, 8);
        rig.setItem(voicetest::I::osc2UniNum, 4, 8);
        rig.setNormalised(voicetest::I::osc1UniTune, 0.4f);
        rig.setNormalised(voicetest::I::osc2UniTune, 0.9f);
        rig.setNormalised(voicetest::I::osc1Ctrl1, 0.3f);
        rig.setNormalised(voicetest::I::osc1Ctrl2, 0.8f);
        rig.setNormalised(voicetest::I::osc2Ctrl3, 1.0f);
        if (*c.kind != 0)
            for (const auto index : {voicetest::I::osc1Mode, voicetest::I::osc2Mode})
                rig.setItem(index, modeNamed(c.kind), ZeziOscillatorBank::numModes);
        std::vector<std::pair<int, juce::MidiMessage>> events;
        for (int n = 0; n < c.notes; ++n)
        {
            events.emplace_back(rig.at(0.01 * n), voicetest::on(36 + 3 * n));
            events.emplace_back(rig.at(0.15 + 0.005 * n), voicetest::off(36 + 3 * n));
        }
        // Played again once the first notes have ended: the voices start from where their sections stopped.
        for (int n = 0; n < c.notes; ++n)
            events.emplace_back(rig.at(0.2 + 0.003 * n), voicetest::on(40 + 2 * n));
        rig.render(0.3, events);
        auto out = rig.left;
        out.insert(out.end(), rig.right.begin(), rig.right.end());
        return out;
    }
};

TEST_P(ClassicUnisonLanesVoicesTest, TheInstrumentSoundsTheSameInLanes)
{
    if (!ClassicUnisonLanes::available())
        GTEST_SKIP() << "no vector form on this CPU";
    const auto scalar = play(ClassicUnisonLanes::Form::none, GetParam());
    const auto lanes = play(ClassicUnisonLanes::Form::avx512, GetParam());
    ASSERT_EQ(scalar.size(), lanes.size());
    size_t differing = 0;
    for (size_t i = 0; i < scalar.size(); ++i)
        differing +=
            std::bit_cast<std::uint32_t>(scalar[i]) != std::bit_cast<std::uint32_t>(lanes[i]) ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(voicetest::rms(scalar), 0.01);
}

INSTANTIATE_TEST_SUITE_P(NotesAndRates, ClassicUnisonLanesVoicesTest,
                         ::testing::Values(VoicesCase{1, 44100.0}, VoicesCase{5, 44100.0},
                                           VoicesCase{16, 44100.0}, VoicesCase{1, 96000.0},
                                           VoicesCase{16, 96000.0}, VoicesCase{5, 44100.0, "Supersaw"},
                                           VoicesCase{16, 96000.0, "Supersaw"},
                                           VoicesCase{5, 44100.0, "Supersquare"}),
                         [](const ::testing::TestParamInfo<VoicesCase>& info)
                         {
                             return std::to_string(info.param.notes) + "NotesAt" +
                                    std::to_string(static_cast<int>(info.param.rate)) + info.param.kind;
                         });

} // namespace
