#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "modulation/EffectMonoPolyButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "processor/parameters/QMParameter.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"
#include "support/MouseEvents.h"

#include <functional>
#include <tuple>
#include <vector>

using namespace modcontrols_test;

namespace
{
constexpr int sineType = 10;
constexpr int macroType = 21;
constexpr int masterAdsrType = 22;
constexpr int midiInType = 23;

class ModulationComponentViewTest : public ControlsFixture
{
protected:
    // A frame as the row leaves it: outputs rebuilt and laid out, at a place in the row.
    std::unique_ptr<ModulationComponent> makeFrame(int type, bool minimised = false)
    {
        auto frame = std::make_unique<ModulationComponent>(row(), type);
        frame->setTopLeftPosition(framePosition);
        frame->setMinimised(minimised);
        frame->rebuildOutputs();
        frame->layoutOutputs();
        return frame;
    }

    // A mouse event as JUCE hands it to the frame's listener: it comes from the title's cover button and
    // both positions are relative to where that button is now.
    static juce::MouseEvent titleEvent(ModulationComponent& frame, juce::Point<float> screenPos,
                                       juce::Point<float> screenDown, juce::ModifierKeys mods, int clicks = 1)
    {
        auto& cover = frame.getController()->getCoverButton();
        const auto origin = cover.getScreenPosition().toFloat();
        return syntheticMouseEvent(cover, screenPos - origin, mods, clicks, screenDown - origin);
    }

    // The middle of the title label, in screen coordinates.
    static juce::Point<float> titleCentre(ModulationComponent& frame)
    {
        auto& title = frame.getController()->getTitleLabel();
        return title.getScreenBounds().getCentre().toFloat();
    }

    static juce::ModifierKeys left(int extra = 0)
    {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | extra);
    }

    const juce::Point<int> framePosition{40, 7};
};

int countChildrenOf(const juce::Component& parent, const std::function<bool(juce::Component*)>& is)
{
    int n = 0;
    for (auto* child : parent.getChildren())
        n += is(child) ? 1 : 0;
    return n;
}

// Each output in order carries the next source, one per source.
void expectOneOutputPerSource(const ModulationComponent& frame, int sources)
{
    ASSERT_EQ(frame.getNumOutputComponents(), sources);
    for (int i = 0; i < sources; ++i)
        EXPECT_EQ(frame.getOutput(i)->getMacroIndex(), i) << "output " << i;
}

std::vector<juce::String> labelTexts(ModulationComponent& frame)
{
    std::vector<juce::String> texts;
    for (int i = 0; i < frame.getNumOutputComponents(); ++i)
        texts.push_back(frame.getOutput(i)->getLabel().getText());
    return texts;
}
} // namespace

// --- the component tree --------------------------------------------------------------------------------

TEST_F(ModulationComponentViewTest, TreeOfSineAndMidiInputFramesExpandedAndCollapsed)
{
    struct Case
    {
        int type;
        bool minimised;
        int outputs;
        const char* title;
    };
    const Case cases[] = {
        {sineType, false, 1, "Sine LFO"},
        {sineType, true, 1, "Sine LFO"},
        {midiInType, false, 9, "MIDI Input"},
        {midiInType, true, 9, "MIDI Input"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.type) + (c.minimised ? " collapsed" : " expanded"));
        auto frame = makeFrame(c.type, c.minimised);
        auto* controller = frame->getController();
        auto* modulator = frame->getModulator();

        // The frame keeps its place and height; the controller spans it; the panel sits at the left.
        EXPECT_EQ(frame->getPosition(), framePosition);
        EXPECT_EQ(frame->getHeight(), ModulationComponent::startHeight);
        EXPECT_EQ(controller->getParentComponent(), frame.get());
        EXPECT_TRUE(controller->isVisible());
        EXPECT_EQ(controller->getBounds(), frame->getLocalBounds());
        EXPECT_EQ(modulator->getParentComponent(), controller);
        EXPECT_EQ(modulator->getPosition(), juce::Point<int>(0, 0));
        EXPECT_EQ(modulator->getHeight(), frame->getHeight());
        const int panelWidth = modulator->getWidth();
        if (c.minimised)
            EXPECT_LT(panelWidth, Modulator::minimumExpandedWidth);
        else
            EXPECT_GE(panelWidth, Modulator::minimumExpandedWidth);

        // The outputs: one row at y = 30 from the panel's right edge + 3, back to back, each collapsed
        // with the frame; the frame ends 3 px after the last.
        ASSERT_EQ(frame->getNumOutputComponents(), c.outputs);
        int x = panelWidth + ModulationComponent::outputGap;
        for (int i = 0; i < c.outputs; ++i)
        {
            auto* output = frame->getOutput(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(output->getParentComponent(), frame.get());
            EXPECT_TRUE(output->isVisible());
            EXPECT_FALSE(output->hidden);
            EXPECT_EQ(output->isCollapsed(), c.minimised);
            EXPECT_EQ(output->getPosition(), juce::Point<int>(x, ModulationComponent::outputY));
            EXPECT_EQ(output->getWidth(), ModulationOutput::columnWidth);
            EXPECT_EQ(output->getBottom(), frame->getHeight() - ModulationComponent::footerHeight);
            x = output->getRight();
        }
        EXPECT_EQ(frame->getWidth(), x + ModulationComponent::outputGap);
        EXPECT_EQ(countChildrenOf(*frame, [](auto* ch) { return dynamic_cast<ModulationOutput*>(ch); }),
                  c.outputs);

        // Labels: a single-value modulator leaves its one label empty; MIDI Input names each source.
        if (c.type == midiInType)
        {
            expectOneOutputPerSource(*frame, c.outputs);
            for (int i = 0; i < c.outputs; ++i)
                EXPECT_EQ(frame->getOutput(i)->getLabel().getText(), modulator->getOutputName(i));
        }
        else
            EXPECT_EQ(labelTexts(*frame), std::vector<juce::String>{""});

        // Title-bar items move into the frame, right-aligned before the reserve of an expanded frame.
        int edge = frame->getWidth() - ModulationComponent::titleItemGap -
                   (c.minimised ? 0 : ModulationComponent::expandedTitleReserve);
        for (auto* item : modulator->titleBarItems)
        {
            EXPECT_EQ(item->getParentComponent(), frame.get());
            EXPECT_EQ(item->getRight(), edge);
            EXPECT_EQ(item->getY(), ModulationComponent::titleItemY);
            if (item->isVisible())
                edge -= item->getWidth() + ModulationComponent::titleItemGap;
        }
        ASSERT_NE(modulator->getMonoPolyButton(), nullptr);
        EXPECT_TRUE(modulator->titleBarItems.contains(modulator->getMonoPolyButton()));

        // The title: the type's name, ending where the items begin, the cover button over it.
        auto& title = controller->getTitleLabel();
        EXPECT_EQ(title.getText(), c.title);
        EXPECT_TRUE(title.isVisible());
        EXPECT_EQ(title.getRight(), edge);
        EXPECT_GT(title.getWidth(), 0);
        EXPECT_TRUE(controller->getCoverButton().getBounds().contains(title.getBounds()));
        EXPECT_TRUE(controller->getMuteButton().isVisible());
        EXPECT_EQ(controller->getMenuButton().isVisible(), !c.minimised);
        // MIDI Input belongs to the row: no arrows through the types.
        const bool arrows = c.type == sineType && !c.minimised;
        EXPECT_EQ(controller->getPreviousButton().isVisible(), arrows);
        EXPECT_EQ(controller->getNextButton().isVisible(), arrows);
    }
}

TEST_F(ModulationComponentViewTest, CollapsingNarrowsTheFrameAndExpandingGivesTheWidthBack)
{
    for (int type : {sineType, midiInType})
    {
        SCOPED_TRACE(type);
        auto frame = makeFrame(type);
        const int expandedWidth = frame->getWidth();
        const auto expandedOutput = frame->getOutput(0)->getPosition();
        frame->setMinimised(true);
        frame->layoutOutputs();
        EXPECT_LT(frame->getWidth(), expandedWidth);
        EXPECT_LT(frame->getOutput(0)->getX(), expandedOutput.x);
        frame->setMinimised(false);
        frame->layoutOutputs();
        EXPECT_EQ(frame->getWidth(), expandedWidth);
        EXPECT_EQ(frame->getOutput(0)->getPosition(), expandedOutput);
        EXPECT_EQ(frame->getPosition(), framePosition);
    }
}

// --- drawing -------------------------------------------------------------------------------------------

TEST_F(ModulationComponentViewTest, WholeFrameSnapshotInBothSkins)
{
    for (auto skin : {probes::Skin::dark, probes::Skin::light})
        for (bool minimised : {false, true})
        {
            const juce::String name =
                juce::String(minimised ? "frame_collapsed_" : "frame_full_") + probes::skinName(skin);
            SCOPED_TRACE(name);
            processor->colourScheme.setDarkMode(skin == probes::Skin::dark);
            row().setColourScheme(&processor->colourScheme);
            auto frame = makeFrame(sineType, minimised);
            frame->setColour(juce::Colours::orange);
            frame->applyColours();
            auto image = probes::render(*frame);
            writeGalleryImage(name, image);

            const auto& scheme = processor->colourScheme;
            const int w = frame->getWidth(), h = frame->getHeight();
            const int panelWidth = frame->getModulator()->getWidth();
            const int body = h - ModulationComponent::footerHeight;
            auto* output = frame->getOutput(0);

            // The body is the background; the rounded corner leaves the very corner clear.
            EXPECT_GT(probes::share(image, {panelWidth + 2, 40, 2, body - 50}, scheme.backgroundColour()),
                      0.9f);
            EXPECT_LT(probes::average(image, {0, 0, 1, 1}).getAlpha(), 128);
            // The divider under the title bar and the line between the panel and the outputs.
            EXPECT_GT(probes::count(image, {0, ModulationComponent::dividerY, w, 1}, scheme.lineColour()),
                      w / 2);
            EXPECT_GT(probes::count(image, {panelWidth, ModulationComponent::dividerY + 2, 1, 60},
                                    scheme.lineColour()),
                      50);
            // The footer strip right of the panel stays clear, even under the output.
            EXPECT_TRUE(probes::isEmpty(image, {panelWidth + 1, body + 2, w - panelWidth - 1, 14}));
            // The output draws something of its own: its column is not plain background.
            const auto column = output->getBounds().withTrimmedTop(4).withTrimmedBottom(4);
            EXPECT_LT(probes::share(image, column, scheme.backgroundColour(), 4), 0.95f);
            // The title writes its text in the scheme's text colour.
            const auto title = frame->getController()->getTitleLabel().getBounds();
            EXPECT_GT(probes::count(image, title, scheme.textColour(), 60), 5);
        }
    processor->colourScheme.setDarkMode(true);
}

TEST_F(ModulationComponentViewTest, SkinsDifferInTheBody)
{
    std::vector<juce::Colour> bodies;
    for (auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        processor->colourScheme.setDarkMode(skin == probes::Skin::dark);
        row().setColourScheme(&processor->colourScheme);
        auto frame = makeFrame(sineType);
        frame->applyColours();
        auto image = probes::render(*frame);
        const int panelWidth = frame->getModulator()->getWidth();
        bodies.push_back(probes::average(image, {panelWidth + 2, 40, 2, 80}));
    }
    processor->colourScheme.setDarkMode(true);
    EXPECT_GT(bodies[1].getBrightness(), bodies[0].getBrightness());
}

// --- mouse ---------------------------------------------------------------------------------------------

TEST_F(ModulationComponentViewTest, DoubleClickOnTheTitleCollapsesAndExpands)
{
    auto frame = makeFrame(sineType);
    auto* controller = frame->getController();
    const int expandedWidth = frame->getWidth();

    controller->startTimer(10000);
    const auto at = titleCentre(*frame);
    frame->mouseDoubleClick(titleEvent(*frame, at, at, left(), 2));
    EXPECT_TRUE(frame->isMinimised());
    EXPECT_FALSE(controller->isTimerRunning());
    frame->layoutOutputs();
    EXPECT_LT(frame->getWidth(), expandedWidth);
    EXPECT_TRUE(frame->getOutput(0)->isCollapsed());

    // The title has moved with the collapse; a double click on it again expands the frame.
    const auto again = titleCentre(*frame);
    frame->mouseDoubleClick(titleEvent(*frame, again, again, left(), 2));
    EXPECT_FALSE(frame->isMinimised());
    frame->layoutOutputs();
    EXPECT_EQ(frame->getWidth(), expandedWidth);
    EXPECT_FALSE(frame->getOutput(0)->isCollapsed());
}

TEST_F(ModulationComponentViewTest, ExpandingAFrameSwitchesTheStripsCollapseToggleOff)
{
    auto& collapse = row().getSideStrip().getCollapseButton();
    collapse.setToggleState(true, juce::sendNotificationSync);
    ASSERT_TRUE(row().areCablesHidden());
    auto frame = makeFrame(sineType);

    // Collapsing leaves the toggle alone; expanding switches it off, and the cables it hid show again.
    const auto at = titleCentre(*frame);
    frame->mouseDoubleClick(titleEvent(*frame, at, at, left(), 2));
    ASSERT_TRUE(frame->isMinimised());
    EXPECT_TRUE(collapse.getToggleState());
    EXPECT_TRUE(row().areCablesHidden());
    const auto again = titleCentre(*frame);
    frame->mouseDoubleClick(titleEvent(*frame, again, again, left(), 2));
    ASSERT_FALSE(frame->isMinimised());
    EXPECT_FALSE(collapse.getToggleState());
    EXPECT_FALSE(row().areCablesHidden()) << "the toggle and the row agree";
}

TEST_F(ModulationComponentViewTest, DoubleClickOutsideTheTitleChangesNothing)
{
    auto frame = makeFrame(sineType);
    auto* controller = frame->getController();
    controller->startTimer(10000);
    const auto title = controller->getTitleLabel().getScreenBounds().toFloat();
    const juce::Point<float> outside[] = {{title.getCentreX(), title.getBottom() + 20.0f},
                                          {title.getRight() + 2.0f, title.getCentreY()},
                                          {title.getX() - 2.0f, title.getCentreY()}};
    for (auto at : outside)
        frame->mouseDoubleClick(titleEvent(*frame, at, at, left(), 2));
    EXPECT_FALSE(frame->isMinimised());
    EXPECT_TRUE(controller->isTimerRunning());
    controller->stopTimer();
}

TEST_F(ModulationComponentViewTest, RightClickMenuOfTheFrame)
{
    // What a right click on the title shows, built as the press builds it: ids, texts and which are on.
    auto itemsOf = [](const juce::PopupMenu& menu)
    {
        std::vector<std::tuple<int, juce::String, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.emplace_back(it.getItem().itemID, it.getItem().text, it.getItem().isEnabled);
        return items;
    };
    auto sine = makeFrame(sineType);
    const std::vector<std::tuple<int, juce::String, bool>> full{
        {1, "Duplicate Modulator", true}, {2, "Remove Modulator", true},    {5, "Lock Modulator", true},
        {6, "Unlock Modulator", true},    {4, "Randomize Modulator", true}, {3, "Reset Modulator", true}};
    EXPECT_EQ(itemsOf(sine->buildMenu()), full);
    for (int type : {macroType, masterAdsrType, midiInType})
    {
        SCOPED_TRACE(type);
        const std::vector<std::tuple<int, juce::String, bool>> rowOwned{{4, "Randomize Modulator", true},
                                                                        {3, "Reset Modulator", true}};
        EXPECT_EQ(itemsOf(makeFrame(type)->buildMenu()), rowOwned);
    }

    // Reset through the menu's result puts the panel's "AMP" back to its default.
    auto* amp = sine->getModulator()->amplitudeSlider->getParameter();
    const float defaultValue = amp->getValue();
    amp->setValue(0.125f);
    sine->handleMenuResult(ModulationComponent::resetId);
    EXPECT_FLOAT_EQ(amp->getValue(), defaultValue);

    // Presses the frame ignores open nothing: outside the title, or with Alt and Ctrl held.
    auto* modal = juce::ModalComponentManager::getInstance();
    const int before = modal->getNumModalComponents();
    const auto title = sine->getController()->getTitleLabel().getScreenBounds().toFloat();
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    const auto below = juce::Point<float>(title.getCentreX(), title.getBottom() + 20.0f);
    sine->mouseDown(titleEvent(*sine, below, below, right));
    const auto centre = title.getCentre();
    sine->mouseDown(
        titleEvent(*sine, centre, centre,
                   right.withFlags(juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier)));
    EXPECT_EQ(modal->getNumModalComponents(), before);
    EXPECT_FALSE(sine->isDragging());
}

TEST_F(ModulationComponentViewTest, DragMovesTheFrameAlongTheRowWithTheMouse)
{
    auto frame = makeFrame(sineType);
    auto* controller = frame->getController();
    const auto down = titleCentre(*frame);
    frame->mouseDown(titleEvent(*frame, down, down, left()));
    ASSERT_TRUE(frame->isDragging());

    // Each event is relative to where the frame is by then, as JUCE delivers it.
    struct Step
    {
        juce::Point<float> offset;
        int expectedDx;
    };
    const Step steps[] = {{{10.0f, 0.0f}, 10},    {{20.0f, 5.0f}, 20}, {{30.6f, -9.0f}, 31},
                          {{-12.4f, 30.0f}, -12}, {{-7.7f, 0.0f}, -8}, {{4.0f, 0.0f}, 4}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.offset.toString());
        frame->mouseDrag(titleEvent(*frame, down + s.offset, down, left()));
        EXPECT_TRUE(controller->dragging);
        EXPECT_EQ(frame->getPosition(), framePosition + juce::Point<int>(s.expectedDx, 0));
    }
    frame->mouseUp(titleEvent(*frame, down + steps[5].offset, down, juce::ModifierKeys()));
    EXPECT_FALSE(frame->isDragging());
    EXPECT_FALSE(controller->dragging);
    EXPECT_EQ(frame->getPosition(), framePosition + juce::Point<int>(4, 0));

    // After the release, a drag event moves nothing.
    frame->mouseDrag(titleEvent(*frame, down + juce::Point<float>(50.0f, 0.0f), down, left()));
    EXPECT_EQ(frame->getPosition(), framePosition + juce::Point<int>(4, 0));
}

TEST_F(ModulationComponentViewTest, FramesThatMayNotMoveIgnoreADrag)
{
    // The row's own frames never move; a Sine LFO frame does not when the press may not start a drag.
    struct Case
    {
        const char* what;
        int type;
        int extraMods;
        float belowTitle;
    };
    const int altCtrl = juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    const Case cases[] = {{"macro", macroType, 0, 0.0f},
                          {"midi input", midiInType, 0, 0.0f},
                          {"master adsr", masterAdsrType, 0, 0.0f},
                          {"alt+ctrl", sineType, altCtrl, 0.0f},
                          {"outside the title", sineType, 0, 60.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto frame = makeFrame(c.type);
        const auto down = titleCentre(*frame) + juce::Point<float>(0.0f, c.belowTitle);
        const auto to = down + juce::Point<float>(25.0f, 3.0f);
        frame->mouseDown(titleEvent(*frame, down, down, left(c.extraMods)));
        EXPECT_FALSE(frame->isDragging());
        frame->mouseDrag(titleEvent(*frame, to, down, left(c.extraMods)));
        EXPECT_FALSE(frame->getController()->dragging);
        EXPECT_EQ(frame->getPosition(), framePosition);
        frame->mouseUp(titleEvent(*frame, to, down, {}));
        EXPECT_EQ(frame->getPosition(), framePosition);
    }
}

// --- restoring -----------------------------------------------------------------------------------------

TEST_F(ModulationComponentViewTest, RestoreWhileRestoringCachesTheNewTypeNotTheOld)
{
    // A Sine LFO frame restored as a MIDI Input frame: the type switch caches the frame under the old
    // type's output count, or, while the row restores, under the new one's.
    struct Case
    {
        bool restoring;
        int cachedSlot;
        const char* cachedType;
        int blankSlot;
    };
    for (const auto& c : {Case{false, 0, "sine", 9}, Case{true, 9, "midiin", 0}})
    {
        SCOPED_TRACE(c.restoring ? "restoring" : "not restoring");
        auto frame = makeFrame(sineType);
        juce::XmlElement element("mod_0");
        element.setAttribute("type", "midiin");
        element.setAttribute("minimized", 1);
        frame->restoring = c.restoring;
        frame->restoreFromXml(element);
        frame->restoring = false;

        EXPECT_EQ(frame->getModulator()->getId(), "midiin");
        EXPECT_TRUE(frame->isMinimised());
        expectOneOutputPerSource(*frame, 9);
        const auto& cached = frame->getCachedState(c.cachedSlot);
        ASSERT_EQ(cached.getTagName(), "modulation");
        const auto* mods = cached.getChildByName("mods");
        ASSERT_NE(mods, nullptr);
        ASSERT_NE(mods->getFirstChildElement(), nullptr);
        EXPECT_EQ(mods->getFirstChildElement()->getStringAttribute("type"), c.cachedType);
        EXPECT_NE(cached.getChildByName("connections"), nullptr);
        EXPECT_EQ(frame->getCachedState(c.blankSlot).getTagName(), "blank");
    }
}

TEST_F(ModulationComponentViewTest, RestoringKeepsTheSavedSparesOfAGroup)
{
    // Saved outputs of a MIDI Input frame: source 2 three times, none of them connected yet (their cables
    // come after the frames). While restoring, the rebuild must not thin the group out.
    juce::XmlElement element("mod_0");
    element.setAttribute("type", "midiin");
    auto* outs = element.createNewChildElement("outputs");
    for (int source : {0, 1, 2, 2, 2, 3, 4, 5, 6, 7, 8})
        outs->createNewChildElement("out")->setAttribute("macroIndex", source);

    for (bool restoring : {true, false})
    {
        SCOPED_TRACE(restoring ? "restoring" : "not restoring");
        auto frame = std::make_unique<ModulationComponent>(row(), sineType);
        frame->restoring = restoring;
        frame->restoreFromXml(element);
        EXPECT_EQ(frame->countOutputsWithIndex(2), restoring ? 3 : 1);
        // Once the restore is over, the row's rebuild thins it.
        frame->restoring = false;
        frame->rebuildOutputs();
        expectOneOutputPerSource(*frame, 9);
    }
}
