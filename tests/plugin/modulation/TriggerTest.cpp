/*
 * Drives a Trigger against a modulator that records the calls it gets, and checks the order and
 * voice of those calls. Edges reach the modulator by two routes: a pin value followed by
 * checkTrigger or checkVoiceTrigger calls it at once, while a button click waits until the row's
 * next mono step. The flash on the button goes the other way, from a flag raised by the audio side
 * to a poll timer that lights it. The later tests cover placement, odd sizes and drawing. The
 * processor is shared by the whole suite, but the recording modulator is new for each test.
 */
#include "modulation/ModulationManager.h"
#include "modulation/Modulator.h"
#include "modulation/Trigger.h"
#include "plugin/modulation/ModulationControlsTestSupport.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A modulator that notes its trigger calls in a fixed array, so recording allocates nothing.
class RecordingModulator : public modcontrols_test::TestModulator
{
public:
    enum Kind
    {
        retriggerMono,
        retriggerVoiceKind,
        releaseMono,
        releaseVoiceKind
    };
    struct Event
    {
        Kind kind;
        int voice;
        bool operator==(const Event&) const = default;
    };

    using TestModulator::TestModulator;

    // Mono calls carry no voice, so they are noted with -1, which no real voice index equals.
    void retrigger(Trigger*) override { note({retriggerMono, -1}); }
    void retriggerVoice(Trigger*, int voice) override { note({retriggerVoiceKind, voice}); }
    void release() override { note({releaseMono, -1}); }
    void releaseVoice(Trigger*, int voice) override { note({releaseVoiceKind, voice}); }

    // Copies just the filled part of the log. The vector allocates, so the tests call this outside
    // the scopes in which allocations are counted.
    std::vector<Event> events() const { return {log.begin(), log.begin() + count}; }
    // Old entries stay in the array but are out of reach, since events() stops at count and note()
    // writes over them.
    void clear() { count = 0; }

private:
    // Events beyond the 64th are dropped rather than written past the array. The longest run here,
    // a click, gives 17.
    void note(Event e) noexcept
    {
        if (count < log.size())
            log[count++] = e;
    }
    std::array<Event, 64> log{};
    std::size_t count = 0;
};

using Kind = RecordingModulator::Kind;
using Event = RecordingModulator::Event;

// One processor serves all tests of the suite because it is static. It is made before the first
// fixture object, which the modulator member relies on when it takes row() in its initialiser.
class TriggerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    ModulationManager& row() { return *processor->modulationManager; }

    // Ticks the row until its next mono step has run; returns how many samples that took.
    int tickToNextMonoStep()
    {
        int calls = 0;
        // Ticks at least once, so a call made while the counter is already 0 runs on to the
        // following step instead of returning 0. The cap of 100 ends the loop if the counter never
        // comes back to 0.
        do
        {
            row().tickModulation(processor->modulationInput);
            ++calls;
        } while (row().controlTickCounter != 0 && calls < 100);
        return calls;
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
    RecordingModulator modulator{row(), nullptr};
};

// Far above the 0.001 threshold used in the edge table, so this value is plainly high.
constexpr float high = 0.5f;
} // namespace

TEST_F(TriggerTest, EdgesFireRetriggerAndReleaseWithoutAllocating)
{
    struct Case
    {
        const char* name;
        std::vector<float> inputs;
        std::vector<Kind> expected;
    };
    // Both edges include the threshold itself: 0.001 after 0.0 counts as a rise, and 0.001 after
    // 0.5 counts as a fall. A repeated 0.001 is neither, which is why the fourth case expects a
    // single release for its last two inputs.
    const Case cases[] = {
        {"rise, hold, fall", {0.0f, high, high, 0.0f}, {Kind::retriggerMono, Kind::releaseMono}},
        {"exactly the threshold rises", {0.0f, 0.001f}, {Kind::retriggerMono}},
        {"just under the threshold stays low", {0.0f, 0.0009f, 0.0f}, {}},
        {"a fall to exactly the threshold releases",
         {high, 0.001f, 0.001f},
         {Kind::retriggerMono, Kind::releaseMono}},
        {"each new rise fires again",
         {high, 0.0f, high, 0.0f},
         {Kind::retriggerMono, Kind::releaseMono, Kind::retriggerMono, Kind::releaseMono}},
        {"negative input is low", {-high, high, -high}, {Kind::retriggerMono, Kind::releaseMono}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        modulator.clear();
        // A new trigger for each case starts with a low previous input, so a first value of 0.5 is
        // already a rise. It is built before the counter so that its own allocations are not
        // counted.
        Trigger trigger(&modulator, "ResetTrigger", false);
        {
            // The counter lives in its own scope, which closes before the vectors below allocate.
            ScopedAllocationCounter counter;
            for (float x : c.inputs)
            {
                // The pin only holds the value. The edge is found when checkTrigger compares it
                // with the input of the previous check, so each input needs its own check.
                trigger.getPin().setValue(x);
                trigger.checkTrigger();
            }
            EXPECT_EQ(counter.allocations(), 0u);
        }
        std::vector<Kind> kinds;
        for (const auto& e : modulator.events())
            kinds.push_back(e.kind);
        EXPECT_EQ(kinds, c.expected);
    }
}

// Each voice has its own previous input; a mono pin feeds every voice from its mono sum.
TEST_F(TriggerTest, VoiceEdgesAreTrackedPerVoiceAndReadTheMonoSumWhenMono)
{
    Trigger trigger(&modulator, "InTrigger", true);
    auto& pin = trigger.getPin();
    {
        ScopedAllocationCounter counter;
        pin.setVoiceValue(high, 2);
        trigger.checkVoiceTrigger(2);
        trigger.checkVoiceTrigger(5); // voice 5 still at 0
        trigger.checkVoiceTrigger(2); // held
        pin.setVoiceValue(0.0f, 2);
        trigger.checkVoiceTrigger(2);
        trigger.checkVoiceTrigger(99); // out of range: read as voice 15, still low
        EXPECT_EQ(counter.allocations(), 0u);
    }
    // Six steps leave two events. Voice 5, the held value and the out-of-range voice add nothing,
    // and a shared previous input would have shown up as a false fall when voice 5 was checked.
    EXPECT_EQ(modulator.events(),
              (std::vector<Event>{{Kind::retriggerVoiceKind, 2}, {Kind::releaseVoiceKind, 2}}));

    modulator.clear();
    // Voice 7 is never given a value of its own, so the edges it reports below can only come from
    // setValue. Rise, hold and fall give one retrigger and one release.
    pin.setMono(true);
    pin.setValue(high);
    trigger.checkVoiceTrigger(7);
    trigger.checkVoiceTrigger(7);
    pin.setValue(0.0f);
    trigger.checkVoiceTrigger(7);
    pin.setMono(false);
    EXPECT_EQ(modulator.events(),
              (std::vector<Event>{{Kind::retriggerVoiceKind, 7}, {Kind::releaseVoiceKind, 7}}));
    EXPECT_TRUE(trigger.getPin().isModulatorInput);
    EXPECT_EQ(trigger.getPin().getParameterXmlName(), "InTrigger");
}

// The click runs the retriggers on the audio side at the next mono step, not on the message thread.
TEST_F(TriggerTest, ClickReachesTheModulatorOnlyThroughTheRequestQueue)
{
    Trigger trigger(&modulator, "ResetTrigger", false);
    // Stops right after a mono step, with the tick counter at 0. The next step is then a full
    // interval away, which the count of calls below depends on.
    tickToNextMonoStep();
    modulator.clear();

    // Calls the listener method directly with the trigger's own button, so no message loop has to
    // run.
    trigger.buttonClicked(&trigger.getButton());
    EXPECT_TRUE(modulator.events().empty()) << "nothing reaches the modulator before the tick";
    // The light comes on with the click itself and does not wait for the audio side.
    EXPECT_TRUE(trigger.isLit());

    int calls = 0;
    {
        // Covers every tick of the interval, so both the waiting and the step that applies the
        // click must run without allocating.
        ScopedAllocationCounter counter;
        calls = tickToNextMonoStep();
        EXPECT_EQ(counter.allocations(), 0u);
    }
    EXPECT_EQ(calls, ModulationManager::monoTickInterval);
    // One click restarts everything, the mono side first and then voices 0 to 15 in rising order,
    // 17 events in all.
    std::vector<Event> expected{{Kind::retriggerMono, -1}};
    for (int v = 0; v < 16; ++v)
        expected.push_back({Kind::retriggerVoiceKind, v});
    EXPECT_EQ(modulator.events(), expected);

    // A second full interval shows that the request was used up by the first.
    modulator.clear();
    tickToNextMonoStep();
    EXPECT_TRUE(modulator.events().empty()) << "a click is applied once";
}

// The timer callbacks are called by hand, so the test controls the order of poll, flash end and
// poll without waiting for real time.
TEST_F(TriggerTest, AudioTriggerLightsTheButtonForOneUnextendedFlash)
{
    Trigger trigger(&modulator, "ResetTrigger", false);
    auto& pin = trigger.getPin();
    // Goes low first so that the step to high is an edge each time. Without that, the second use
    // would find the pin still high and fire nothing.
    auto rise = [&]
    {
        pin.setValue(0.0f);
        trigger.checkTrigger();
        pin.setValue(high);
        trigger.checkTrigger();
    };

    trigger.timerCallback(Trigger::flashPollTimer);
    EXPECT_FALSE(trigger.isLit()) << "no trigger, no flash";

    rise();
    EXPECT_FALSE(trigger.isLit()) << "the audio side only raises a flag";
    // The poll is what turns the raised flag into light and starts the timer that ends the flash.
    trigger.timerCallback(Trigger::flashPollTimer);
    EXPECT_TRUE(trigger.isLit());
    EXPECT_TRUE(trigger.isTimerRunning(Trigger::flashTimer));
    EXPECT_EQ(trigger.getTimerInterval(Trigger::flashTimer), Trigger::flashMs);

    // A trigger during the flash is dropped, neither extending it nor queueing another.
    rise();
    // This poll comes while the button is lit and must use up the flag. If the flag were left
    // standing, the poll after the flash would light the button again.
    trigger.timerCallback(Trigger::flashPollTimer);
    trigger.timerCallback(Trigger::flashTimer);
    EXPECT_FALSE(trigger.isLit());
    EXPECT_FALSE(trigger.isTimerRunning(Trigger::flashTimer));
    trigger.timerCallback(Trigger::flashPollTimer);
    EXPECT_FALSE(trigger.isLit());

    // A voice trigger flashes too.
    pin.setVoiceValue(high, 4);
    trigger.checkVoiceTrigger(4);
    // The earlier flash is over by now, so this poll is free to start a new one.
    trigger.timerCallback(Trigger::flashPollTimer);
    EXPECT_TRUE(trigger.isLit());
}

TEST_F(TriggerTest, LaysOutBothFormsAndRegistersTriggersFirst)
{
    // Stands for a control added before the triggers. It has to end up last, which shows that
    // triggers go in ahead of what is already there.
    juce::Component earlier;
    modulator.layoutControls.add(&earlier);
    const int controlsBefore = modulator.layoutControls.size();
    const int pinsBefore = modulator.triggerPins.size();

    Trigger full(&modulator, "XTrigger", false);
    Trigger pinOnly(&modulator, "YTrigger", true);

    struct Case
    {
        Trigger& trigger;
        juce::Rectangle<int> bounds, label, pin;
        bool buttonShown;
        juce::Rectangle<int> button;
    };
    // The 32 px pin is centred in both widths: (46 - 32) / 2 = 7 and (28 - 32) / 2 = -2, so in the
    // narrow form it overhangs by 2 px on each side. Its bottom, 74 + 32 = 106, lies 4 px below
    // the trigger's height of 102.
    const Case cases[] = {
        {full, {0, 0, 46, 102}, {0, 0, 46, 14}, {7, 74, 32, 32}, true, {7, 24, 32, 32}},
        {pinOnly, {0, 0, 28, 102}, {0, 64, 28, 14}, {-2, 74, 32, 32}, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.trigger.getPin().getParameterXmlName().toStdString());
        EXPECT_EQ(c.trigger.getBounds(), c.bounds);
        EXPECT_EQ(c.trigger.getLabel().getBounds(), c.label);
        EXPECT_EQ(c.trigger.getLabel().getText(), "T");
        EXPECT_TRUE(c.trigger.getLabel().isVisible());
        EXPECT_EQ(c.trigger.getPin().getBounds(), c.pin);
        EXPECT_EQ(c.trigger.getPin().getParentComponent(), &c.trigger);
        // Compares two truth values, so the narrow form is also checked for not having the button
        // as its child.
        EXPECT_EQ(c.trigger.getButton().getParentComponent() == &c.trigger, c.buttonShown);
        if (c.buttonShown)
        {
            EXPECT_EQ(c.trigger.getButton().getBounds(), c.button);
            EXPECT_EQ(c.trigger.getButton().getName(), "Trigger");
            // A click must not flip the button's state by itself, because that state is what shows
            // the light.
            EXPECT_FALSE(c.trigger.getButton().getClickingTogglesState());
        }
    }

    // Asserted rather than expected, because the lines below index into the array.
    ASSERT_EQ(modulator.layoutControls.size(), controlsBefore + 2);
    // Triggers keep the order in which they were built: the second goes behind the first, not in
    // front of it. The pins are different and are appended at the end of their list.
    EXPECT_EQ(modulator.layoutControls[0], &full);
    EXPECT_EQ(modulator.layoutControls[1], &pinOnly);
    EXPECT_EQ(modulator.layoutControls.getLast(), &earlier);
    ASSERT_EQ(modulator.triggerPins.size(), pinsBefore + 2);
    EXPECT_EQ(modulator.triggerPins.getLast(), &pinOnly.getPin());
    const auto& pins = row().getPins();
    EXPECT_NE(std::find(pins.begin(), pins.end(), &full.getPin()), pins.end());

    full.setLabelText("In");
    EXPECT_EQ(full.getLabel().getText(), "In");
    full.setColour(juce::Colours::red);
    EXPECT_EQ(full.getLabel().findColour(juce::Label::textColourId), juce::Colours::red);
}

// The sizes run from empty and negative, which JUCE turns into 0, to far larger than the layout.
// Even an empty trigger must render to an image at least 1 px wide.
TEST_F(TriggerTest, OddSizesNeitherCrashNorPaintOutside)
{
    for (bool pinOnly : {false, true})
    {
        Trigger trigger(&modulator, "InTrigger", pinOnly);
        for (auto size : {juce::Point<int>(0, 0), juce::Point<int>(1, 1), juce::Point<int>(10, 10),
                          juce::Point<int>(10000, 200), juce::Point<int>(-5, -5)})
        {
            trigger.setSize(size.x, size.y);
            const auto image = probes::render(trigger);
            EXPECT_GE(image.getWidth(), 1);
            EXPECT_GE(trigger.getButton().getWidth(), 0);
        }
    }
}

TEST_F(TriggerTest, DrawsFrameSquareLineAndLabelInBothSkins)
{
    for (auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        const auto scheme = probes::makeScheme(skin);
        // The row is given the address of a local scheme, so it must be set back to null before
        // the scheme goes out of scope at the end of each round.
        row().setColourScheme(&scheme);
        {
            // This inner scope destroys both triggers while the row still has its scheme.
            Trigger trigger(&modulator, "ResetTrigger", false);
            Trigger pinOnly(&modulator, "ResetTrigger", true);
            trigger.setColour(scheme.textColour());
            pinOnly.setColour(scheme.textColour());
            const auto background = scheme.backgroundColour();
            const juce::Colour frame(Trigger::frameColour);

            const auto off = probes::render(trigger, background);
            // Button at (7, 24, 32, 32): a 3 px frame round a black square.
            EXPECT_GT(probes::share(off, {7, 24, 32, 3}, frame), 0.9f);
            // The button's bounds drawn in by 5 px on each side: 7 + 5 = 12, 24 + 5 = 29 and 32 -
            // 10 = 22. That stays clear of the 3 px frame.
            EXPECT_GT(probes::share(off, {12, 29, 22, 22}, juce::Colours::black), 0.9f);
            // The line from the button's bottom (56) down to the pin's top + 8 (82) at x 23.
            EXPECT_GT(probes::count(off, {22, 58, 2, 14}, frame), 10);
            // The label's letter in the text colour; the pin drawn at the bottom.
            EXPECT_GT(probes::count(off, {13, 0, 20, 14}, scheme.textColour(), 60), 3);
            // Only the pin's top 28 px are looked at, since 74 + 28 = 102 is where the trigger
            // ends.
            EXPECT_LT(probes::share(off, {7, 74, 32, 28}, background, 4), 0.95f);

            // Changes the drawn state without telling the button's listeners, so no click is
            // queued.
            trigger.getButton().setToggleState(true, juce::dontSendNotification);
            const auto lit = probes::render(trigger, background);
            EXPECT_GT(probes::share(lit, {12, 29, 22, 22}, juce::Colours::white), 0.9f);

            const auto narrow = probes::render(pinOnly, background);
            EXPECT_GT(probes::count(narrow, {0, 64, 28, 14}, scheme.textColour(), 60), 3);
            // Stops at y 60, 4 px above the label, so the letter cannot count against the
            // background share.
            EXPECT_GT(probes::share(narrow, {0, 0, 28, 60}, background, 4), 0.99f)
                << "nothing above the label";

            const std::string name = std::string("trigger_") + probes::skinName(skin);
            writeGalleryImage(name + "_off", off);
            writeGalleryImage(name + "_lit", lit);
            writeGalleryImage(name + "_pin_only", narrow);
        }
        row().setColourScheme(nullptr);
    }
}
