// The Stutter: sizes from the shared time and link logic, the cores' size clamp, the switches, and
// the repeats it plays.
#include "EffectTypesTestSupport.h"

#include "effects/types/StutterEffect.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectSmoothButton.h"
#include "modulation/EffectTempoSyncButton.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <cmath>

using namespace effects_test;

namespace
{
using StutterFacts = RateFixture;

// In mode 0 the right size follows the left, in mode 1 it has its own time, and in mode 2 SIZE R
// is an offset from the left, from -10 s at 0 through none at 0.5 to +10 s at 1.
void setLink(StutterEffect& s, int mode)
{
    s.link->getParameter()->setScaledValue((float)mode, true);
}
} // namespace

TEST_F(StutterFacts, ANewStutterRepeatsAnEighthOnBothChannels)
{
    StutterEffect s(nullptr, nullptr);
    EXPECT_GT(s.tempoSyncButton->getParameter()->getValue(), 0.0f);
    EXPECT_GT(s.smoothButton->getParameter()->getValue(), 0.0f);
    EXPECT_EQ(s.stutter->getParameter()->getValue(), 0.0f);
    EXPECT_EQ(s.getLinkMode(), DelayTimeLink::linked);
    // At 120 BPM a beat lasts 0.5 s, and an eighth is half of that.
    EXPECT_NEAR(s.leftSize, 0.25f, 1e-6f) << "an eighth at 120 BPM";
    EXPECT_NEAR(s.rightSize, 0.25f, 1e-6f);
    EXPECT_FALSE(s.sizeRight->isVisible());
    EXPECT_FALSE(s.leftCore.isFrozen());
}

TEST_F(StutterFacts, SizesFollowTheLinkAndReachTheCoresClamped)
{
    struct Case
    {
        int link;
        float left, right;         // normalised SIZE L and SIZE R
        float leftCore, rightCore; // the sizes the cores get, seconds (unsynced: 10 v^3 + 0.001)
    };
    auto seconds = [](float v)
    {
        return v * v * v * 10.0f + 0.001f;
    };
    // With SIZE L at 0.5 the left size is 10 x 0.125 + 0.001 = 1.251 s. An offset of -10 s makes
    // the right -8.749 s, which is raised to 0.001 s. With both knobs at 1 the left alone is
    // already 10.001 s, so both channels are cut to 10 s.
    const Case cases[] = {
        {0, 0.5f, 0.1f, seconds(0.5f), seconds(0.5f)},
        {1, 0.5f, 0.2f, seconds(0.5f), seconds(0.2f)},
        {2, 0.5f, 0.5f, seconds(0.5f), seconds(0.5f)},
        {2, 0.5f, 0.0f, seconds(0.5f), 0.001f}, // left - 10 s: below zero
        {2, 1.0f, 1.0f, 10.0f, 10.0f},          // 10.001 + 10 s: past the capture
        {2, 0.001f, 0.5f, seconds(0.001f), seconds(0.001f)},
    };
    StutterEffect s(nullptr, nullptr);
    // With tempo sync on, the knobs would not be read as the plain seconds that the table expects.
    s.tempoSyncButton->getParameter()->setValue(0.0f);
    for (const auto& c : cases)
    {
        setLink(s, c.link);
        set(*s.sizeLeft, c.left);
        set(*s.sizeRight, c.right);
        s.updateParameters();
        EXPECT_NEAR(s.leftCore.size.target, c.leftCore, 1e-5f) << c.link << " " << c.right;
        EXPECT_NEAR(s.rightCore.size.target, c.rightCore, 1e-5f) << c.link << " " << c.right;
        EXPECT_GE(s.rightCore.size.target, StutterEffect::shortestSize);
        EXPECT_LE(s.rightCore.size.target, StutterEffect::longestSize);
        s.refreshControls();
        EXPECT_EQ(s.sizeRight->isVisible(), c.link != 0);
    }
    setLink(s, 0);
    set(*s.sizeLeft, 0.3f);
    s.updateParameters();
    EXPECT_EQ(s.sizeRight->getParameter()->getValue(), 0.3f) << "linked copies SIZE L's knob";
    // A comparison with NaN is false, so this also fails if clampSize lets a NaN through.
    for (const float v : {std::nanf(""), -1.0f, 0.0f, 1e9f})
        EXPECT_GE(StutterEffect::clampSize(v), 0.001f) << v;
}

TEST_F(StutterFacts, RandomizeNeverTouchesStutterButMayMoveReverse)
{
    StutterEffect s(nullptr, nullptr);
    EXPECT_FALSE(s.stutter->getParameter()->randomizable);
    EXPECT_FALSE(s.stutter->getParameter()->lockable);
    EXPECT_TRUE(s.reverse->getParameter()->randomizable);
    // A random draw may leave REVERSE where it was, so one move within the 40 rounds is enough,
    // while STUTTER is checked after each round.
    bool reverseMoved = false;
    for (int i = 0; i < 40; ++i)
    {
        s.randomize();
        EXPECT_EQ(s.stutter->getParameter()->getValue(), 0.0f);
        reverseMoved = reverseMoved || s.reverse->getParameter()->getValue() > 0.0f;
    }
    EXPECT_TRUE(reverseMoved);
}

TEST_F(StutterFacts, FrozenChannelsRepeatTheirLastChunk)
{
    StutterEffect s(nullptr, nullptr);
    s.tempoSyncButton->getParameter()->setValue(0.0f);
    s.smoothButton->getParameter()->setValue(0.0f);
    setLink(s, 1);
    // The cube roots below invert 10 v^3 + 0.001: 0.01 s needs v = cbrt(0.0009), about 0.0965. The
    // two channels get different sizes so that a mix-up between them shows.
    const float size = 0.01f; // 480 samples
    set(*s.sizeLeft, std::cbrt((size - 0.001f) / 10.0f));
    set(*s.sizeRight, std::cbrt((0.02f - 0.001f) / 10.0f));
    s.updateParameters();
    s.reset();
    // A ramp that never repeats by itself.
    int n = 0;
    // The counter runs on into the frozen part, where the live input is 1.0 or more. Live sound
    // leaking through would therefore break the upper limit checked at the end.
    for (; n < 4800; ++n)
        s.processStereoFrame({(float)n / 4800.0f, (float)n / 4800.0f});
    s.stutter->getParameter()->setValue(1.0f);
    s.updateParameters();
    std::vector<StereoFrame> out;
    for (int i = 0; i < 4800; ++i, ++n)
        out.push_back(s.processStereoFrame({(float)n / 4800.0f, (float)n / 4800.0f}));
    // Past the 10 ms crossfade the left repeats every 480 samples, the right every 960.
    for (int i = 1000; i < 3000; i += 37)
    {
        EXPECT_NEAR(out[(size_t)i].left, out[(size_t)i + 480].left, 0.01f) << i;
        EXPECT_NEAR(out[(size_t)i].right, out[(size_t)i + 960].right, 0.01f) << i;
        EXPECT_LE(out[(size_t)i].left, 1.0f);
        EXPECT_GT(out[(size_t)i].left, 0.85f) << "the last chunk before the freeze";
    }
}
