// Every effect type run a span at a time, as the processor runs its row, against the same type run frame
// by frame: two rows built and driven alike (the same seeds, settings, modulation, enable switches, mix,
// fader, clears and resets between spans) must give the same output bit for bit. The spans take the
// settled smoothers' values, the resting filters' coefficients and the fixed read positions once per span,
// so a setting that moved without the span noticing would show here.
#include "EffectTestSupport.h"

#include "gam/SeedSequence.h"
#include "gui/EffectMeter.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComboBox.h"
#include "processor/parameters/QMParameter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace effects_test;

namespace
{
constexpr int rounds = 12;
constexpr int roundFrames = 6000;
constexpr std::uint32_t seedStart = 77;
// Longer than an effect's 0.2 s switching fade.
constexpr int removalFadeFrames = (int)(0.25 * rate);

// A processor whose seed sequence starts where the test says.
struct SeededProcessor : ZeziAudioProcessor
{
    SeededProcessor() : ZeziAudioProcessor(seedStart) {}
};

// One processor's row holding one effect. The processor's seed sequence seeds what the effect builds;
// draws made while processing come from the side's own sequence. Both sides live for the whole suite and
// go through the same steps, so their sequences stay in step.
struct Side
{
    std::unique_ptr<ZeziAudioProcessor> processor;
    std::unique_ptr<gam::SeedSequence> seeds;

    EffectRow& row() const { return *processor->effectRow; }
    Effect& effect() const { return *row().getFrame(0)->getEffect(); }

    void open()
    {
        seeds = std::make_unique<gam::SeedSequence>(seedStart);
        processor = std::make_unique<SeededProcessor>();
        processor->prepareToPlay(rate, 512);
    }
    void close()
    {
        processor.reset();
        seeds.reset();
    }

    void build(int type)
    {
        const gam::SeedSequence::Scope scope(*seeds);
        row().clearRow();
        // The last case's effect plays its removal fade here, so it has left both rows alike: left to the
        // row's idle rule, it would leave at once or fade on by how long the other side took to build.
        row().updateProcessingList();
        for (int i = 0; i < removalFadeFrames; ++i)
            row().processStereo({}, 0.0f);
        row().endBlock();
        row().addEffectOfType(type);
        for (int i = 0; i < 4; ++i)
        {
            row().updateProcessingList();
            row().collectRetired();
        }
    }

    // Every parameter of the effect's controls, the mix's included, in registration order.
    std::vector<QMParameter*> parameters() const
    {
        auto all = controlParameters(effect());
        if (auto* mix = effect().getMixSlider().getParameter())
            all.push_back(mix);
        return all;
    }
};

class EffectSpans : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite()
    {
        spans.open();
        frames.open();
    }
    static void TearDownTestSuite()
    {
        spans.close();
        frames.close();
    }
    void SetUp() override
    {
        random.seed((std::uint32_t)GetParam());
        spans.build(GetParam());
        frames.build(GetParam());
    }

    // The same edit on both sides: new values, and now and then the enable switch, the fader, a clear or
    // a reset.
    void edit()
    {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const auto a = spans.parameters();
        const auto b = frames.parameters();
        ASSERT_EQ(a.size(), b.size());
        // Settings held for a while let the smoothers settle; the spans then take their settled paths.
        const bool hold = random() % 3 == 0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            if (hold && random() % 2 == 0)
                continue;
            const float v = random() % 4 == 0 ? (float)(random() % 2) : unit(random);
            a[i]->setValue(v);
            b[i]->setValue(v);
        }
        if (random() % 4 == 0)
            for (auto* side : {&spans, &frames})
            {
                auto& power = side->row().getFrame(0)->getController().getPowerButton();
                power.setToggleState(!power.getToggleState(), juce::sendNotificationSync);
            }
        if (random() % 4 == 0)
        {
            const double fader = unit(random);
            for (auto* side : {&spans, &frames})
                side->effect().getOutputMeter().setValue(fader, juce::sendNotificationSync);
        }
        const auto request = random() % 8;
        for (auto* side : {&spans, &frames})
            if (request == 0)
                side->row().clearAll();
            else if (request == 1)
                side->row().resetAll();
    }

    // Both sides' pins at the same random offsets, or none.
    void automate()
    {
        std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
        const auto a = spans.parameters();
        const auto b = frames.parameters();
        for (size_t i = 0; i < a.size(); ++i)
        {
            const float sum = random() % 3 == 0 ? 0.0f : offset(random);
            for (auto* p : {a[i], b[i]})
                if (auto* pin = p->getModulationPin())
                    pin->setSum(sum);
        }
    }

    StereoFrame input(int i) const
    {
        const bool gap = (i / 1500) % 5 == 4;
        const float t = (float)i;
        return gap ? StereoFrame{}
                   : StereoFrame{0.8f * std::sin(0.013f * t) + 0.1f * std::sin(0.31f * t),
                                 0.7f * std::sin(0.021f * t + 1.0f)};
    }

    // Renders n frames on both sides in blocks, the parameters applied at spans of random lengths.
    void render(int n)
    {
        std::vector<float> left, right;
        for (int done = 0; done < n && !HasFailure();)
        {
            const int block = std::min(n - done, 64 + (int)(random() % 449));
            for (auto* side : {&spans, &frames})
                side->row().updateProcessingList();
            for (int start = 0; start < block && !HasFailure();)
            {
                const int span = std::min(block - start, 1 + (int)(random() % 300));
                for (auto* side : {&spans, &frames})
                    side->row().updateEffectParameters();
                left.resize((size_t)span);
                right.resize((size_t)span);
                for (int i = 0; i < span; ++i)
                {
                    const auto x = input(frameCount + i);
                    left[(size_t)i] = x.left;
                    right[(size_t)i] = x.right;
                }
                {
                    const gam::SeedSequence::Scope scope(*spans.seeds);
                    spans.row().processStereoSpan(left.data(), right.data(), span, 0.0f);
                }
                const gam::SeedSequence::Scope scope(*frames.seeds);
                for (int i = 0; i < span && !HasFailure(); ++i)
                {
                    const auto y = frames.row().processStereo(input(frameCount + i), 0.0f);
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(left[(size_t)i]),
                              std::bit_cast<std::uint32_t>(y.left))
                        << "left, frame " << frameCount + i << ": " << left[(size_t)i] << " against "
                        << y.left;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(right[(size_t)i]),
                              std::bit_cast<std::uint32_t>(y.right))
                        << "right, frame " << frameCount + i << ": " << right[(size_t)i] << " against "
                        << y.right;
                }
                start += span;
                frameCount += span;
            }
            for (auto* side : {&spans, &frames})
                side->row().endBlock();
            done += block;
        }
    }

    std::mt19937 random;
    static inline Side spans, frames;
    int frameCount = 0;
};

std::vector<int> allTypes()
{
    std::vector<int> types;
    for (int n = 1; n <= EffectTypeTable::numTypes; ++n)
        types.push_back(n);
    return types;
}
} // namespace

TEST_P(EffectSpans, SoundAsFrameByFrame)
{
    // The defaults first, held long enough for every smoother to settle.
    render(roundFrames);
    for (int round = 0; round < rounds && !HasFailure(); ++round)
    {
        edit();
        if (round % 2 == 1)
            automate();
        render(roundFrames);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, EffectSpans, ::testing::ValuesIn(allTypes()),
                         [](const auto& info) { return std::string(EffectTypeTable::find(info.param).id); });
