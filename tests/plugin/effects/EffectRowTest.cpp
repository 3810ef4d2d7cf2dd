/*
 * Drives an effect row through adding, removing, moving, saving and restoring, and checks that its
 * frames, its saved XML and its processing order agree. Removal is the thread through many of the
 * tests: a removed or replaced effect stays in the processing order while blocks play its fade,
 * updateProcessingList then marks it retired, and collectRetired takes it out of the order and
 * deletes it once no snapshot holds it. Tests that need the old effects gone therefore render a
 * little over the fade's 0.2 s before they flush. When no block has played for a while,
 * collectRetired drops the effect without waiting for a fade.
 */
#include "EffectTestSupport.h"

#include "gui/EffectMeter.h"
#include "gui/controls/QMAddModuleButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationViewport.h"

#include <algorithm>
#include <set>

using namespace effects_test;

namespace
{
// Picks the frame by its place in the document, counted from 0, and not by its tag name. Nothing
// is checked for null, so the state must hold effectRow_0 with an effects element and at least i +
// 1 children.
juce::String typeOf(const juce::XmlElement& state, int i)
{
    const auto* effects = state.getChildByName("effectRow_0")->getChildByName("effects");
    return effects->getChildElement(i)->getStringAttribute("type");
}

// Wraps the given frame elements in the envelope a restore looks for. parseXML returns null for
// malformed text and the callers dereference the result directly, so the children must be well
// formed.
std::unique_ptr<juce::XmlElement> rowState(const juce::String& children)
{
    return juce::parseXML("<ZARNSETTINGS><effectRow_0><effects>" + children +
                          "</effects></effectRow_0></ZARNSETTINGS>");
}
} // namespace

TEST_F(RowFixture, AFreshRowSavesOneSwitchedOffCalvexReverb)
{
    // A processor of its own, so that the row is as construction leaves it and not as the fixture
    // has set it up.
    ZeziAudioProcessor fresh;
    juce::XmlElement root("ZARNSETTINGS");
    fresh.effectRow->writeToXml(root);
    const auto* effects = root.getChildByName("effectRow_0")->getChildByName("effects");
    ASSERT_EQ(effects->getNumChildElements(), 1);
    const auto* frame = effects->getChildElement(0);
    EXPECT_EQ(frame->getTagName(), "effect_0");
    EXPECT_EQ(frame->getStringAttribute("type"), "calvex");
    EXPECT_EQ(frame->getIntAttribute("disabled"), 1);
    EXPECT_EQ(frame->getStringAttribute("tempoSync"), "0");
    EXPECT_EQ(fresh.effectRow->getFrame(0)->getController().getTitleLabel().getText(), "Calvex Reverb");
    EXPECT_TRUE(fresh.effectRow->getAddButton().isVisible());
}

TEST_F(RowFixture, SixteenFramesFillTheRowAndHideTheAddButton)
{
    // Four more than fit: adds 17 to 20 must be ignored without an error.
    for (int i = 0; i < 20; ++i)
        row().addEffectOfType(EffectTypeTable::basicFilter);
    EXPECT_EQ(row().getNumFrames(), 16);
    EXPECT_TRUE(row().isFull());
    EXPECT_FALSE(row().getAddButton().isVisible());
    // No block is rendered in between, so the button's return does not wait for the removed
    // effect's fade.
    row().removeEffect(row().getFrame(3), true);
    EXPECT_TRUE(row().getAddButton().isVisible());
}

TEST_F(RowFixture, LayoutPlacesFramesFromEightySixteenApart)
{
    row().setSize(1200, 170);
    for (int t : {21, 22, 23})
        row().addEffectOfType(t);
    // In the row while unscrolled: the viewport starts at the strip's right edge (64).
    row().getViewport().setViewPosition(0, 0);
    EXPECT_EQ(row().getViewport().getX(), 64);
    // The strip ends at 64 and a gap of 16 follows, which gives 80. Each further frame starts its
    // neighbour's width plus 16 later: after a frame 200 wide the next would stand at 80 + 200 +
    // 16 = 296.
    int x = 80;
    for (int i = 0; i < 3; ++i)
    {
        auto* frame = row().getFrame(i);
        // Frames sit inside the scrolled content, so their positions are converted to the row's
        // coordinates before they are compared.
        EXPECT_EQ(row().getLocalPoint(frame, juce::Point<int>()), juce::Point<int>(x, 5)) << i;
        EXPECT_EQ(frame->getHeight(), 144);
        EXPECT_GE(frame->getWidth(), 200);
        EXPECT_EQ(frame->getIndex(), i);
        EXPECT_EQ(frame->getEffect()->getPositionIndex(), i);
        x += frame->getWidth() + 16;
    }
    // After the loop x is where a fourth frame would start, and that is the add button's place.
    EXPECT_EQ(row().getLocalArea(&row().getAddButton(), row().getAddButton().getLocalBounds()),
              juce::Rectangle<int>(x, 5, 30, 128));
    EXPECT_EQ(row().getContent().getHeight(), 146);
    // The row was given a height of 170 above, yet it settles on its own: 154 open and 34
    // minimised.
    EXPECT_EQ(row().getHeight(), 154);
    EXPECT_EQ(row().getSideStrip()->getParentComponent(), &row()) << "the strip does not scroll";
    EXPECT_EQ(row().getSideStrip()->getBounds(), juce::Rectangle<int>(16, 5, 48, 128));
    row().setMinimised(true);
    EXPECT_EQ(row().getHeight(), 34);
    EXPECT_EQ(row().getFrame(0)->getHeight(), 70);
    row().setMinimised(false);
    EXPECT_EQ(row().getHeight(), 154);
}

TEST_F(RowFixture, RemovedEffectsFadeOutThenLeaveTheListAndAreDeleted)
{
    row().addEffectOfType(EffectTypeTable::basicFilter);
    flush();
    // Kept to look at the effect after its frame is gone. The pointer may be used until the
    // collect that deletes the effect, so the last reads come before that.
    auto* effect = effectAt(0);
    row().removeEffect(row().getFrame(0), true);
    EXPECT_EQ(row().getProcessingOrder().size(), 1u) << "still processed while it fades";
    // A hundred samples are a small part of the fade, so this collect must leave the effect in the
    // order.
    run(100);
    row().collectRetired();
    EXPECT_EQ(row().getProcessingOrder().size(), 1u);
    // Together with the 100 samples above this goes just past the 0.2 s fade.
    run((int)(0.2 * rate));
    EXPECT_TRUE(effect->isReadyForRemoval());
    // The audio side's step has to come first: it marks the faded effect retired, and the collect
    // after it acts on that mark.
    row().updateProcessingList();
    EXPECT_TRUE(effect->retired.load());
    row().collectRetired();
    EXPECT_TRUE(row().getProcessingOrder().empty());
    // The order is already empty, but the render's last snapshot may still name the effect. Taking
    // a new snapshot releases it, and the second collect can then delete it.
    row().updateProcessingList();
    row().collectRetired();
    EXPECT_EQ(row().getNumRetiredEffects(), 0u) << "deleted once no snapshot holds it";
    const StereoFrame in{0.25f, 0.5f};
    EXPECT_EQ(row().processStereo(in, 0.0f), in) << "an empty row passes its input";
}

TEST_F(RowFixture, WithNoBlockForAWhileARemovedEffectLeavesWithoutItsFade)
{
    row().addEffectOfType(EffectTypeTable::basicFilter);
    flush();
    // A few samples count as recent playing, which is what makes the removal below wait for a
    // fade.
    run(16);
    auto* effect = effectAt(0);
    row().removeEffect(row().getFrame(0), true);
    row().collectRetired();
    EXPECT_EQ(row().getProcessingOrder().size(), 1u) << "blocks ran just now: it fades";
    EXPECT_FALSE(effect->retired.load());
    // Sleeps 50 ms past the idle limit, so the same collect call now gives the other answer.
    juce::Thread::sleep((int)EffectRow::idleMilliseconds + 50);
    row().collectRetired();
    EXPECT_TRUE(row().getProcessingOrder().empty()) << "no block since: nothing would play its fade";
    EXPECT_EQ(row().getNumRetiredEffects(), 0u) << "and no block pins a list that holds it";
    const StereoFrame in{0.25f, 0.5f};
    EXPECT_EQ(row().processStereo(in, 0.0f), in);
}

TEST_F(RowFixture, AHostWithLongBlocksIsNotTakenForIdleBetweenThem)
{
    row().addEffectOfType(EffectTypeTable::basicFilter);
    flush();
    run(16);
    row().updateProcessingList();
    // The length passed here stretches the idle limit. The first sleep below exceeds
    // idleMilliseconds yet stays within the stretched limit; both sleeps add up to
    // idleMilliseconds + 700 ms, and the effect is then dropped.
    row().endBlock(200.0); // a block of 200 ms: the next comes about that much later
    auto* effect = effectAt(0);
    row().removeEffect(row().getFrame(0), true);
    juce::Thread::sleep((int)EffectRow::idleMilliseconds + 100);
    row().collectRetired();
    EXPECT_EQ(row().getProcessingOrder().size(), 1u) << "the next block still plays its fade";
    EXPECT_FALSE(effect->retired.load());
    juce::Thread::sleep(600);
    row().collectRetired();
    EXPECT_TRUE(row().getProcessingOrder().empty()) << "four blocks' time without one: idle";
}

TEST_F(RowFixture, AfterAPrepareARemovedEffectLeavesAtOnce)
{
    row().addEffectOfType(EffectTypeTable::basicFilter);
    flush();
    run(16);
    // Preparing makes the row forget the blocks played before it, so the 16 samples above no
    // longer count as recent.
    processor->prepareToPlay(rate, 256); // no block has played since
    row().removeEffect(row().getFrame(0), true);
    row().collectRetired();
    EXPECT_TRUE(row().getProcessingOrder().empty());
    run(16);
    row().addEffectOfType(EffectTypeTable::basicFilter);
    flush();
    run(16);
    row().removeEffect(row().getFrame(0), true);
    row().collectRetired();
    EXPECT_EQ(row().getProcessingOrder().size(), 1u) << "a block played just now: it fades";
    // Renders out the fade, 0.21 s against 0.2 s, so that the effect has left before the test
    // ends.
    run((int)(0.21 * rate));
    flush();
}

TEST_F(RowFixture, ARetiredEffectsPinsLeaveThePublishedRowAndItWaitsForTheAudioSidesRow)
{
    auto& manager = *processor->modulationManager;
    row().addEffectOfType(EffectTypeTable::basicFilter);
    flush();
    // Clears what the add itself retired, so the counts further down speak of the removed effect.
    manager.collectRetiredSources();
    // The pointers are compared by address and not followed, because the pins leave the published
    // row and are later freed.
    const auto pins = effectAt(0)->getPins();
    ASSERT_FALSE(pins.empty());

    // From here until endBlock the manager must keep the row this block reads, even when a newer
    // one is published. The removal in between is what puts that to the test.
    manager.beginBlock(); // a block now reads a row that names the effect's pins
    row().removeEffect(row().getFrame(0), true);
    run((int)(0.21 * rate));
    flush();
    ASSERT_EQ(row().getNumRetiredEffects(), 0u) << "handed to the modulation row";
    for (auto* pin : pins)
        EXPECT_EQ(std::count(manager.getPins().begin(), manager.getPins().end(), pin), 0)
            << "a newer row no longer names it";
    manager.collectRetiredSources();
    EXPECT_GE(manager.getNumRetired(), 1u) << "the block's row still names its pins";

    // Ending the block gives up the old row, and the collect after it can now free the pins it
    // named.
    manager.endBlock();
    manager.collectRetiredSources();
    EXPECT_EQ(manager.getNumRetired(), 0u);
}

// A saved frame of any of the 44 ids comes back as that type, and saving it again gives the same state.
TEST_F(RowFixture, EveryTypeIdRestoresAsItselfAndRoundTrips)
{
    // A row takes 16 frames, so the 44 types go in three groups: 1 to 16, 17 to 32 and 33 to 44.
    // For the last, 33 + 15 = 48 is cut to 44.
    for (int first = 1; first <= EffectTypeTable::numTypes; first += EffectRow::maxFrames)
    {
        const int last = std::min(first + EffectRow::maxFrames - 1, EffectTypeTable::numTypes);
        juce::String children;
        // Each type gets a gain of its own, 0.21 for type 21 for instance, so a value that lands
        // on the wrong frame is noticed.
        for (int n = first; n <= last; ++n)
            children << "<effect_" << n << " type=\"" << EffectTypeTable::find(n).id << "\" normalizedGain=\""
                     << 0.01 * n << "\"/>";
        row().clearRow();
        flush();
        row().restoreFromXml(*rowState(children), -1);
        flush();
        ASSERT_EQ(row().getNumFrames(), last - first + 1);
        const auto saved = state();
        for (int n = first; n <= last; ++n)
        {
            const int i = n - first;
            const auto& entry = EffectTypeTable::find(n);
            EXPECT_EQ(effectAt(i)->getId(), entry.id);
            EXPECT_EQ(row().getFrame(i)->getController().getType(), n) << entry.id;
            EXPECT_EQ(row().getFrame(i)->getController().getTitleLabel().getText(), entry.title);
            EXPECT_EQ(typeOf(saved, i), entry.id);
            EXPECT_NEAR(effectAt(i)->getFaderValue(), 0.01 * n, 1e-9) << entry.id;
        }
        row().clearRow();
        flush();
        row().restoreFromXml(saved, -1);
        flush();
        const auto again = state();
        // The false asks for the attributes in the same order too, so the second save must match
        // the first closely and not just in its values.
        EXPECT_TRUE(saved.isEquivalentTo(&again, false)) << "types " << first << " to " << last;
    }
}

TEST_F(RowFixture, RestoreFollowsDocumentOrderAndMapsUnknownIds)
{
    // The tags run effect_2, effect_0, x, effect_9, y. A restore that sorted by tag number would
    // put combFilter first, so this order tells the two rules apart.
    const auto state =
        rowState("<effect_2 index=\"0\" type=\"ladderFilter\"/><effect_0 index=\"1\" type=\"combFilter\"/>"
                 "<x type=\"noSuchEffect\"/><effect_9/><y type=\"onePole\" disabled=\"1\" minimized=\"1\"/>");
    row().restoreFromXml(*state, -1);
    ASSERT_EQ(row().getNumFrames(), 5);
    // A frame built with a default type and then changed would leave its first effect fading in
    // the list and make the count larger than 5.
    EXPECT_EQ(row().getProcessingOrder().size(), 5u) << "each frame is built once, as its saved type";
    // The local variable of the same name hides the fixture's method, hence the this->.
    const auto saved = this->state();
    EXPECT_EQ(typeOf(saved, 0), "ladderFilter");
    EXPECT_EQ(typeOf(saved, 1), "combFilter");
    EXPECT_EQ(typeOf(saved, 2), "pitchDelay") << "an unknown id";
    EXPECT_EQ(typeOf(saved, 3), "pitchDelay") << "no type at all";
    EXPECT_EQ(typeOf(saved, 4), "onePole");
    EXPECT_EQ(row().getFrame(2)->getController().getTitleLabel().getText(), "Pitch Delay");
    EXPECT_TRUE(row().getFrame(4)->isMinimised());
    EXPECT_FALSE(effectAt(4)->isEnabled());
    EXPECT_TRUE(effectAt(4)->getKeep());
    // The button's toggle is on when the effect is off.
    EXPECT_TRUE(row().getFrame(4)->getController().getPowerButton().getToggleState());

    row().restoreFromXml(*juce::parseXML("<ZARNSETTINGS/>"), -1);
    EXPECT_EQ(row().getNumFrames(), 0) << "no row element empties the row";
    EXPECT_TRUE(row().getAddButton().isVisible());
    row().restoreFromXml(*juce::parseXML("<ZARNSETTINGS><effectRow_0/></ZARNSETTINGS>"), -1);
    EXPECT_EQ(row().getNumFrames(), 0);
}

TEST_F(RowFixture, RestoreStopsAfterSixteenFrames)
{
    juce::String children;
    // The last 24 of the 40 must be left out.
    for (int i = 0; i < 40; ++i)
        children << "<effect_" << i << " type=\"basicFilter\"/>";
    row().restoreFromXml(*rowState(children), 0);
    EXPECT_EQ(row().getNumFrames(), 16);
    flush();
}

TEST_F(RowFixture, EveryIdSurvivesARoundTripWithItsControlsAndFlags)
{
    juce::String children;
    for (int n = 1; n <= 16; ++n)
        children << "<effect_" << n << " type=\"" << EffectTypeTable::find(n).id
                 << "\" normalizedGain=\"0.5\"/>";
    for (int pass = 0; pass < 3; ++pass)
    {
        juce::String group;
        // Pass 0 covers types 1 to 16, pass 1 17 to 32 and pass 2 33 to 44. Types divisible by 3
        // are saved as disabled, so both states of the flag occur in each pass.
        for (int n = 1 + pass * 16; n <= juce::jmin(44, 16 + pass * 16); ++n)
            group << "<e type=\"" << EffectTypeTable::find(n).id << "\" normalizedGain=\"0.5\""
                  << (n % 3 == 0 ? " disabled=\"1\"" : "") << "/>";
        row().restoreFromXml(*rowState(group), 0);
        const auto first = state();
        row().restoreFromXml(first, 0);
        const auto second = state();
        EXPECT_TRUE(first.isEquivalentTo(&second, false)) << "pass " << pass;
        for (int i = 0; i < row().getNumFrames(); ++i)
        {
            // Turns the frame's place back into its type number: frame 0 of pass 2 is 1 + 32 + 0 =
            // 33, which is divisible by 3 and so disabled.
            const int n = 1 + pass * 16 + i;
            EXPECT_EQ(typeOf(second, i), EffectTypeTable::find(n).id);
            const auto* frame =
                second.getChildByName("effectRow_0")->getChildByName("effects")->getChildElement(i);
            // 0.5 has an exact binary form, so an exact comparison is fair after the trip through
            // text.
            EXPECT_DOUBLE_EQ(frame->getDoubleAttribute("normalizedGain"), 0.5);
            EXPECT_EQ(frame->getBoolAttribute("disabled"), n % 3 == 0) << n;
        }
        flush();
    }
}

TEST_F(RowFixture, AnOfflineRestoreIsHeardFullyFromTheFirstSample)
{
    const auto saved =
        rowState("<a type=\"basicFilter\"><sliders><slider name=\"Cutoff\" value=\"0.05\"/></sliders>"
                 "</a><b type=\"onePole\" disabled=\"1\"/>");
    // Set around the restore alone: the restored effects take their starting state from it, and
    // the rendering below runs with the flag off again.
    processor->nonRealtime = true;
    row().restoreFromXml(*saved, 0);
    processor->nonRealtime = false;
    flush();
    // A step into a low-pass at about 20 Hz: the first sample is well below the input.
    const auto out = run(1, {1.0f, 1.0f});
    EXPECT_LT(out.left, 0.05f);
    EXPECT_EQ(effectAt(0)->getRoutine(), Effect::Routine::direct) << "no fade-in";
    EXPECT_EQ(effectAt(1)->getRoutine(), Effect::Routine::bypass) << "a disabled one stays bypassed";
}

TEST_F(RowFixture, ClipboardsCopyPasteAndDuplicate)
{
    // Type 23 at index 2 is the ladder filter to be copied, and type 24 after it shows whether the
    // copy went in between.
    for (int t : {21, 22, 23, 24, 21})
        row().addEffectOfType(t);
    effectAt(2)->getOutputMeter().setValue(0.3, juce::sendNotificationSync);
    row().duplicateEffect(row().getFrame(2));
    ASSERT_EQ(row().getNumFrames(), 6);
    EXPECT_EQ(typeOf(state(), 3), "ladderFilter") << "the copy goes right after the original";
    EXPECT_EQ(typeOf(state(), 4), "onePole");
    EXPECT_FLOAT_EQ(effectAt(3)->getFaderValue(), 0.3f);

    row().copyEffect(row().getFrame(3));
    row().pasteEffect();
    row().pasteEffect();
    EXPECT_EQ(row().getNumFrames(), 8);
    EXPECT_EQ(typeOf(state(), 7), "ladderFilter");
    EXPECT_FLOAT_EQ(effectAt(7)->getFaderValue(), 0.3f);

    // The row is copied with 8 frames before the cut, so a paste that gives 8 again, and not 7 +
    // 8, shows that it replaces the row.
    row().copyRow();
    row().cutEffect(row().getFrame(0));
    EXPECT_EQ(row().getNumFrames(), 7);
    row().pasteRow();
    EXPECT_EQ(row().getNumFrames(), 8);
    EXPECT_EQ(typeOf(state(), 0), "basicFilter");

    // Ends because each paste adds a frame until there are 16; the effect clipboard must still
    // hold something here.
    while (!row().isFull())
        row().pasteEffect();
    EXPECT_FALSE(row().canPasteEffect());
    row().pasteEffect();
    row().duplicateEffect(row().getFrame(0));
    EXPECT_EQ(row().getNumFrames(), 16);
    processor->rowClipboard.clear();
    row().pasteRow();
    EXPECT_EQ(row().getNumFrames(), 16) << "an empty clipboard changes nothing";
    flush();
}

TEST_F(RowFixture, AReleaseWithoutMoveKeepsTheEffectAndAMoveRecreatesItSwitchedAsItWas)
{
    for (int t : {21, 22})
        row().addEffectOfType(t);
    auto* first = row().getFrame(0);
    auto* effect = first->getEffect();
    first->getController().getPowerButton().setToggleState(true, juce::sendNotificationSync);
    EXPECT_FALSE(effect->isEnabled());
    row().beginDrag();
    row().reorderEffect(first);
    EXPECT_EQ(first->getEffect(), effect) << "a click on the title re-creates nothing";
    EXPECT_FALSE(effect->isEnabled());

    row().beginDrag();
    // Far to the right of both slots, so the frame must land last.
    first->setTopLeftPosition(2000, 5);
    row().dragEffect(first);
    row().reorderEffect(first);
    EXPECT_EQ(row().getFrame(1), first);
    EXPECT_NE(first->getEffect(), effect) << "moved, so re-created in its new place";
    EXPECT_FALSE(first->getEffect()->isEnabled()) << "a moved effect keeps its switch";
    EXPECT_TRUE(first->getController().getPowerButton().getToggleState());
    // The replaced effects may still be fading in this list, so its last entry is checked and not
    // its length.
    const auto order = row().getProcessingOrder();
    EXPECT_EQ(order.back(), first->getEffect());
    flush();
}

// A move or a shuffle re-creates a switched-off effect switched off at once: every type then still passes
// its input as it is, at a half mix too, where a full-level law (the delays', the Stutter's) sums both whole.
TEST_F(RowFixture, ASwitchedOffEffectPassesItsInputAfterAMoveReCreatesIt)
{
    const StereoFrame in{0.5f, -0.25f};
    for (int t = 1; t <= EffectTypeTable::numTypes; ++t)
    {
        SCOPED_TRACE(EffectTypeTable::find(t).id);
        row().clearRow();
        // Plays out the previous type's fade, 0.25 s against 0.2 s, so that the new effect is
        // heard alone.
        run((int)(0.25 * rate), in);
        flush();
        row().addEffectOfType(t);
        effectAt(0)->getMixSlider().getParameter()->setValue(0.5f);
        auto& controller = row().getFrame(0)->getController();
        controller.getPowerButton().setToggleState(true, juce::sendNotificationSync);
        controller.recreateEffect();
        flush();
        ASSERT_FALSE(effectAt(0)->isEnabled());
        const StereoFrame out = run((int)(0.25 * rate), in);
        EXPECT_NEAR(out.left, in.left, 1e-4f);
        EXPECT_NEAR(out.right, in.right, 1e-4f);
    }
}

TEST_F(RowFixture, ShuffleRenumbersAndRecreatesEveryEffect)
{
    for (int t : {21, 22, 23, 24})
        row().addEffectOfType(t);
    // Holds the old addresses for comparison and does not follow them, since those effects are
    // deleted by the flush below.
    std::set<Effect*> before;
    for (int i = 0; i < 4; ++i)
        before.insert(effectAt(i));
    row().shuffleEffects();
    // Lets the old effects finish fading; until then the order would hold them beside the four new
    // ones.
    run((int)(0.25 * rate));
    flush();
    const auto order = row().getProcessingOrder();
    ASSERT_EQ(order.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(order[(size_t)i], effectAt(i)) << "processing follows the frames";
        EXPECT_EQ(before.count(effectAt(i)), 0u);
        EXPECT_EQ(row().getFrame(i)->getIndex(), i);
    }
}

TEST_F(RowFixture, ATypeChangeKeepsTheFaderAndRetiresTheOldEffect)
{
    row().addEffectOfType(EffectTypeTable::basicFilter);
    auto& controller = row().getFrame(0)->getController();
    effectAt(0)->getOutputMeter().setValue(0.4, juce::sendNotificationSync);
    // Moves a control off its default of 1.0, so the check below can tell a reset control from one
    // carried over.
    effectAt(0)->getSliders()[1]->getParameter()->setValue(0.1f);
    controller.changeEffectType(EffectTypeTable::ladderFilter);
    EXPECT_EQ(effectAt(0)->getId(), "ladderFilter");
    EXPECT_EQ(controller.getTitleLabel().getText(), "Ladder Filter");
    EXPECT_FLOAT_EQ(effectAt(0)->getFaderValue(), 0.4f);
    EXPECT_EQ(effectAt(0)->getSliders()[1]->getParameter()->getValue(), 1.0f) << "other controls at defaults";
    EXPECT_EQ(row().getProcessingOrder().size(), 2u) << "both run during the fade";
    run((int)(0.21 * rate));
    flush();
    EXPECT_EQ(row().getProcessingOrder().size(), 1u);
    // Past the table's numbers the type becomes a Basic Filter.
    for (int outside : {45, 0, -3, 1000})
    {
        // Goes to another type first, so that each pass makes a real change and does not find the
        // Basic Filter of the pass before.
        controller.changeEffectType(EffectTypeTable::ladderFilter);
        controller.changeEffectType(outside);
        EXPECT_EQ(effectAt(0)->getId(), "basicFilter") << outside;
        EXPECT_EQ(controller.getTitleLabel().getText(), "Basic Filter") << outside;
        EXPECT_FLOAT_EQ(effectAt(0)->getFaderValue(), 0.4f) << outside;
    }
}
