/*
 * Operates effect knobs and buttons with synthetic input and checks which gesture events reach the
 * host macro parameter they are assigned to. The fixture puts a noise gate in the row and attaches
 * a recorder to the macro; a test then edits the manager's assignment list, moves a control and
 * compares the recorded "begin" and "end" events. The processor is reached statically and its
 * assignment list is shared, so the list is emptied around the tests and again between cases.
 */
#include "EffectTestSupport.h"

#include "plugin/gui/GuiTestSupport.h"

#include "gui/controls/QMSlider.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationManager.h"

#include <algorithm>

using namespace effects_test;

namespace
{
constexpr int macroIndex = 3;

// Matches whole strings, so whatever else is recorded between a begin and an end is left out of
// the count.
long countOf(const std::vector<std::string>& events, const char* kind)
{
    return std::count(events.begin(), events.end(), std::string(kind));
}
} // namespace

// Effect controls assigned to a host macro parameter, and what the host hears of that macro.
class EffectGestureFixture : public RowFixture
{
protected:
    void SetUp() override
    {
        RowFixture::SetUp();
        mods().macroAssignments.clear();
        row().addEffectOfType(EffectTypeTable::noiseGate);
        macro = processor->getParameterByIndex(macroIndex);
        ASSERT_NE(macro, nullptr);
        recorder = std::make_unique<ParameterRecorder>(*macro);
    }
    void TearDown() override
    {
        // The recorder was built on the macro parameter, so it goes here rather than in the
        // fixture's destructor, which runs after this.
        recorder.reset();
        mods().macroAssignments.clear();
    }

    static ModulationManager& mods() { return *processor->modulationManager; }

    // A press, a move and a release on a knob, as the mouse delivers them.
    static void dragKnob(QMSlider& knob, float distance)
    {
        // The handlers are called through the Component base, where they are public whatever
        // access QMSlider gives them.
        auto& c = static_cast<juce::Component&>(knob);
        const juce::Point<float> from{10.0f, 20.0f};
        c.mouseDown(syntheticMouseEvent(knob, from, leftButton(), 1, from));
        // Y grows downwards, so a positive distance drags up: 30 takes the pointer from y = 20 to
        // y = -10.
        c.mouseDrag(syntheticMouseEvent(knob, from.translated(0.0f, -distance), leftButton(), 1, from));
        c.mouseUp(syntheticMouseEvent(knob, from.translated(0.0f, -distance), {}, 1, from));
    }

    QMParameter* macro = nullptr;
    std::unique_ptr<ParameterRecorder> recorder;
};

TEST_F(EffectGestureFixture, AKnobDragIsOneGestureOfItsAssignedMacro)
{
    auto* effect = effectAt(0);
    ASSERT_GE(effect->getSliders().size(), 2u);
    struct Case
    {
        const char* name;
        bool assigned;
        long gestures;
    };
    const Case cases[] = {{"assigned", true, 1}, {"not assigned", false, 0}};
    for (const auto& c : cases)
        for (auto* slider : effect->getSliders())
        {
            const auto key = slider->getParameter()->xmlKey;
            // An assignment is found by the knob's address. Emptying the list for each slider
            // keeps one knob at most assigned, so the events belong to the knob being dragged.
            mods().macroAssignments.clear();
            if (c.assigned)
                mods().macroAssignments.push_back({slider->knob.get(), macroIndex});
            recorder->events.clear();
            dragKnob(*slider->knob, 30.0f);
            EXPECT_EQ(countOf(recorder->events, "begin"), c.gestures) << c.name << " " << key;
            EXPECT_EQ(countOf(recorder->events, "end"), c.gestures) << c.name << " " << key;
            if (c.gestures != 0)
            {
                // The unassigned case skips this, as its empty list has no front or back. Begin
                // first and end last puts everything else recorded inside the gesture.
                EXPECT_EQ(recorder->events.front(), "begin") << key;
                EXPECT_EQ(recorder->events.back(), "end") << key;
            }
        }
}

TEST_F(EffectGestureFixture, AGestureBegunEndsEvenWhenTheAssignmentGoesMidDrag)
{
    auto* slider = effectAt(0)->getSliders().front();
    auto& knob = static_cast<juce::Component&>(*slider->knob);
    mods().macroAssignments.push_back({slider->knob.get(), macroIndex});
    const juce::Point<float> from{10.0f, 20.0f};
    knob.mouseDown(syntheticMouseEvent(*slider->knob, from, leftButton(), 1, from));
    // At the release the list no longer names the knob, so a lookup made only then would leave the
    // host with an open gesture.
    mods().macroAssignments.clear();
    knob.mouseUp(syntheticMouseEvent(*slider->knob, from, {}, 1, from));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"begin", "end"}));

    // Assigned only after the press: no end without its begin.
    recorder->events.clear();
    knob.mouseDown(syntheticMouseEvent(*slider->knob, from, leftButton(), 1, from));
    mods().macroAssignments.push_back({slider->knob.get(), macroIndex});
    knob.mouseUp(syntheticMouseEvent(*slider->knob, from, {}, 1, from));
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(EffectGestureFixture, AButtonClickIsOneGestureOfItsAssignedMacro)
{
    auto* effect = effectAt(0);
    ASSERT_FALSE(effect->getButtons().empty());
    auto* button = effect->getButtons().front();
    for (bool assigned : {true, false})
    {
        mods().macroAssignments.clear();
        if (assigned)
            mods().macroAssignments.push_back({&button->getBinding(), macroIndex});
        recorder->events.clear();
        // The click flips whatever state the button is in, so the expected value follows from it:
        // starting off, the first pass expects 1 and the second, now starting on, expects 0. The
        // synchronous notification has run its listeners by the time the checks start.
        const bool before = button->button->getToggleState();
        button->button->setToggleState(!before, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(button->getParameter()->getValue(), before ? 0.0f : 1.0f) << assigned;
        EXPECT_EQ(countOf(recorder->events, "begin"), assigned ? 1 : 0) << assigned;
        EXPECT_EQ(countOf(recorder->events, "end"), assigned ? 1 : 0) << assigned;
    }
}
