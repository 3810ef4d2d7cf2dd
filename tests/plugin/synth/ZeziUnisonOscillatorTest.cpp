/*
 * Tests a section that plays several detuned copies of one oscillator kind, checking the numbers
 * handed to the copies as well as the sound. Settings go in through setters and smoothers,
 * updateControls() passes pitch and controls on to the banks, and renderFrame() or renderSpan()
 * steps pan and level and mixes the copies. A section gets its domain before its pitch and
 * controls. Two tests run a faster path beside a plain reference and demand bit-equal output, so a
 * call added to one section there has to be added to the other.
 */
#include "SynthTestSupport.h"
#include "support/AllocationCounter.h"
#include "synth/ZeziUnisonOscillator.h"

#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{

constexpr double rate = 48000.0;

// The domain is declared before the section, so it is destroyed after it. Pan, pan spread and
// level are left at their initial values by sine(); a test that needs others sets them after
// calling it.
struct UnisonFixture : ::testing::Test
{
    gam::Domain domain{rate};
    std::unique_ptr<ZeziUnisonOscillator> section = std::make_unique<ZeziUnisonOscillator>();

    void SetUp() override { section->setDomain(domain); }

    // The Classic kind as a plain sine (P1 = P2 = 0), controls snapped.
    void sine(int count, float detune, float frequency)
    {
        section->setUnisonCount(count);
        section->detune = detune;
        section->setMode(0);
        section->subSmoother.jumpTo(1.0f);
        section->p1Smoother.jumpTo(0.0f);
        section->p2Smoother.jumpTo(0.0f);
        section->p3Smoother.jumpTo(0.0f);
        section->setFrequency(frequency);
        // Comes last, so that it sees the count, detune, kind and pitch set above. Tests read the
        // banks' pitch straight after sine(), before a frame is rendered.
        section->updateControls();
    }

    std::vector<StereoFrame> render(int n)
    {
        std::vector<StereoFrame> out(static_cast<size_t>(n));
        for (auto& f : out)
            f = section->renderFrame();
        return out;
    }
};

TEST_F(UnisonFixture, FullDetuneOfFourCopiesSpacesThemByAQuarterOfThePitch)
{
    sine(4, 1.0f, 100.0f);
    // Copy i plays f + i * detune * f * detune * gain, with the gain at 1 / count. Here the step
    // is 1 * 100 * 1 * 0.25 = 25 Hz. Detune counts twice, so 0.5 would give steps of 6.25 Hz.
    const float expected[] = {100.0f, 125.0f, 150.0f, 175.0f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(section->banks[i].selected->baseFrequency, expected[i]) << i;
        EXPECT_FLOAT_EQ(section->banks[i].selected->frequency, expected[i]) << i;
    }
    EXPECT_EQ(section->unisonGain, 0.25f);
}

TEST_F(UnisonFixture, FourCopiesGiveFourPartialsAtAQuarterLevelEach)
{
    sine(4, 1.0f, 400.0f);
    // One second of sound, so each of the whole-numbered frequencies measured below completes
    // whole cycles and does not leak into the others.
    const auto frames = render(48000);
    std::vector<float> left, right;
    for (const auto& f : frames)
    {
        left.push_back(f.left);
        right.push_back(f.right);
    }
    // Centre pan, no spread: each copy at 1/sqrt 2 per channel, divided by four.
    const double level = 0.70710677 / 4.0;
    for (const double f : {400.0, 500.0, 600.0, 700.0})
    {
        EXPECT_NEAR(synthtest::amplitudeAt(left, f, rate), level, 1e-3) << f;
        EXPECT_NEAR(synthtest::amplitudeAt(right, f, rate), level, 1e-3) << f;
    }
    // One step below the lowest copy, halfway between two copies, and one step above the highest,
    // where a fifth copy would sound.
    for (const double f : {300.0, 450.0, 800.0})
        EXPECT_LT(synthtest::amplitudeAt(left, f, rate), 1e-3) << f;
}

TEST_F(UnisonFixture, OneCopyPlaysTheKindTimesPanAndLevelWithoutTheUnisonGain)
{
    // A bare oscillator with the same domain, pitch and controls as the section's copy 0. It is
    // ticked once per rendered frame, so the two stay in phase.
    auto reference = std::make_unique<QMOscClassic>();
    reference->setDomain(domain);
    reference->param1 = reference->param2 = reference->param3 = 0.0f;
    reference->subRatio = 1.0f;
    reference->baseFrequency = 330.0f;
    reference->updatePitch();
    sine(1, 1.0f, 330.0f);
    section->panSmoother.jumpTo(0.3f);
    // jumpTo() rather than setLevel(), which would glide: the factor has to be exactly 0.5 from
    // the first frame, as the reference is multiplied by it.
    section->levelSmoother.jumpTo(0.5f);
    for (int n = 0; n < 500; ++n)
    {
        const auto f = section->renderFrame();
        const float v = reference->tick() * 0.5f;
        // The bank's gains are read after renderFrame(), since that call works them out from the
        // pan.
        ASSERT_FLOAT_EQ(f.left, v * section->banks[0].leftGain);
        ASSERT_FLOAT_EQ(f.right, v * section->banks[0].rightGain);
    }
}

TEST_F(UnisonFixture, AKindWithoutUnisonPlaysAloneAtFullLevel)
{
    // The flag is cleared on copy 0, whose kind decides for the whole section, and before sine(),
    // whose update works out how many copies play.
    section->banks[0].classic.supportsUnison = false;
    sine(8, 1.0f, 200.0f);
    // 440 Hz is what a copy holds until an update writes its pitch, so finding it shows that
    // copies 1 to 7 were not touched.
    for (size_t i = 1; i < 8; ++i)
        EXPECT_EQ(section->banks[i].selected->baseFrequency, 440.0f) << "copy " << i << " left alone";
    std::vector<float> left;
    for (const auto& f : render(48000))
        left.push_back(f.left);
    // The full centre-pan level of 1/sqrt 2. With the gain for eight copies applied it would be
    // about 0.088.
    EXPECT_NEAR(synthtest::amplitudeAt(left, 200.0, rate), 0.70710677, 1e-3);
}

TEST_F(UnisonFixture, CopiesFanOutToTheRightOfThePanPosition)
{
    sine(2, 0.0f, 200.0f);
    section->panSmoother.jumpTo(-1.0f);
    section->panSpreadSmoother.jumpTo(1.0f);
    // Pan and spread were set after the update in sine(), so it is this frame that carries them to
    // the banks. Copy 0 sits at the pan position itself and copy 1 lies to its right, at -0.5.
    section->renderFrame();
    EXPECT_EQ(section->banks[0].pan, -1.0f);
    EXPECT_NEAR(section->banks[0].leftGain, 1.0f, 1e-6f);
    EXPECT_NEAR(section->banks[0].rightGain, 0.0f, 1e-6f);
    EXPECT_EQ(section->banks[1].pan, -0.5f);

    sine(5, 0.0f, 200.0f);
    // With the pan already hard right there is no room left to fan out, so the spread must not
    // push a copy past 1.
    section->panSmoother.jumpTo(1.0f);
    section->panSpreadSmoother.jumpTo(0.7f);
    section->renderFrame();
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(section->banks[i].pan, 1.0f) << i;
}

TEST_F(UnisonFixture, ControlsSpreadTowardsOneAcrossTheCopies)
{
    section->setUnisonCount(3);
    section->setMode(0);
    section->subSmoother.jumpTo(0.5f);
    section->p1Smoother.jumpTo(0.4f);
    section->p2Smoother.jumpTo(0.0f);
    section->p3Smoother.jumpTo(1.0f);
    section->subSpread = 0.5f;
    section->p1Spread = 1.0f;
    section->p2Spread = 0.3f;
    section->p3Spread = 1.0f;
    section->updateControls();
    // Copy j gets c + j * spread * (1 - c) / count. For P1 the step is 1 * 0.6 / 3 = 0.2, and for
    // the sub ratio 0.5 * 0.5 / 3. The division is by the count, not the count less one, so even
    // at full spread the last copy stops short of 1. P3 is already at 1 and stays there.
    const float p1[] = {0.4f, 0.6f, 0.8f};
    for (size_t j = 0; j < 3; ++j)
    {
        const auto& k = *section->banks[j].selected;
        EXPECT_FLOAT_EQ(k.param1, p1[j]) << j;
        EXPECT_FLOAT_EQ(k.param2, 0.1f * j) << j;
        EXPECT_FLOAT_EQ(k.param3, 1.0f) << j;
        EXPECT_FLOAT_EQ(k.subRatio, 0.5f + j * 0.25f / 3.0f) << j;
    }
}

TEST_F(UnisonFixture, ControlSmoothingMovesOneDomainSampleOfTenMillisecondsPerUpdate)
{
    gam::Domain slow(44100.0);
    section->setDomain(slow);
    section->setControlSmoothing(16);
    section->p1Smoother.jumpTo(0.0f);
    section->p1Smoother.setTarget(1.0f);
    section->updateControls();
    // The smoother covers 99 % of the way in its time, 0.01 / 16 s, which is 27.56 samples at
    // 44100 Hz. One step therefore moves 1 - 0.01^(1 / 27.56) = 0.154. At the fixture's 48000 Hz
    // it would be 0.142, outside the tolerance, so this also shows that the new domain is in use.
    EXPECT_NEAR(section->currentControls[1], 0.154f, 0.002f);
    EXPECT_NEAR(section->p1Smoother.time, 0.01f / 16.0f, 1e-9f);
}

TEST_F(UnisonFixture, ResetPhasesStartsTheCopiesAtZeroOrAtRandom)
{
    sine(8, 1.0f, 200.0f);
    // Moves the phases away from zero, so that the reset has something to undo.
    render(777);
    section->randomPhase = false;
    section->reset();
    for (auto& bank : section->banks)
        EXPECT_EQ(bank.classic.mainSine.phase(), 0.0f);

    section->randomPhase = true;
    section->phaseGenerator.seed(4321);
    section->reset();
    EXPECT_EQ(section->banks[0].classic.mainSine.phase(), 0.0f);
    std::set<float> phases;
    // Seeded like the section's own generator, to predict its draws. Copy 0 stays at zero and uses
    // up no draw, so the first number belongs to copy 1; a draw for copy 0 would shift the whole
    // sequence.
    gam::RNGMulCon expected(4321);
    for (size_t i = 1; i < 8; ++i)
    {
        const float p = section->banks[i].classic.mainSine.phase(); // twice the cycles (radius 1)
        EXPECT_FLOAT_EQ(p, 2.0f * expected.uniform()) << i;
        phases.insert(p);
    }
    // The set drops duplicates, so a size of seven means that no two of the random copies start
    // together.
    EXPECT_EQ(phases.size(), 7u);
}

TEST_F(UnisonFixture, ADisabledSectionIsSilentAndLeavesItsSmoothersWhereTheyWere)
{
    sine(2, 0.5f, 200.0f);
    section->setLevel(0.2f);
    section->setPan(0.5f);
    section->setEnabled(false);
    for (const auto& f : render(100))
        ASSERT_EQ(f, StereoFrame{});
    // Still the values from before setLevel() and setPan(). Those calls only set targets, and the
    // hundred silent frames did not step towards them.
    EXPECT_EQ(section->levelSmoother.current, 1.0f);
    EXPECT_EQ(section->panSmoother.current, 0.0f);
    section->setEnabled(true);
    section->renderFrame();
    // Once enabled, the level sets off from 1 towards 0.2 instead of having arrived during the
    // silence.
    EXPECT_LT(section->levelSmoother.current, 1.0f);
}

// Lanes take a settled pan, pan spread or level once per span; a section ticking copy by copy steps them
// every frame. Both must agree bit for bit while the values hold, move away, and settle again (targets of
// zero settle exactly once the step flushes them).
TEST_F(UnisonFixture, HeldPanAndLevelSoundAsTheFrameByFrameSteps)
{
    if (!ClassicUnisonLanes::available())
        GTEST_SKIP() << "no vector form on this CPU";
    auto scalar = std::make_unique<ZeziUnisonOscillator>();
    // Forces the copy by copy path, which serves as the reference.
    scalar->vectorised = false;
    scalar->setDomain(domain);
    for (auto* s : {section.get(), scalar.get()})
    {
        s->setUnisonCount(6);
        s->setMode(0);
        s->detune = 0.4f;
        s->p1Spread = 0.6f;
        s->setControlSmoothing(16);
        s->panSpreadSmoother.setTarget(0.5f);
        s->setPan(-0.25f);
        s->setLevel(0.8f);
        s->setFrequency(110.0f);
        s->reset();
    }
    struct Move
    {
        const char* what;
        void (*apply)(ZeziUnisonOscillator&);
        // True where pan, pan spread and level must all rest exactly on their targets after the
        // move's 8000 frames, not just the one that moved. False only means that this is not
        // checked.
        bool settles;
    };
    // The moves run in order on the same two sections, each starting where the last one ended:
    // "pan to the centre" glides from 0.6, and "all back" starts from a level of zero. Reordering
    // them changes what is tested.
    const Move moves[] = {
        {"held after reset", [](ZeziUnisonOscillator&) {}, true},
        {"pan", [](ZeziUnisonOscillator& s) { s.setPan(0.6f); }, false},
        {"pan to the centre", [](ZeziUnisonOscillator& s) { s.setPan(0.0f); }, true},
        {"pan spread", [](ZeziUnisonOscillator& s) { s.panSpreadSmoother.setTarget(1.0f); }, false},
        {"pan spread off", [](ZeziUnisonOscillator& s) { s.panSpreadSmoother.setTarget(0.0f); }, true},
        {"level", [](ZeziUnisonOscillator& s) { s.setLevel(0.3f); }, false},
        {"level off", [](ZeziUnisonOscillator& s) { s.setLevel(0.0f); }, true},
        {"all back",
         [](ZeziUnisonOscillator& s)
         {
             s.setPan(-0.5f);
             s.panSpreadSmoother.setTarget(0.25f);
             s.setLevel(1.0f);
         },
         false},
    };
    const int spans[] = {64, 1, 37, 200, 5};
    for (const auto& move : moves)
    {
        move.apply(*section);
        move.apply(*scalar);
        std::vector<float> left(8000), right(8000);
        for (int i = 0, k = 0; i < 8000; k = (k + 1) % 5)
        {
            // The five lengths add up to 307, so 26 rounds cover 7982 frames and the last span is
            // cut from 64 to 18.
            const int length = std::min(spans[k], 8000 - i);
            section->renderSpan(left.data() + i, right.data() + i, length);
            i += length;
        }
        for (size_t i = 0; i < left.size(); ++i)
        {
            // The reference renders the same 8000 frames after the spans are done, so both
            // sections enter the next move equally far along.
            const auto f = scalar->renderFrame();
            // Comparing bits is stricter than comparing floats, which would let 0 and -0 pass as
            // equal.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(f.left), std::bit_cast<std::uint32_t>(left[i]))
                << move.what << ", frame " << i;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(f.right), std::bit_cast<std::uint32_t>(right[i]))
                << move.what << ", frame " << i;
        }
        if (move.settles)
        {
            EXPECT_TRUE(section->panSmoother.isSettled() && section->panSpreadSmoother.isSettled() &&
                        section->levelSmoother.isSettled())
                << move.what;
        }
    }
}

// An update whose inputs are bit-equal to the last one's leaves the copies, their pitch and the lanes as
// they are. Against a section that works every update out, each input changes while the copies sound,
// in lanes and copy by copy, with updates every 100 frames as a voice makes them.
TEST(UnisonControls, ReusedControlsSoundAsEveryUpdateWorkedOut)
{
    for (const bool vectorised : {true, false})
    {
        // Made anew for each pass, because the "rate" move doubles its rate and the second pass
        // has to start at 48000 Hz again.
        gam::Domain domain{rate};
        auto reusing = std::make_unique<ZeziUnisonOscillator>();
        auto reference = std::make_unique<ZeziUnisonOscillator>();
        reference->reuseControls = false;
        float frequency = 110.0f;
        for (auto* s : {reusing.get(), reference.get()})
        {
            s->vectorised = vectorised;
            s->setDomain(domain);
            s->setUnisonCount(7);
            s->setMode(0);
            s->detune = 0.4f;
            s->subSpread = 0.3f;
            s->p1Spread = 0.6f;
            s->setControlSmoothing(16);
            s->subSmoother.setTarget(0.5f);
            s->p1Smoother.setTarget(0.25f);
            s->p2Smoother.setTarget(0.5f);
            s->p3Smoother.setTarget(0.75f);
            s->setFrequency(frequency);
            s->reset();
        }
        struct Move
        {
            const char* what;
            // A std::function, since the "pitch" and "rate" moves capture local variables, which a
            // plain function pointer cannot hold.
            std::function<void(ZeziUnisonOscillator&)> apply;
        };
        const Move moves[] = {
            {"held",
             [](ZeziUnisonOscillator&) {
             }},
            {"sub",
             [](ZeziUnisonOscillator& s)
             {
                 s.subSmoother.setTarget(1.5f);
             }},
            {"P1",
             [](ZeziUnisonOscillator& s)
             {
                 s.p1Smoother.setTarget(0.9f);
             }},
            {"P2",
             [](ZeziUnisonOscillator& s)
             {
                 s.p2Smoother.setTarget(1.0f);
             }},
            {"P3",
             [](ZeziUnisonOscillator& s)
             {
                 s.p3Smoother.setTarget(0.0f);
             }},
            {"spreads",
             [](ZeziUnisonOscillator& s)
             {
                 s.subSpread = 0.7f;
                 s.p2Spread = 0.5f;
                 s.p3Spread = 0.2f;
             }},
            {"P1 spread",
             [](ZeziUnisonOscillator& s)
             {
                 s.p1Spread = 0.1f;
             }},
            {"pitch",
             [&](ZeziUnisonOscillator&)
             {
                 // Reaches the sections only through the setFrequency() call before each update.
                 // The move is applied once per section, so it assigns a fixed value; a relative
                 // change would count twice.
                 frequency = 233.0f;
             }},
            {"detune",
             [](ZeziUnisonOscillator& s)
             {
                 s.detune = 0.8f;
             }},
            {"count",
             [](ZeziUnisonOscillator& s)
             {
                 s.setUnisonCount(5);
             }},
            {"count back",
             [](ZeziUnisonOscillator& s)
             {
                 // Copies 5 and 6 sat out the stretch with five copies and copy 7 has not played
                 // yet, so all three need pitch and controls that fit the present inputs.
                 s.setUnisonCount(8);
             }},
            {"another kind",
             [](ZeziUnisonOscillator& s)
             {
                 // Only the kind changes, yet the newly selected oscillators still need the pitch
                 // and controls written to them.
                 s.setMode(5);
             }},
            {"Classic again",
             [](ZeziUnisonOscillator& s)
             {
                 s.setMode(0);
             }},
            {"stereo",
             [](ZeziUnisonOscillator& s)
             {
                 s.setStereo(true);
             }},
            {"mono",
             [](ZeziUnisonOscillator& s)
             {
                 s.setStereo(false);
             }},
            {"all heard",
             [](ZeziUnisonOscillator& s)
             {
                 s.setSkipUnheard(false);
             }},
            {"unheard skipped",
             [](ZeziUnisonOscillator& s)
             {
                 s.setSkipUnheard(true);
             }},
            {"rate",
             [&](ZeziUnisonOscillator&)
             {
                 // The domain is shared and changes without a setDomain() call, so a reusing
                 // update has to notice the new rate by itself. The moves after this one run at
                 // 96000 Hz.
                 domain.spu(rate * 2.0);
             }},
            {"phases",
             [](ZeziUnisonOscillator& s)
             {
                 s.resetPhases();
             }},
            {"reset",
             [](ZeziUnisonOscillator& s)
             {
                 s.reset();
             }},
        };
        // These add up to 100, exactly the stretch between two updates.
        const int spans[] = {64, 1, 35};
        std::vector<float> left[2], right[2];
        for (const auto& move : moves)
        {
            move.apply(*reusing);
            move.apply(*reference);
            // At 48000 Hz an update moves a control about 14 % of the way, so 40 of them leave
            // some 0.2 % to go. Glides therefore run on into the following moves.
            for (int block = 0; block < 40; ++block)
            {
                int k = 0;
                for (auto* s : {reusing.get(), reference.get()})
                {
                    s->setFrequency(frequency);
                    s->updateControls();
                    auto& l = left[k];
                    // The index steps on only here, after the left buffer was taken: slot 0 holds
                    // the reusing section and slot 1 the reference.
                    auto& r = right[k++];
                    l.assign(100, 0.0f);
                    r.assign(100, 0.0f);
                    for (int i = 0, j = 0; i < 100; j = (j + 1) % 3)
                    {
                        const int length = std::min(spans[j], 100 - i);
                        s->renderSpan(l.data() + i, r.data() + i, length);
                        i += length;
                    }
                }
                for (size_t i = 0; i < 100; ++i)
                {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(left[0][i]),
                              std::bit_cast<std::uint32_t>(left[1][i]))
                        << move.what << (vectorised ? ", lanes" : ", copies") << ", block " << block
                        << ", frame " << i;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(right[0][i]),
                              std::bit_cast<std::uint32_t>(right[1][i]))
                        << move.what << (vectorised ? ", lanes" : ", copies") << ", block " << block
                        << ", frame " << i;
                }
            }
        }
        // Held inputs: the update left the copies alone (a control written behind its back stays).
        reusing->banks[3].classic.param1 = 0.125f;
        // Copy 3 is sounding and Classic is selected again, so an update worked out in full would
        // overwrite the value with P1 spread for copy 3 of 8, about 0.9 + 3 * 0.1 * 0.1 / 8 =
        // 0.904.
        reusing->updateControls();
        EXPECT_EQ(reusing->banks[3].classic.param1, 0.125f);
    }
}

TEST_F(UnisonFixture, RenderingAndUpdatesNeverAllocate)
{
    sine(8, 0.7f, 220.0f);
    float sum = 0.0f;
    // Counts from here on, after the section is built and set up. The loop calls renderFrame()
    // directly because the fixture's render() allocates its result.
    ScopedAllocationCounter counter;
    for (int block = 0; block < 26; ++block)
    {
        section->setUnisonCount(1 + block % 8);
        // The 26 blocks step through kinds 0 to 25 while the count cycles from 1 to 8, so the
        // switches themselves are counted too.
        section->setMode(block);
        section->setStereo(block % 2 == 0);
        section->setFrequency(220.0f + block);
        section->updateControls();
        for (int n = 0; n < 100; ++n)
            sum += section->renderFrame().left;
    }
    EXPECT_EQ(counter.allocations(), 0u);
    // A NaN or an infinity in a single left sample stays in the sum, so one check covers the left
    // channel of all 2600 frames.
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
