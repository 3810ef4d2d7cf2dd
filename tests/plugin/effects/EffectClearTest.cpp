// Every effect type alone in a row, fed loud noise and then emptied on the audio thread as All Sound Off
// empties the row: from the next sample on, silent input gives silence (nothing of the noise comes back),
// finite, and the clear and the silence after it allocate nothing. At the defaults and with every knob at
// its top (the longest feedback, decay and resonance, the mix fully wet).
#include "EffectTestSupport.h"

#include "support/AllocationCounter.h"

#include <cmath>
#include <random>
#include <vector>

using namespace effects_test;

namespace
{
constexpr int parameterInterval = 100;
constexpr int loudSamples = 24000;
constexpr int silentSamples = 48000;
constexpr float silence = 3.1622777e-5f; // -90 dBFS

std::vector<int> allTypes()
{
    std::vector<int> types;
    for (int n = 1; n <= EffectTypeTable::numTypes; ++n)
        types.push_back(n);
    return types;
}

class EffectClear : public RowFixture, public ::testing::WithParamInterface<int>
{
protected:
    struct Heard
    {
        float loudest = 0.0f;
        int nonFinite = 0;
        std::size_t allocations = 0;
    };

    // n frames in spans between parameter passes, as the processor runs the row; noise when loud, else
    // silence. With clearFirst the row is emptied at the first span's start.
    Heard render(int n, bool loud, bool clearFirst)
    {
        Heard heard;
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        float left[parameterInterval];
        float right[parameterInterval];
        for (int done = 0; done < n; done += parameterInterval)
        {
            const int m = std::min(parameterInterval, n - done);
            for (int i = 0; i < m; ++i)
            {
                left[i] = loud ? noise(random) : 0.0f;
                right[i] = loud ? noise(random) : 0.0f;
            }
            const ScopedAllocationCounter counter;
            row().updateProcessingList();
            if (done == 0 && clearFirst)
                row().clearNow();
            row().updateEffectParameters();
            row().processStereoSpan(left, right, m, 0.0f);
            row().endBlock();
            heard.allocations += counter.allocations() + counter.frees();
            for (int i = 0; i < m; ++i)
                for (const float y : {left[i], right[i]})
                {
                    if (!std::isfinite(y))
                        ++heard.nonFinite;
                    else
                        heard.loudest = std::max(heard.loudest, std::abs(y));
                }
        }
        return heard;
    }

    std::mt19937 random;
};
} // namespace

TEST_P(EffectClear, LeavesNothingOfLoudInputForSilence)
{
    const int type = GetParam();
    for (const bool top : {false, true})
    {
        SCOPED_TRACE(top ? "every knob at its top" : "defaults");
        row().clearRow();
        flush();
        row().addEffectOfType(type);
        flush();
        auto* effect = effectAt(0);
        ASSERT_NE(effect, nullptr);
        if (top)
            for (auto* slider : effect->sliders)
                if (auto* p = slider->getParameter())
                    p->setValue(1.0f);
        random.seed(static_cast<std::uint32_t>(type));

        const auto noise = render(loudSamples, true, false);
        EXPECT_EQ(noise.nonFinite, 0);
        const auto after = render(silentSamples, false, true);
        EXPECT_EQ(after.nonFinite, 0);
        EXPECT_LT(after.loudest, silence) << "the noise played at up to " << noise.loudest;
        EXPECT_EQ(after.allocations, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Every, EffectClear, ::testing::ValuesIn(allTypes()),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return juce::String(EffectTypeTable::find(info.param).id).toStdString(); });
