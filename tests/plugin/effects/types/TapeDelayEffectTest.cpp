// The Tape Delay: where its times settle, the glide of a DELAY change, the offset clamp and its echo.
#include "EffectTypesTestSupport.h"

#include "effects/types/TapeDelayEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectTempoSyncButton.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

using namespace effects_test;

namespace
{
using TapeFacts = RateFixture;

} // namespace

TEST_F(TapeFacts, ADefaultTapeEchoesOnceAnEighthLaterAtUnity)
{
    TapeDelayEffect tape(nullptr, nullptr);
    EXPECT_NEAR(tape.leftDelayTime, 0.25f, 1e-6f);
    EXPECT_EQ(tape.getMixSlider().getParameter()->getValue(), 0.5f);
    // A 1 kHz burst of 0.1 s: silence until 0.25 s, then the burst again at its level.
    auto burst = [](int i)
    {
        return i < 4800 ? (float)std::sin(2.0 * M_PI * 1000.0 * i / rate) : 0.0f;
    };
    // The early window includes the time of the burst itself, so it also shows that
    // processStereoFrame returns no dry signal, even with the mix at 0.5.
    double early = 0.0, echo = 0.0, input = 0.0;
    for (int i = 0; i < 18000; ++i)
    {
        const float y = tape.processStereoFrame({burst(i), 0.0f}).left;
        // The echo is due at sample 12000; stopping 10 samples before it leaves room for
        // interpolation. The two energy windows are the same 3840 samples of the burst, shifted by
        // 12000, and leave out 10 ms at each edge.
        if (i < 11990)
            early = std::max(early, (double)std::fabs(y));
        else if (i >= 12480 && i < 16320)
            echo += (double)y * y;
        if (i >= 480 && i < 4320)
            input += (double)burst(i) * burst(i);
    }
    EXPECT_LT(early, 1e-6);
    EXPECT_NEAR(std::sqrt(echo / input), 1.0, 0.01) << "one echo at unity";
}

TEST_F(TapeFacts, TimesSettleGlideAndHoldTheRightHeadAtTheShortest)
{
    TapeDelayEffect tape(nullptr, nullptr);
    tape.tempoSyncButton->getParameter()->setValue(0.0f);
    set(*tape.delaySlider, std::cbrt((0.1f - 0.001f) / 10.0f));
    tape.updateParameters();
    tape.reset();
    for (int i = 0; i < 4800; ++i)
        tape.processStereoFrame({0.0f, 0.0f});
    EXPECT_NEAR(tape.core.leftHead.current, 0.1f, 1e-5f) << "WOW 0: no wobble";

    set(*tape.delaySlider, std::cbrt((1.0f - 0.001f) / 10.0f));
    tape.updateParameters();
    std::vector<float> head;
    // The head position is recorded for each frame, so the checks can look at the middle of the
    // glide from 0.1 s to 1 s as well as its end.
    for (int i = 0; i < (int)(0.5 * rate); ++i)
    {
        tape.processStereoFrame({0.0f, 0.0f});
        head.push_back(tape.core.leftHead.current);
    }
    EXPECT_LT(head[(size_t)(0.1 * rate)], 0.9f) << "still gliding";
    EXPECT_NEAR(head[(size_t)(0.4 * rate)], 1.0f, 0.02f) << "there after about 0.3 s";

    // Mode 2 adds the spread to the left time: 1 s - 10 s = -9 s. rightDelayTime keeps that
    // negative value, and the limit of 0.001 s shows only at the core's head.
    tape.link->getParameter()->setScaledValue(2.0f, true);
    set(*tape.spreadSlider, 0.0f); // -10 s
    tape.updateParameters();
    EXPECT_LT(tape.rightDelayTime, 0.0f);
    // One second of frames gives the right head time to finish its glide before it is read.
    for (int i = 0; i < (int)rate; ++i)
        tape.processStereoFrame({0.1f, 0.1f});
    EXPECT_NEAR(tape.core.rightHead.current, 0.001f, 1e-5f);
    EXPECT_TRUE(std::isfinite(tape.processStereoFrame({0.1f, 0.1f}).right));
}
