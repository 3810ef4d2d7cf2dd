/*
 * Drives the modulation row of a live processor through adding, duplicating, removing, dragging,
 * laying out and painting frames, then checks order, positions, cables and pixels. One processor
 * serves a whole suite, so each test starts by resetting the row to its default frames, giving it
 * a fixed size and laying it out. Static helpers reach a frame by its current index and read its
 * type number, which lets a whole row be compared as one list of ints. Tests that connect cables
 * or change the editor or skin undo that before they end, because the next test sees the same
 * objects. The snapshot tests at the end reuse the fixture and render the editor once per skin.
 */
#include "editor/ZeziAudioProcessorEditor.h"
#include "gui/controls/QMAddModuleButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationHeader.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulationViewport.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include "support/FrontChild.h"

using probes::Skin;

namespace
{
constexpr int rowWidth = 1200;
constexpr int rowHeight = 800;

// The helpers are static because the processor is, which is also what lets the captureless lambda
// in the reset test call row() and frame().
class ModulationRow : public ::testing::Test
{
protected:
    // gtest runs this once for this suite and once more for the derived snapshot suite, so each
    // works on its own processor.
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    // Without this the static pointer would keep the processor alive until after main returns.
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        // Reset comes before sizing and layout, so the pass places the four default frames at 1200
        // x 800, whatever count or size the previous test left.
        row().resetModulators();
        row().setSize(rowWidth, rowHeight);
        row().updateLayout(false);
    }
    // Frames removed during a test can still wait in the retired list; collecting here keeps them
    // from piling up across the suite.
    void TearDown() override { row().collectRetiredSources(); }

    static ModulationManager& row() { return *processor->modulationManager; }
    // The index names whichever frame is there now. After a removal or a drag it can mean another
    // one, so tests that follow a frame keep its address instead.
    static ModulationComponent& frame(int i) { return *row().getFrame(i); }
    static int typeOf(int i) { return frame(i).getController()->getCurrentType(); }
    static std::vector<int> types()
    {
        std::vector<int> result;
        for (int i = 0; i < row().getNumFrames(); ++i)
            result.push_back(typeOf(i));
        return result;
    }
    // A modulatable parameter's pin: a cable target outside the row.
    // The n-th pin of a host parameter (the effect row's knobs register theirs first).
    static PinComponent* parameterPin(int n)
    {
        // The counter goes up in the last operand of the condition, so just the pins that pass the
        // other checks are counted. For n = 1 the first match compares 0 == 1 and the loop goes
        // on; the second compares 1 == 1 and is returned.
        int found = 0;
        for (auto* pin : row().getPins())
            if (pin->isTarget && !pin->isEffectParameter && pin->getParameterXmlName().isNotEmpty() &&
                found++ == n)
                return pin;
        // With n or fewer matches there is no such pin; callers assert on null before they connect
        // anything.
        return nullptr;
    }
    // Skips empty entries in the slider list as well as sliders without a pin, and returns null
    // when nothing is left.
    static PinComponent* firstSliderPin(ModulationComponent& f)
    {
        for (auto* slider : f.getModulator()->getSliders())
            if (slider != nullptr && slider->getPin() != nullptr)
                return slider->getPin();
        return nullptr;
    }
    static void fill()
    {
        // From the default four frames this adds twelve. The loop relies on each call adding a
        // frame until isFull() turns true.
        while (!row().isFull())
            row().addModulator(ModulatorTypeTable::sineLfo);
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};
} // namespace

// --- the default row -----------------------------------------------------------------------------------

TEST_F(ModulationRow, NewInstanceAndResetShowTheDefaultRow)
{
    // A newly built row and the shared one, just reset by SetUp, must pass the same checks, so
    // reset cannot drift away from construction.
    auto fresh = std::make_unique<ZeziAudioProcessor>();
    for (auto* manager : {fresh->modulationManager.get(), &row()})
    {
        ASSERT_EQ(manager->getNumFrames(), 4);
        // Types and titles are plain literals here, so renumbering a type or reordering the
        // default row fails this test even if the type table changes along with it.
        const int expectedTypes[] = {21, 23, 22, 10};
        const char* expectedTitles[] = {"Macro", "MIDI Input", "Master ADSR", "Sine LFO"};
        for (int i = 0; i < 4; ++i)
        {
            auto& f = *manager->getFrame(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(f.getController()->getCurrentType(), expectedTypes[i]);
            EXPECT_EQ(f.getController()->getTitleLabel().getText(), juce::String(expectedTitles[i]));
            EXPECT_EQ(f.getIndex(), i);
            // Macro at index 0 starts collapsed, the other three expanded.
            EXPECT_EQ(f.isMinimised(), i == 0);
        }
        ASSERT_NE(manager->getMasterAdsr(), nullptr);
        // Both sides are compared as Modulator pointers: the accessor must hand out the very
        // object that sits in frame 2, not another of the same type.
        EXPECT_EQ((Modulator*)manager->getMasterAdsr(), manager->getFrame(2)->getModulator());
    }
}

// The lookup goes by position, not by a search. With a second Master ADSR added the row is {21,
// 23, 22, 10, 22}; removing index 2 gives {21, 23, 10, 22}, where one still exists at index 3 but
// the accessor must return null.
TEST_F(ModulationRow, MasterAdsrIsFoundInTheThirdFrameOnly)
{
    row().addModulator(ModulatorTypeTable::masterAdsr);
    ASSERT_EQ(typeOf(4), ModulatorTypeTable::masterAdsr);
    row().removeModulator(&frame(2));
    EXPECT_EQ(typeOf(3), ModulatorTypeTable::masterAdsr);
    EXPECT_EQ(row().getMasterAdsr(), nullptr);

    // Two more removals at the front leave {10, 22}. There is no third frame now, so the accessor
    // has to check the count before it indexes.
    row().removeModulator(&frame(0));
    row().removeModulator(&frame(0));
    ASSERT_EQ(row().getNumFrames(), 2);
    EXPECT_EQ(row().getMasterAdsr(), nullptr);
}

// --- adding, duplicating, removing ---------------------------------------------------------------------

TEST_F(ModulationRow, AddButtonAndTypeMenuAppendFrames)
{
    auto& add = row().getAddButton();
    EXPECT_EQ(add.getName(), "AddButton");
    EXPECT_EQ(add.getButtonText(), "+");
    EXPECT_EQ(add.getTooltip(), "Add Modulator.");

    // The flag is cleared so the handler sees a plain click, which appends a Sine LFO (type 10)
    // straight away.
    add.rightClicked = false;
    row().buttonClicked(&add);
    EXPECT_EQ(types(), (std::vector<int>{21, 23, 22, 10, 10}));

    // Menu results: types 1-24 add, everything else does nothing.
    for (int result : {0, -1, 25, 999})
        row().handleTypeMenuResult(result);
    EXPECT_EQ(row().getNumFrames(), 5);
    // Accepted results append in call order: 5 lands at index 5 and 24, the top of the range, at
    // index 6.
    row().handleTypeMenuResult(5);
    row().handleTypeMenuResult(24);
    EXPECT_EQ(types(), (std::vector<int>{21, 23, 22, 10, 10, 5, 24}));
    EXPECT_EQ(frame(6).getIndex(), 6);
}

TEST_F(ModulationRow, TypeMenuListsTheSevenGroups)
{
    // Walks two levels: each top entry gives a group name and its submenu the item ids. The ids go
    // into one flat list, so their order across groups is checked too.
    juce::PopupMenu::MenuItemIterator groups(row().getTypeMenu());
    std::vector<juce::String> names;
    std::vector<int> ids;
    while (groups.next())
    {
        names.push_back(groups.getItem().text);
        // The submenu is dereferenced on the next line, so a group without one has to end the test
        // here.
        ASSERT_NE(groups.getItem().subMenu, nullptr);
        juce::PopupMenu::MenuItemIterator items(*groups.getItem().subMenu);
        while (items.next())
            ids.push_back(items.getItem().itemID);
    }
    EXPECT_EQ(names, (std::vector<juce::String>{"Analyzers", "Controllers", "Envelopes", "LFOs", "Modifiers",
                                                "Random Sources", "Sequencers"}));
    // This is display order, not numeric order: 11 stands before 10. Types 21 to 24 are not
    // offered, although handleTypeMenuResult accepts 24.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST_F(ModulationRow, SixteenFramesAreTheCap)
{
    fill();
    ASSERT_EQ(row().getNumFrames(), ModulationManager::maxFrames);
    // The button hides while the row is full and must return with the first removal, as checked
    // further down.
    EXPECT_FALSE(row().getAddButton().isVisible());

    // Adding, duplicating and inserting are separate ways into the row, and each has to respect
    // the cap itself. The insert aims at slot 4, so a slip there would also shift the frames
    // behind it.
    row().addModulator(ModulatorTypeTable::sineLfo);
    row().duplicateModulator(&frame(3));
    row().insertFrame(std::make_unique<ModulationComponent>(row(), 10), 4);
    EXPECT_EQ(row().getNumFrames(), ModulationManager::maxFrames);
    EXPECT_EQ(frame(15).getIndex(), 15);

    // Emptying the retired list first makes the later count of 1 belong to this removal alone.
    row().collectRetiredSources();
    row().beginBlock(); // a block holds the row with frame 15 in it
    row().removeModulator(&frame(15));
    EXPECT_EQ(row().getNumFrames(), 15);
    EXPECT_TRUE(row().getAddButton().isVisible());
    // The frame has left the row but is kept, because the block begun before the removal is still
    // open. Once endBlock() has run, the next collect can let it go and the count falls to 0.
    EXPECT_EQ(row().getNumRetiredFrames(), 1u);
    row().endBlock();
    row().collectRetiredSources();
    EXPECT_EQ(row().getNumRetiredFrames(), 0u);
}

TEST_F(ModulationRow, DuplicateCopiesTypeStateAndOutputsButNoCables)
{
    row().handleTypeMenuResult(8); // AD, frame 4
    auto& original = frame(4);
    auto* slider = original.getModulator()->getSliders()[0];
    ASSERT_NE(slider, nullptr);
    // Slider value, collapsed state and output depth are all changed before duplicating, so the
    // copy has to take over the current state of the frame and not just its type.
    slider->getParameter()->setValue(0.25f);
    original.setMinimised(true);
    // No listener is notified of this depth, yet the copy's depth parameter must read 0.3 below.
    original.getOutput(0)->getDepthKnob().setValue(0.3, juce::dontSendNotification);
    auto* target = parameterPin(0);
    ASSERT_NE(target, nullptr);
    row().connectPins(original.getOutputSource(0), target);

    row().duplicateModulator(&original);
    ASSERT_EQ(row().getNumFrames(), 6);
    auto& copy = frame(5);
    // The copy goes behind its source, and the source stays the same object at index 4.
    EXPECT_EQ(&frame(4), &original);
    EXPECT_EQ(copy.getController()->getCurrentType(), 8);
    EXPECT_TRUE(copy.isMinimised());
    // The original's spare output follows its cable; the unconnected copy has none.
    ASSERT_EQ(original.getNumOutputComponents(), 2);
    ASSERT_EQ(copy.getNumOutputComponents(), 1);
    // 0.3 is set as a double and read back as a float, hence a tolerance instead of equality.
    EXPECT_NEAR(copy.getOutput(0)->getDepthParameter().getValue(), 0.3f, 1e-6f);
    EXPECT_NEAR(copy.getModulator()->getSliders()[0]->getParameter()->getValue(), 0.25f, 1e-6f);
    EXPECT_FALSE(row().isPinConnected(copy.getOutputSource(0)));
    EXPECT_TRUE(row().areConnected(original.getOutputSource(0), target));
    // The target pin belongs to a parameter of the shared processor and outlives this frame, so
    // the cable is cut before the next test.
    row().removeConnectionsOfOutputs(original);
}

TEST_F(ModulationRow, RemoveTakesExactlyTheFramesCables)
{
    // These references are taken by index before the removal; afterwards the row has three frames
    // and index 3 is gone.
    auto& doomed = frame(3);
    auto& midi = frame(1);
    auto& master = frame(2);
    auto* a = parameterPin(0);
    auto* b = parameterPin(1);
    auto* doomedInput = firstSliderPin(doomed);
    ASSERT_TRUE(a != nullptr && b != nullptr && doomedInput != nullptr);
    // Both targets must start without cables, or the exact list compared below would hold
    // leftovers. The front entry is taken until none is left, because each removal changes the
    // list being read.
    for (auto* target : {a, b})
        while (!target->getSources().empty())
            target->removeSource(target->getSources().front());
    // The frames' outputs as built: a rebuild replaces the first, unbuilt outputs, and their cables with
    // them.
    row().refreshAllFrames();

    // The four cables cover each relation to the removed frame: out of it, into it, from another
    // frame to the same target, and unrelated. The first two have to go, the last two have to
    // stay.
    row().connectPins(doomed.getOutputSource(0), a);         // from the frame
    row().connectPins(midi.getOutputSource(0), doomedInput); // into the frame
    row().connectPins(midi.getOutputSource(0), a);           // elsewhere, same target
    row().connectPins(master.getOutputSource(0), b);         // elsewhere

    row().removeModulator(&doomed);
    EXPECT_EQ(types(), (std::vector<int>{21, 23, 22}));
    EXPECT_TRUE(doomedInput->getSources().empty());
    // This target had two sources. Comparing the whole list shows both that the removed frame's
    // output is gone and that the MIDI Input's is still there, once.
    EXPECT_EQ(a->getSources(), (std::vector<PinComponent*>{midi.getOutputSource(0)}));
    EXPECT_TRUE(row().areConnected(master.getOutputSource(0), b));
    row().removeConnectionsOfOutputs(midi);
    row().removeConnectionsOfOutputs(master);
}

// --- reordering ----------------------------------------------------------------------------------------

TEST_F(ModulationRow, DraggingSwapsFramesBehindTheFixedThree)
{
    row().handleTypeMenuResult(8);
    row().handleTypeMenuResult(9); // Sine LFO, AD, ADSR at 3-5
    // Kept as pointers because the indices change with each swap.
    auto* sine = &frame(3);
    auto* ad = &frame(4);
    auto* adsr = &frame(5);

    // AD's left edge reaches slot 3: the two swap.
    row().beginFrameDrag(ad);
    // Each drag follows the same order: begin, put the frame where the mouse would have taken it,
    // let the row reorder from that position, finish. Here types 10, 8, 9 in slots 3 to 5 become
    // 8, 10, 9.
    ad->setTopLeftPosition(sine->getX(), ad->getY());
    row().reorderDuringDrag(ad);
    row().finishFrameDrag(ad);
    EXPECT_EQ(&frame(3), ad);
    EXPECT_EQ(&frame(4), sine);
    EXPECT_EQ(sine->getIndex(), 4);
    // Finishing snaps the dropped frame to its slot, one gap right of the last fixed frame,
    // instead of leaving it where it was let go.
    EXPECT_EQ(ad->getX(), frame(2).getRight() + ModulationManager::frameGap);

    // Far right: AD goes one slot on.
    row().beginFrameDrag(ad);
    // The left edge is past the last frame, yet a single reorder call moves the frame one slot: 8,
    // 10, 9 becomes 10, 8, 9. Reaching the end would take another call.
    ad->setTopLeftPosition(adsr->getRight(), ad->getY());
    row().reorderDuringDrag(ad);
    row().finishFrameDrag(ad);
    EXPECT_EQ(types(), (std::vector<int>{21, 23, 22, 10, 8, 9}));

    // Dragged over the fixed frames it trades places with slot 3 only; a fixed frame never moves.
    auto* first = &frame(0);
    // ADSR starts at index 5 and is dropped at x = 0. It ends in slot 3, which pushes Sine LFO to
    // 4 and AD to 5. The drag of frame 0 that follows must leave this order as it is.
    row().beginFrameDrag(adsr);
    adsr->setTopLeftPosition(0, adsr->getY());
    row().reorderDuringDrag(adsr);
    row().finishFrameDrag(adsr);
    row().beginFrameDrag(first);
    first->setTopLeftPosition(adsr->getRight(), first->getY());
    row().reorderDuringDrag(first);
    row().finishFrameDrag(first);
    // The drop moves the frame to its slot; those in between shift on by one.
    EXPECT_EQ(types(), (std::vector<int>{21, 23, 22, 9, 10, 8}));
    EXPECT_EQ(&frame(0), first);
}

// --- layout, colours and the host pulse ----------------------------------------------------------------

TEST_F(ModulationRow, LayoutPlacesStripFramesAndAddButton)
{
    // Four default frames plus six make ten, more than the eight colours, so the i % 8 below
    // wraps: frame 8 gets the colour of frame 0, which is white.
    for (int i = 0; i < 6; ++i)
        row().addModulator(ModulatorTypeTable::sineLfo);
    row().setFramesMinimised(true);
    row().updateLayout(false);

    const int t = row().getViewport().getScrollBarThickness();
    // With a scroll bar 8 px thick this is 800 - 8 - 202 = 590. The viewport is t + 146 high, so t
    // cancels out and its bottom edge lies at 744 for any thickness.
    const int rowY = rowHeight - t - 202;
    EXPECT_EQ(row().getSideStrip().getName(), "QMSideControls");
    // The strip stays at the row's left end; the frames scroll in the viewport right of it, starting 16 px
    // into it (80 px into the row while unscrolled).
    EXPECT_EQ(row().getSideStrip().getParentComponent(), &row());
    // The strip covers x 16 to 64 and the viewport starts exactly at 64, so the two touch without
    // overlapping.
    EXPECT_EQ(row().getSideStrip().getBounds(), juce::Rectangle<int>(16, rowY + 5, 48, 128));
    row().getViewport().setViewPosition(0, 0);
    EXPECT_EQ(row().getLocalPoint(&frame(0), juce::Point<int>()), juce::Point<int>(80, rowY + 5));
    // Expected left edge of the next frame. It advances from each frame's real right edge, so the
    // check holds for any frame width, and after the loop it is where the add button belongs.
    int x = 16;
    for (int i = 0; i < row().getNumFrames(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(frame(i).getPosition(), juce::Point<int>(x, 5));
        EXPECT_EQ(frame(i).getParentComponent(), &row().getContent());
        EXPECT_EQ(frame(i).getColour(), juce::Colour(ModulationManager::frameColours[(size_t)(i % 8)]));
        // The title bar's menu bars and arrows take the frame's colour.
        EXPECT_EQ(frame(i).getController()->getIconColour(),
                  frame(i).findColour(juce::Slider::rotarySliderFillColourId));
        x = frame(i).getRight() + 16;
    }
    EXPECT_EQ(frame(8).getColour(), juce::Colours::white);
    EXPECT_EQ(row().getAddButton().getBounds(), juce::Rectangle<int>(x, 5, 30, 128));
    // The content ends 16 px after the 30 px wide button, the same margin it starts with.
    EXPECT_EQ(row().getContent().getBounds().getWidth(), x + 30 + 16);
    EXPECT_EQ(row().getContent().getHeight(), 146);
    EXPECT_EQ(row().getViewport().getBounds(), juce::Rectangle<int>(64, rowY, rowWidth - 64, t + 146));

    // Scrolled to its end, the frames pass behind the viewport's left edge, never over the strip.
    row().getViewport().setViewPosition(row().getContent().getWidth(), 0);
    // The position asked for lies past the end and JUCE limits it to the last one possible. Above
    // zero means the ten frames really are wider than the viewport; otherwise the loop below would
    // prove nothing.
    EXPECT_GT(row().getViewport().getViewPositionX(), 0);
    EXPECT_EQ(row().getSideStrip().getBounds(), juce::Rectangle<int>(16, rowY + 5, 48, 128));
    for (int i = 0; i < row().getNumFrames(); ++i)
    {
        // A frame's area is brought into row coordinates and cut to the viewport, because JUCE
        // clips children to it. A frame scrolled fully out gives an empty rectangle, which
        // intersects nothing and passes.
        const auto shown = row()
                               .getLocalArea(&frame(i), frame(i).getLocalBounds())
                               .getIntersection(row().getViewport().getBounds());
        EXPECT_FALSE(shown.intersects(row().getSideStrip().getBounds())) << i;
    }
    row().getViewport().setViewPosition(0, 0);
    EXPECT_FALSE(row().getHeader().isVisible());
}

TEST_F(ModulationRow, EveryLayoutPassPulsesStateChanged)
{
    // Keeps the values in order of arrival and ignores gestures, so an extra or a missing
    // notification changes the list.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float v) override { values.push_back(v); }
        void parameterGestureChanged(int, bool) override {}
        std::vector<float> values;
    } recorder;
    auto* parameter = processor->stateChangedParameter;
    ASSERT_NE(parameter, nullptr);
    parameter->addListener(&recorder);
    row().updateLayout(false);
    // The parameter lives on in the shared processor while the recorder is a local, so it has to
    // be detached before it goes out of scope.
    parameter->removeListener(&recorder);
    // One pass raises the parameter to 1 and drops it to 0 again, so the next pass can raise it
    // anew.
    EXPECT_EQ(recorder.values, (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(ModulationRow, FrozenRowIsNotLaidOut)
{
    const auto before = frame(3).getPosition();
    // The layout puts frames at y = 5, so y = 40 is a place it would not choose and a pass that
    // ignored the flag would show.
    frame(3).setTopLeftPosition(500, 40);
    row().freeze = true;
    row().updateLayout(false);
    // Cleared before the checks: the flag sits in the shared row and would stop the layout in
    // later tests too.
    row().freeze = false;
    EXPECT_EQ(frame(3).getPosition(), juce::Point<int>(500, 40));
    row().updateLayout(false);
    EXPECT_EQ(frame(3).getPosition(), before);
}

TEST_F(ModulationRow, OddSizesDoNotCrash)
{
    // Covers an empty, a tiny, a huge and a negative size; JUCE turns negative widths and heights
    // into 0. Whatever the size, the row must keep its four frames.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{10000, 10000}, std::pair{-5, -5}})
    {
        row().setSize(w, h);
        row().updateLayout(true);
        EXPECT_EQ(row().getNumFrames(), 4);
    }
}

// --- the editor ----------------------------------------------------------------------------------------

TEST_F(ModulationRow, EditorShowsTheRowFrontMostOverItsArea)
{
    auto* editor = processor->editorComponent.get();
    ASSERT_NE(editor, nullptr);
    // Any size other than the default will do; the row has to follow it, as the bounds check below
    // shows.
    editor->setSize(900, 600);
    ASSERT_EQ(row().getParentComponent(), editor);
    EXPECT_EQ(frontMostBesidesTips(*editor), &row());
    EXPECT_TRUE(row().isVisible());
    EXPECT_EQ(row().getBounds(), editor->getLocalBounds());
    EXPECT_EQ(row().getViewport().getViewedComponent(), &row().getContent());
    EXPECT_EQ(row().getAddButton().getParentComponent(), &row().getContent());
    EXPECT_EQ(row().getSideStrip().getParentComponent(), &row());

    // Only children take clicks: empty background lets them through to whatever lies behind.
    const auto framePoint = frame(1).getScreenBounds().getCentre() - row().getScreenPosition();
    // The difference of two screen positions is a point relative to the row, which is what hitTest
    // expects.
    EXPECT_TRUE(row().hitTest(framePoint.x, framePoint.y));
    // Halfway across the 900 px width and near the top, well above the frames, so the row must
    // decline the click.
    EXPECT_FALSE(row().hitTest(450, 20));
    editor->setSize(ZeziAudioProcessorEditor::defaultWidth, ZeziAudioProcessorEditor::defaultHeight);
}

// Being a suite of its own, it runs the inherited suite setup again and gets a separate processor.
class ModulationRowSnapshot : public ModulationRow, public ::testing::WithParamInterface<Skin>
{
};

TEST_P(ModulationRowSnapshot, DefaultRowDrawsFramesAndAddButton)
{
    auto& scheme = processor->colourScheme;
    scheme.setDarkMode(GetParam() == Skin::dark);
    auto* editor = processor->editorComponent.get();
    // SetUp sized the row to 1200 x 800; it must fill the editor again before the editor is
    // rendered.
    row().setBounds(editor->getLocalBounds());
    row().updateLayout(true);
    const auto image = probes::render(*editor);
    writeGalleryImage(juce::String("row_default_") + probes::skinName(GetParam()), image);

    const auto top = row().getViewport().getY();
    const auto left = row().getViewport().getX();
    const auto scroll = row().getViewport().getViewPosition();
    // Turns content coordinates into image coordinates. With the viewport at x = 64 and no
    // scrolling, a frame at content x 16 is drawn at 80.
    auto onScreen = [&](juce::Rectangle<int> r)
    {
        return r.translated(left - scroll.x, top - scroll.y);
    };

    // The Master ADSR's panel body below its title bar, left of its envelope display (5 px in), is the
    // scheme's background.
    auto& envelope = frame(2);
    // A column 3 px wide, covering x 2 to 4 of the frame, which ends just before the envelope
    // display. Trimming 40 px above and 30 px below keeps the title bar and the bottom edge out of
    // the sample.
    const auto body =
        onScreen(envelope.getBounds()).withTrimmedTop(40).withTrimmedBottom(30).withWidth(3).translated(2, 0);
    EXPECT_GT(probes::share(image, body, scheme.backgroundColour(), 40), 0.5f);
    // What the panel paints itself behind the row (its background, shade and logo), to compare against.
    juce::Image panel(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        // Calling paint() directly draws the editor without its child components, unlike the
        // render above. The inner scope ends the drawing context before any pixel is read.
        juce::Graphics g(panel);
        editor->paint(g);
    }
    auto differing = [&](const juce::Image& shown, juce::Rectangle<int> r)
    {
        // Counts pixels, not colour distance: the comparison below yields 0 or 1. Differences of
        // 10, 10 and 4 in red, green and blue sum to 24 and do not count; a sum of 25 does.
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
            {
                const auto a = shown.getPixelAt(x, y), b = panel.getPixelAt(x, y);
                n += std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                         std::abs(a.getBlue() - b.getBlue()) >
                     24;
            }
        return n;
    };
    // The gap between two frames shows the editor behind the row.
    const auto gap = onScreen({frame(1).getRight() + 4, frame(1).getY() + 40, 8, 40});
    // The sampled area is 8 x 40 = 320 pixels, so fewer than 32 may differ. It starts 4 px into
    // the 16 px gap and leaves 4 px on the far side.
    EXPECT_LT(differing(image, gap), 8 * 40 / 10);
    // The add button draws something of its own over the editor background, once the row is scrolled to it.
    row().getViewport().setViewPosition(row().getContent().getWidth(), 0);
    // The first image shows the old scroll position, so the editor is rendered again and the
    // button's place is worked out from the new one.
    const auto scrolled = probes::render(*editor);
    const auto end = row().getViewport().getViewPosition();
    const auto add = row().getAddButton().getBounds().translated(left - end.x, top - end.y);
    ASSERT_TRUE(image.getBounds().contains(add)) << add.toString();
    // The row draws its button black in the dark skin, on the panel's black background: only the light skin
    // shows it.
    if (GetParam() == Skin::light)
    {
        // The button measures 30 x 128 = 3840 pixels; more than 20 of them differing is enough to
        // show that something was drawn.
        EXPECT_GT(differing(scrolled, add), 20);
    }
    // Above the row, between the logo and the Osc 1 panel, nothing but the editor's own painting.
    EXPECT_EQ(differing(image, {0, 46, 150, 10}), 0);
    scheme.setDarkMode(true);
}

// Reset to Defaults from a patched row: the same frames, titles and places a fresh row shows, in either skin.
TEST_P(ModulationRowSnapshot, ResetToDefaultsDrawsTheRowAFreshInstanceShows)
{
    auto& scheme = processor->colourScheme;
    scheme.setDarkMode(GetParam() == Skin::dark);
    auto* editor = processor->editorComponent.get();
    row().setBounds(editor->getLocalBounds());
    row().updateLayout(true);
    // Reduces the row to values that can be compared: title and bounds of each frame, in order.
    // Comparing two such lists also catches a changed frame count.
    const auto shown = []
    {
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> frames;
        for (int i = 0; i < row().getNumFrames(); ++i)
            frames.emplace_back(frame(i).getController()->getTitleLabel().getText(),
                                frame(i).getBoundsInParent());
        return frames;
    };
    // Taken straight after SetUp's reset, which NewInstanceAndResetShowTheDefaultRow holds to the
    // same frames as a new instance.
    const auto fresh = shown();
    const auto scroll = row().getViewport().getViewPosition();

    // Two extra frames bring the row to six and a layout pass places them, so the reset has both
    // frames and positions to undo.
    row().addModulator(9); // ADSR
    row().addModulator(ModulatorTypeTable::sineLfo);
    row().updateLayout(true);
    processor->presetManager->resetToDefaultPreset();
    // Runs the message loop for 200 ms, so that messages posted during the reset are delivered
    // before the row is compared.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

    EXPECT_EQ(shown(), fresh);
    EXPECT_EQ(row().getViewport().getViewPosition(), scroll);
    writeGalleryImage(juce::String("row_after_reset_") + probes::skinName(GetParam()),
                      probes::render(*editor));
    // The colour scheme belongs to the shared processor, so the light run must not leave it light
    // for the next test.
    scheme.setDarkMode(true);
}

// The skin's name becomes the test name suffix. gtest needs these to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Skins, ModulationRowSnapshot, ::testing::Values(Skin::dark, Skin::light),
                         [](const auto& info) { return std::string(probes::skinName(info.param)); });
