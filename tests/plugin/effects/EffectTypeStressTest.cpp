// Every effect type alone in a row, rendered as the processor renders it, under random settings,
// random modulation of every control, mode switches, enable fades, clears, resets and changes of type
// away and back, then loud input followed by silence. The render must allocate and free nothing, and
// every sample must come out finite, bounded and not subnormal (the test thread runs without
// flush-to-zero, so a denormal a core lets out is seen).
#include "EffectTestSupport.h"

#include "gui/controls/QMRadioCombo.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComboBox.h"
#include "plugin/soak/SoakTestSupport.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "support/AllocationCounter.h"

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace effects_test;

namespace
{
// The processor's parameter pass inside a block.
constexpr int parameterInterval = 100;
constexpr std::array<int, 5> blockSizes = {1, 17, 64, 256, 512};
constexpr int rounds = 6;
constexpr int roundSamples = 4800;
constexpr int monoSamples = 256;
constexpr int loudSamples = 12000;
constexpr int silentSamples = 24000;
// Input stays within 1 and an effect's fader adds at most 9 dB; gains, resonances and feedback may add
// more, but only a blow-up passes this.
constexpr float bound = 1000.0f;

std::vector<int> allTypes()
{
    std::vector<int> types;
    for (int n = 1; n <= EffectTypeTable::numTypes; ++n)
        types.push_back(n);
    return types;
}

// Test input: sines, noise, squares, steps and silence, each within full scale.
class Source
{
public:
    enum Kind
    {
        sine,
        noise,
        square,
        step,
        silence,
        kinds
    };

    void choose(std::mt19937& random, bool loud)
    {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        kind = loud ? (random() % 2 == 0 ? noise : square) : (Kind)(random() % kinds);
        amplitude = loud ? 1.0f : unit(random);
        increment = 0.0001f + 0.5f * unit(random) * unit(random);
        dc = 2.0f * unit(random) - 1.0f;
    }

    StereoFrame next(std::mt19937& random)
    {
        phase += increment;
        if (phase > 1.0f)
            phase -= 1.0f;
        switch (kind)
        {
        case sine:
        {
            const float x = amplitude * std::sin(juce::MathConstants<float>::twoPi * phase);
            return {x, -0.5f * x};
        }
        case noise:
        {
            std::uniform_real_distribution<float> bipolar(-amplitude, amplitude);
            return {bipolar(random), bipolar(random)};
        }
        case square:
        {
            const float x = phase < 0.5f ? amplitude : -amplitude;
            return {x, x};
        }
        case step:
            return {amplitude * dc, -amplitude * dc};
        default:
            return {0.0f, 0.0f};
        }
    }

    Kind kind = silence;

private:
    float amplitude = 0.0f, increment = 0.01f, dc = 0.0f, phase = 0.0f;
};

class EffectTypeStress : public RowFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        RowFixture::SetUp();
        type = GetParam();
        random.seed((std::uint32_t)type);
        row().addEffectOfType(type);
        flush();
        collectControls();
    }

    Effect& effect() const { return *effectAt(0); }

    // The parameters of every control the effect registered.
    void collectControls() { parameters = controlParameters(effect()); }

    float anyValue()
    {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        switch (random() % 4)
        {
        case 0:
            return 0.0f;
        case 1:
            return 1.0f;
        default:
            return unit(random);
        }
    }

    // Message thread: new settings for every control, and now and then the enable switch, a clear or a
    // reset request.
    void editControls()
    {
        if (random() % 3 == 0)
            row().randomizeAll();
        for (auto* p : parameters)
            p->setValue(anyValue());
        auto& power = row().getFrame(0)->getController().getPowerButton();
        if (random() % 4 == 0)
            power.setToggleState(!power.getToggleState(), juce::sendNotificationSync);
        if (random() % 5 == 0)
            row().clearAll();
        if (random() % 5 == 0)
            row().resetAll();
    }

    // Audio thread: every control's pin at a random offset, or none, as the modulation row sums them.
    void automate()
    {
        std::uniform_real_distribution<float> offset(-1.0f, 1.0f);
        for (auto* p : parameters)
            if (auto* pin = p->getModulationPin())
                pin->setSum(random() % 3 == 0 ? 0.0f : offset(random));
    }

    // Renders n frames in blocks of random sizes as the processor does: the list at each block start, the
    // parameters then and every 100 samples. Only the render is counted.
    void render(int n, bool automated)
    {
        for (int done = 0; done < n;)
        {
            const int block = std::min(n - done, blockSizes[random() % blockSizes.size()]);
            const ScopedAllocationCounter counter;
            if (automated)
                automate();
            row().updateProcessingList();
            for (int i = 0; i < block; ++i)
            {
                if (i % parameterInterval == 0)
                    row().updateEffectParameters();
                const auto y = row().processStereo(source.next(random), 0.0f);
                probe.check(y.left);
                probe.check(y.right);
            }
            allocations += counter.allocations() + counter.frees();
            done += block;
        }
    }

    // The effect's mono entry on the same thread, straight after a stereo stretch.
    void renderMono(int n)
    {
        const ScopedAllocationCounter counter;
        auto& e = effect();
        e.updateParameters();
        for (int i = 0; i < n; ++i)
            probe.check(e.processMono(source.next(random).left));
        allocations += counter.allocations() + counter.frees();
    }

    // Message thread: another type takes the frame for a while, then this type comes back reading
    // the other's state.
    void changeTypeAwayAndBack(const std::vector<int>& types)
    {
        auto& controller = row().getFrame(0)->getController();
        controller.changeEffectType(types[random() % types.size()]);
        flush();
        collectControls();
        editControls();
        source.choose(random, false);
        render(roundSamples / 4, true);
        controller.changeEffectType(type);
        flush();
        collectControls();
    }

    int type = 0;
    std::mt19937 random;
    std::vector<QMParameter*> parameters;
    Source source;
    SampleProbe probe;
    std::size_t allocations = 0;
};
} // namespace

TEST_P(EffectTypeStress, StaysFiniteBoundedAndFreeOfAllocationAndDenormals)
{
    const auto types = allTypes();
    for (int round = 0; round < rounds && !HasFailure(); ++round)
    {
        editControls();
        source.choose(random, false);
        render(roundSamples, true);
        renderMono(monoSamples);
        if (round % 2 == 1)
            changeTypeAwayAndBack(types);
    }

    // Loud input at the last settings, the enable switch on and no modulation, then silence.
    auto& power = row().getFrame(0)->getController().getPowerButton();
    power.setToggleState(false, juce::sendNotificationSync);
    for (auto* p : parameters)
        if (auto* pin = p->getModulationPin())
            pin->setSum(0.0f);
    source.choose(random, true);
    render(loudSamples, false);
    source = Source{};
    render(silentSamples, false);

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(probe.nonFinite, 0);
    EXPECT_EQ(probe.subnormal, 0);
    EXPECT_LE(probe.largest, bound);
    EXPECT_GT(probe.largest, 0.0f) << "something was heard";
    EXPECT_GT(probe.samples, (std::int64_t)(2 * rounds * roundSamples));
}

INSTANTIATE_TEST_SUITE_P(Every, EffectTypeStress, ::testing::ValuesIn(allTypes()),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return juce::String(EffectTypeTable::find(info.param).id).toStdString(); });
