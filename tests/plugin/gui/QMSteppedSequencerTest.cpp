// The step model's playheads: each movement type over its window, the window wrapping round the ring, the
// ring-edge turn of the ping-pongs, Random inside the window, and voices that keep their own windows.
#include "gui/QMSteppedSequencer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Walk
{
    const char* name;
    int type;
    int start;
    int length;
    std::vector<int> steps; // the restart position, then one per advance
};

// Returns count positions, the first read before any advance, so count - 1 advances are made.
std::vector<int> walk(QMSteppedSequencer& model, size_t count)
{
    std::vector<int> steps{model.getCurrentStep()};
    while (steps.size() < count)
    {
        model.advance(false);
        steps.push_back(model.getCurrentStep());
    }
    return steps;
}

// PingPong1 visits each end once per turn, while PingPong2 stays on it for two steps. Reverse
// begins on the window's last step: for 14+4 that is 14 + 4 - 1 = 17, which wraps to 1. The table
// must stand above the INSTANTIATE line, which reads it during static initialisation.
const std::vector<Walk> walks{
    {"Forward 0+4", QMSteppedSequencer::forward, 0, 4, {0, 1, 2, 3, 0, 1}},
    {"Reverse 0+4", QMSteppedSequencer::reverse, 0, 4, {3, 2, 1, 0, 3, 2}},
    {"PingPong1 0+4", QMSteppedSequencer::pingPong1, 0, 4, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
    {"PingPong2 0+4", QMSteppedSequencer::pingPong2, 0, 4, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
    {"Forward 14+4 wraps", QMSteppedSequencer::forward, 14, 4, {14, 15, 0, 1, 14}},
    {"Reverse 14+4 restarts on 1", QMSteppedSequencer::reverse, 14, 4, {1, 0, 15, 14, 1}},
    {"Forward 2+3", QMSteppedSequencer::forward, 2, 3, {2, 3, 4, 2, 3}},
    {"Reverse 10+6 ends on 15", QMSteppedSequencer::reverse, 10, 6, {15, 14, 13, 12, 11, 10, 15}},
    {"above 5 moves forward", 7, 0, 3, {0, 1, 2, 0}},
    {"Forward length 1", QMSteppedSequencer::forward, 5, 1, {5, 5, 5}},
    {"Reverse length 1", QMSteppedSequencer::reverse, 5, 1, {5, 5, 5}},
    {"PingPong1 length 1", QMSteppedSequencer::pingPong1, 5, 1, {5, 5, 5}},
    {"PingPong2 length 1", QMSteppedSequencer::pingPong2, 5, 1, {5, 5, 5}},
    {"Random length 1", QMSteppedSequencer::random, 5, 1, {5, 5, 5}},
};

class SteppedSequencerWalk : public ::testing::TestWithParam<Walk>
{
};

TEST_P(SteppedSequencerWalk, VisitsTheStepsOfItsWindowInOrder)
{
    const auto& w = GetParam();
    QMSteppedSequencer model;
    // The type is set last because setting it puts the playhead on the restart position of the
    // window as it is then.
    model.setStart(w.start);
    model.setLength(w.length);
    model.setMovementType(w.type);
    EXPECT_EQ(walk(model, w.steps.size()), w.steps);
}

INSTANTIATE_TEST_SUITE_P(Movements, SteppedSequencerWalk, ::testing::ValuesIn(walks),
                         [](const auto& info)
                         {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "Forward 0+4" becomes Forward_0_4. The cast is needed
                             // because std::isalnum is undefined for negative char values.
                             std::string n = info.param.name;
                             for (auto& c : n)
                                 if (!std::isalnum((unsigned char)c))
                                     c = '_';
                             return n;
                         });

TEST(SteppedSequencer, PingPongsOverTheWholeRingTurnAtItsEdges)
{
    QMSteppedSequencer model;
    model.setMovementType(QMSteppedSequencer::pingPong1);
    // A new model's window is the whole ring from step 0. The walk is 16 steps up, 15 down without
    // repeating 15, and one more to show the turn at 0.
    std::vector<int> expected;
    for (int s = 0; s <= 15; ++s)
        expected.push_back(s);
    for (int s = 14; s >= 0; --s)
        expected.push_back(s);
    expected.push_back(1);
    EXPECT_EQ(walk(model, expected.size()), expected);

    // Setting the type again restarts the playhead, so index 0 is step 0. Indexes 0 to 15 go up,
    // 16 to 31 come down from a repeated 15, and 32 repeats 0.
    model.setMovementType(QMSteppedSequencer::pingPong2);
    const auto twice = walk(model, 34);
    EXPECT_EQ(twice[15], 15);
    EXPECT_EQ(twice[16], 15);
    EXPECT_EQ(twice[31], 0);
    EXPECT_EQ(twice[32], 0);
    EXPECT_EQ(twice[33], 1);
}

TEST(SteppedSequencer, PingPongOverTheRingFromALaterStartTurnsAtTheStart)
{
    QMSteppedSequencer model;
    model.setStart(14);
    model.setMovementType(QMSteppedSequencer::pingPong1);
    // The length is still 16, so the window runs 14, 15, 0 and on to 13. Passing from 15 to 0 is
    // no turn here; the walk turns back only after 13.
    const auto steps = walk(model, 18);
    EXPECT_EQ(steps[15], 13); // the window's last step, 15 steps on from 14
    EXPECT_EQ(steps[16], 12);
    EXPECT_EQ(steps[17], 11);
}

TEST(SteppedSequencer, RandomStaysInsideTheWindowForMonoAndVoices)
{
    // 12+8 wraps over the ring's edge, 14+16 covers the whole ring, and 3+2 leaves just two steps.
    for (const auto& [start, length] : {std::pair{12, 8}, std::pair{14, 16}, std::pair{3, 2}})
    {
        QMSteppedSequencer model;
        // A fixed seed makes the run repeatable, so the count of distinct steps can't fail by
        // chance from one run to the next.
        model.getRandomGenerator().seed(12345u);
        model.setStart(start);
        model.setLength(length);
        for (int v = 0; v < QMSteppedSequencer::numVoices; ++v)
        {
            model.setVoiceStart(start, v);
            model.setVoiceLength(length, v);
        }
        model.setMovementType(QMSteppedSequencer::random);
        std::vector<int> seen(16, 0);
        for (int i = 0; i < 400; ++i)
        {
            model.advance(false);
            // i % 16 takes the voices in turn, so each one advances 400 / 16 = 25 times.
            model.advanceFrom(i % 16, false);
            const int mono = model.getCurrentStep();
            ASSERT_FALSE(model.isOutsideWindow(mono)) << mono;
            ASSERT_FALSE(model.isOutsideVoiceWindow(model.getVoiceStep(i % 16), i % 16));
            ++seen[(size_t)mono];
        }
        int distinct = 0;
        for (int n : seen)
            distinct += n > 0 ? 1 : 0;
        // Staying inside the window isn't enough: over the 400 advances the mono playhead must
        // also reach every step in it.
        EXPECT_EQ(distinct, length) << "start " << start;
    }
}

TEST(SteppedSequencer, AVoiceWrapsToItsOwnStart)
{
    QMSteppedSequencer model;
    model.setStart(0);
    model.setLength(4);
    model.setVoiceStart(6, 3);
    model.setVoiceLength(2, 3);
    // Puts the voice on its own start, 6, before the first reading; setting a window alone isn't
    // relied on to move it.
    model.resetVoice(3);
    std::vector<int> voice{model.getVoiceStep(3)};
    for (int i = 0; i < 4; ++i)
    {
        model.advanceFrom(3, false);
        voice.push_back(model.getVoiceStep(3));
    }
    EXPECT_EQ(voice, (std::vector<int>{6, 7, 6, 7, 6}));
    // The mono playhead and voice 4 haven't moved: advanceFrom(3) touches neither.
    EXPECT_EQ(model.getCurrentStep(), 0);
    EXPECT_EQ(model.getVoiceStep(4), 0);
}

TEST(SteppedSequencer, ReverseTypePutsEveryPlayheadOnItsWindowsLastStep)
{
    QMSteppedSequencer model;
    model.setStart(2);
    model.setLength(5);
    model.setVoiceStart(10, 1);
    model.setVoiceLength(6, 1);
    model.setMovementType(QMSteppedSequencer::reverse);
    // The last step is start + length - 1: 2 + 5 - 1 = 6 for mono and 10 + 6 - 1 = 15 for voice 1.
    // Voice 0 was given no window and has the whole ring, so it lands on 15 too.
    EXPECT_EQ(model.getCurrentStep(), 6);
    EXPECT_EQ(model.getVoiceStep(1), 15);
    EXPECT_EQ(model.getVoiceStep(0), 15);
}

TEST(SteppedSequencer, ShrinkingTheWindowUnderThePlayheadWaitsForTheNextAdvance)
{
    QMSteppedSequencer model;
    for (int i = 0; i < 9; ++i)
        model.advance(false);
    ASSERT_EQ(model.getCurrentStep(), 9);
    // The playhead stays on 9, outside the new window 0 to 3. The next advance takes it to the
    // window's start, not to 10.
    model.setLength(4);
    EXPECT_EQ(model.getCurrentStep(), 9);
    EXPECT_TRUE(model.isOutsideWindow(9));
    model.advance(false);
    EXPECT_EQ(model.getCurrentStep(), 0);
}

TEST(SteppedSequencer, ChangesAskForOneRepaint)
{
    QMSteppedSequencer model;
    // Clears whatever construction left pending, so the checks below see only their own change.
    // Setting the start to 0, the value it already has, asks for nothing.
    model.servicePendingRepaint();
    model.setStart(0);
    EXPECT_FALSE(model.isRepaintPending());
    model.setStart(3);
    EXPECT_TRUE(model.isRepaintPending());
    model.servicePendingRepaint();
    model.advance(false);
    EXPECT_TRUE(model.isRepaintPending());
}

TEST(SteppedSequencer, OutOfRangeSettersStayInRange)
{
    QMSteppedSequencer model;
    // Starts wrap round the ring, so -1 becomes 15 and 40 becomes 40 - 32 = 8. Lengths are held
    // between 1 and 16.
    model.setStart(-1);
    model.setLength(0);
    EXPECT_EQ(model.getStart(), 15);
    EXPECT_EQ(model.getLength(), 1);
    model.setLength(99);
    // The voice index is clamped, not wrapped: 99 lands on voice 15, where wrapping would give 3.
    model.setVoiceStart(40, 99);
    EXPECT_EQ(model.getLength(), 16);
    EXPECT_EQ(model.getVoiceStart(15), 8);
}
} // namespace
