// The on-screen keyboard: key geometry, velocity from the click height (never 0), computer keys, latch
// mode, the note queue to the audio side and the host's notes lighting the keys.
#include "gui/QMKeyboardManager.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// One note event as the listener received it, kept as a plain value so that whole sequences can be
// compared.
struct Sent
{
    bool on;
    int channel, note, velocity;
    bool operator==(const Sent& o) const
    {
        return on == o.on && channel == o.channel && note == o.note && velocity == o.velocity;
    }
};

// Lets a failed comparison print the event in readable form, for example "on 1/60/127" for
// channel, note and velocity.
std::ostream& operator<<(std::ostream& s, const Sent& e)
{
    return s << (e.on ? "on " : "off ") << e.channel << "/" << e.note << "/" << e.velocity;
}

// The fixture is itself a listener on the keyboard state, so sent collects the note-ons and
// note-offs in the order in which they were reported.
class Keyboard : public ::testing::Test, public juce::MidiKeyboardState::Listener
{
protected:
    static constexpr int width = 410, height = 70;

    void SetUp() override
    {
        // The holder keeps a 5 px margin on every side, so it must be 10 px larger each way for
        // the keyboard to measure width by height.
        holder.setSize(width + 10, height + 10);
        holder.keyboardState.addListener(this);
        // Replaces the query for the real keyboard. A test changes held and then calls
        // keyStateChanged to make the keyboard look again.
        keys().isKeyHeld = [this](const juce::KeyPress& k)
        {
            return held.contains(k.getKeyCode());
        };
    }
    void TearDown() override
    {
        // The current modifiers are static and outlive the test. Without the reset, the control
        // key set in one test would still be down in the next.
        juce::ModifierKeys::currentModifiers = {};
        // sent is declared after holder and so is destroyed before it. The listener has to be gone
        // by then, or a note ended during the holder's destruction would write to a dead vector.
        holder.keyboardState.removeListener(this);
    }

    void handleNoteOn(juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        sent.push_back({true, channel, note, juce::MidiMessage::floatValueToMidiByte(velocity)});
    }
    void handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float) override
    {
        // The release velocity is dropped and stored as 0, which is why the expected note-offs end
        // in 0.
        sent.push_back({false, channel, note, 0});
    }

    QMKeyboard& keys() { return holder.getKeyboard(); }
    // Gives a point on the vertical centre line of a key, at the height y within the keyboard.
    juce::Point<float> on(int note, float y)
    {
        const auto r = keys().getRectangleForKey(note);
        return {r.getCentreX(), y};
    }
    void click(juce::Point<float> at)
    {
        keys().mouseDown(
            syntheticMouseEvent(keys(), at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
        keys().mouseUp(syntheticMouseEvent(keys(), at));
    }

    QMKeyboardManager holder;
    std::vector<Sent> sent;
    juce::Array<int> held;
};
} // namespace

TEST_F(Keyboard, KeyGeometryFromTheLowestVisibleKey)
{
    EXPECT_EQ(keys().getBounds(), juce::Rectangle<int>(5, 5, width, height));
    EXPECT_EQ(keys().getLowestVisibleKey(), 48.0f);
    struct Case
    {
        int note;
        float x, w, h;
    };
    // Key width 16, black keys 0.7 of it wide and 0.7 of the height long.
    const Case cases[] = {{48, 0.0f, 16.0f, 70.0f},
                          {49, 16.0f * (1.0f - 0.42f), 11.2f, 49.0f},
                          {52, 32.0f, 16.0f, 70.0f},
                          {54, 16.0f * (4.0f - 0.49f), 11.2f, 49.0f},
                          {60, 112.0f, 16.0f, 70.0f}};
    for (const auto& c : cases)
    {
        const auto r = keys().getRectangleForKey(c.note);
        EXPECT_NEAR(r.getX(), c.x, 1.0e-3f) << c.note;
        EXPECT_NEAR(r.getWidth(), c.w, 1.0e-3f) << c.note;
        EXPECT_NEAR(r.getHeight(), c.h, 1.0e-3f) << c.note;
    }
    float v = 0.0f;
    // x 20 lies on black key 49 (9.28 to 20.48) and also on white key 50 (16 to 32). At y 10 the
    // black key wins; at y 60 it has ended, since it is only 49 px long.
    EXPECT_EQ(keys().getNoteAndVelocityAt({20.0f, 10.0f}, v), 49) << "black keys are tried first";
    EXPECT_EQ(keys().getNoteAndVelocityAt({20.0f, 60.0f}, v), 49 - 1 + 2) << "below them the white key";
    EXPECT_EQ(keys().getNoteAndVelocityAt({-3.0f, 10.0f}, v), -1);
    // The hits above also write to v, so this shows that a miss sets the velocity back to 0.
    EXPECT_EQ(v, 0.0f);
}

TEST_F(Keyboard, VelocityGrowsWithTheClickHeightAndNeverReachesZero)
{
    struct Case
    {
        int note;
        float y;
        int velocity;
    };
    // Velocity follows the height within the key's own length: 35 of 70 px on a white key and 24.5
    // of 49 px on a black one are both half, and 63.5 rounds to 64. The very top gives 1, because
    // a MIDI note-on with velocity 0 means note-off.
    const Case cases[] = {
        {50, 0.0f, 1}, {50, 35.0f, 64}, {50, 69.9f, 127}, {49, 48.9f, 127}, {49, 24.5f, 64}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.note << " at " << c.y);
        sent.clear();
        click(on(c.note, c.y));
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (Sent{true, 1, c.note, c.velocity}));
        EXPECT_EQ(sent[1], (Sent{false, 1, c.note, 0}));
    }
}

TEST_F(Keyboard, ComputerKeysPlayFromMidiSeventyTwo)
{
    held.add('a');
    EXPECT_TRUE(keys().keyPressed(juce::KeyPress('a')));
    EXPECT_FALSE(keys().keyPressed(juce::KeyPress('z')));
    // Polling again with 'a' still held must not start the note a second time; the expected list
    // below holds 72 only once.
    keys().keyStateChanged(true);
    held.add(';');
    keys().keyStateChanged(true);
    held.clear();
    keys().keyStateChanged(false);
    // Computer keys play at full velocity. The semicolon lies 16 semitones above 'a', and when
    // both are let go together the higher note ends first.
    const std::vector<Sent> expected = {
        {true, 1, 72, 127}, {true, 1, 88, 127}, {false, 1, 88, 0}, {false, 1, 72, 0}};
    EXPECT_EQ(sent, expected);

    sent.clear();
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    held.add('a');
    keys().keyStateChanged(true);
    EXPECT_TRUE(sent.empty()) << "a with control plays nothing";
}

TEST_F(Keyboard, LatchedClicksToggleAndDragsLatchEveryKeyPassed)
{
    keys().setLatchMode(true);
    click(on(60, 60.0f));
    // Only the note-on has arrived: in latch mode letting go of the mouse leaves the key sounding.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(keys().getLatchedNotes(), std::vector<int>{60});
    click(on(60, 60.0f));
    // The second click adds a note-on followed by a note-off, making on, on, off, and takes the
    // key out of the latched list.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[1].on);
    EXPECT_FALSE(sent[2].on);
    EXPECT_TRUE(keys().getLatchedNotes().empty());

    sent.clear();
    keys().mouseDown(syntheticMouseEvent(keys(), on(60, 60.0f),
                                         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    // The first drag stays on the key already pressed, and must not unlatch it. The press position
    // passed along stays at key 60 throughout.
    for (int note : {60, 62, 64})
        keys().mouseDrag(syntheticMouseEvent(keys(), on(note, 60.0f),
                                             juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1,
                                             on(60, 60.0f)));
    keys().mouseUp(syntheticMouseEvent(keys(), on(64, 60.0f), {}, 1, on(60, 60.0f)));
    for (int note : {60, 62, 64})
        EXPECT_NE(std::find(keys().getLatchedNotes().begin(), keys().getLatchedNotes().end(), note),
                  keys().getLatchedNotes().end())
            << note;
    for (const auto& e : sent)
        EXPECT_TRUE(e.on) << e;

    // Again on: nothing; off: every latched note ends.
    sent.clear();
    keys().setLatchMode(true);
    EXPECT_TRUE(sent.empty());
    keys().setLatchMode(false);
    // Gathers just the note-offs; the check is that both ends of the drag are among them, in
    // whatever order they come.
    std::vector<int> offs;
    for (const auto& e : sent)
        if (!e.on)
            offs.push_back(e.note);
    EXPECT_NE(std::find(offs.begin(), offs.end(), 60), offs.end());
    EXPECT_NE(std::find(offs.begin(), offs.end(), 64), offs.end());
    EXPECT_TRUE(keys().getLatchedNotes().empty());
}

TEST_F(Keyboard, ReleasingAllNotesOnAnIdleKeyboardSendsNothing)
{
    holder.releaseAllNotes();
    EXPECT_TRUE(sent.empty());
    // Starts notes from two sources, a held computer key and a pressed mouse button, so the
    // release has to cover both. Clearing sent afterwards leaves only what the release sends.
    held.add('d');
    keys().keyStateChanged(true);
    keys().mouseDown(syntheticMouseEvent(keys(), on(50, 60.0f),
                                         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    sent.clear();
    holder.releaseAllNotes();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].on);
    EXPECT_FALSE(sent[1].on);
}

TEST_F(Keyboard, WheelAndScrollingStayInsideTheRange)
{
    keys().setLowestVisibleKey(-40.0f);
    EXPECT_EQ(keys().getLowestVisibleKey(), 0.0f);
    keys().setLowestVisibleKey(500.0f);
    EXPECT_LE(keys().getLowestVisibleKey(), 127.0f);
    // The upper limit depends on the width: scrolling stops with key 127 at the right edge, not
    // with key 127 as the first visible key.
    EXPECT_TRUE(keys().getRectangleForKey(127).getRight() <= (float)width + 0.01f);
    keys().setLowestVisibleKey(48.0f);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -1.0f;
    keys().mouseWheelMove(syntheticMouseEvent(keys(), {10.0f, 10.0f}), wheel);
    EXPECT_EQ(keys().getLowestVisibleKey(), 32.0f) << "one wheel step moves by a key width's worth of keys";
    // NaN compares false with every number, so a plain range check could let it through; it has to
    // end up as 0.
    keys().setLowestVisibleKey(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(keys().getLowestVisibleKey(), 0.0f);
}

TEST_F(Keyboard, ScreenNotesQueueForTheAudioSideAndHostNotesLightTheKeys)
{
    // Press and release both happen before the queue is read, so a short click must reach the
    // audio side as a complete pair, with the note-on first.
    click(on(67, 60.0f));
    ASSERT_TRUE(holder.hasPendingNotes());
    juce::MidiBuffer block;
    holder.takePendingNotes(block);
    std::vector<juce::MidiMessage> got;
    for (const auto m : block)
        got.push_back(m.getMessage());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].isNoteOn());
    EXPECT_EQ(got[0].getNoteNumber(), 67);
    EXPECT_EQ(got[0].getChannel(), 1);
    EXPECT_TRUE(got[1].isNoteOff());
    EXPECT_FALSE(holder.hasPendingNotes());

    juce::MidiBuffer host;
    // The host plays on channel 5 while the screen keys send on channel 1, so lighting a key must
    // not depend on the channel.
    host.addEvent(juce::MidiMessage::noteOn(5, 70, (juce::uint8)90), 0);
    holder.followHostNotes(host);
    EXPECT_TRUE(holder.isHostNoteOn(70));
    // Called by hand, since the drawn state follows the host's notes only when the timer runs and
    // the test does not wait for it.
    keys().timerCallback();
    EXPECT_TRUE(keys().isNoteDrawnDown(70));
    // Empties the buffer so that the next block holds the note-off alone; with the note-on still
    // in it, the key would be played again.
    host.clear();
    host.addEvent(juce::MidiMessage::noteOff(5, 70), 0);
    holder.followHostNotes(host);
    keys().timerCallback();
    EXPECT_FALSE(keys().isNoteDrawnDown(70));
}

TEST_F(Keyboard, DegenerateSizesDrawWithoutTrouble)
{
    // With 10 px going to the margins, the sizes 0, 1 and 9 leave the keyboard no room at all,
    // while 10000 is far wider than the keys need.
    for (auto size : {juce::Point<int>{0, 0}, {1, 1}, {10000, 80}, {9, 9}})
    {
        holder.setSize(size.x, size.y);
        // An image needs at least one pixel each way, even when the component has none.
        juce::Image image(juce::Image::ARGB, juce::jmax(1, size.x), juce::jmax(1, size.y), true);
        juce::Graphics g(image);
        keys().paintEntireComponent(g, false);
        float v = 0.0f;
        keys().getNoteAndVelocityAt({1.0f, 1.0f}, v);
        // Velocity comes from the click height relative to the key's length, and a key of zero
        // length must not turn that into infinity or NaN.
        EXPECT_TRUE(std::isfinite(v));
    }
}
