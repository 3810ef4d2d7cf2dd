/*
 * Exercises the cable component between two pins: where it lies, what it asks of its row when
 * pulled, where it takes clicks and how it is painted. Pins sit in a content component that can
 * scroll, while the cable sits beside it in the outer space, so positions are converted between
 * the two. Mouse events are synthetic and aimed in row coordinates, and a recorder in place of the
 * row notes each request in order. Numbers for bounds and curves come from CableGeometry with the
 * pin centres as ends.
 */
#include "plugin/gui/GuiTestSupport.h"

#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using P = juce::Point<float>;

// Records what a cable asks of its row.
struct RecordingRow : ConnectorComponent::Row
{
    // Tells only a null pin from a real one; the word itself depends on which argument the pin was
    // passed as.
    static std::string name(PinComponent* pin, const char* what) { return pin != nullptr ? what : "none"; }
    void beginCableDrag(PinComponent* source, PinComponent* target, const juce::MouseEvent&) override
    {
        calls.push_back("begin " + name(source, "source") + " " + name(target, "target"));
    }
    void dragCable(const juce::MouseEvent&) override { calls.push_back("drag"); }
    void endCableDrag(const juce::MouseEvent&) override { calls.push_back("end"); }
    // Notes the request without deleting anything, so the cable under test survives a pull and can
    // be used again.
    void removeConnector(ConnectorComponent*) override { calls.push_back("remove"); }

    std::vector<std::string> calls;
};

// A row stand-in: an output pin at (84, 84) and a target pin at (284, 34), so the centres are (100, 100) and
// (300, 50), both inside a scrolled content component.
class CableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        space.setSize(600, 500);
        content.setBounds(0, 0, 600, 500);
        space.addAndMakeVisible(content);
        content.addAndMakeVisible(source);
        content.addAndMakeVisible(target);
        source.setTopLeftPosition(84, 84);
        target.setTopLeftPosition(284, 34);
        // The link is made on the target itself, so the target already has one source when the
        // cable gets its pins.
        target.addSource(&source);
        cable = std::make_unique<ConnectorComponent>(row());
        // Added to the outer space and not to the content, so scrolling doesn't move the cable
        // until it refreshes.
        space.addAndMakeVisible(*cable);
        cable->setRow(&recorder);
        cable->setSourcePin(&source);
        cable->setTargetPin(&target);
    }
    void TearDown() override
    {
        // The cable goes first, while both pins still exist, because deleting it edits the
        // target's sources.
        cable.reset();
        // Removing a source shrinks the list, so the front is fetched anew on each pass.
        while (target.getNumSources() > 0)
            target.removeSource(target.getSources().front());
        row().removePin(&target);
        // An interval of 0 switches off JUCE's repeated drag events, which would otherwise outlast
        // the test.
        juce::Desktop::getInstance().beginDragAutoRepeat(0);
    }

    ModulationManager& row() { return *processor.modulationManager; }

    // The point `distance` px along the connected cable from its source, in the row's coordinates.
    static P along(float distance)
    {
        // The ends are fixed numbers, so this holds only while both pins are where SetUp put them.
        const auto curve = CableGeometry::curve({100, 100}, {300, 50}, true);
        return curve.getPointAlongPath(distance, {}, CableGeometry::lengthTolerance);
    }

    // A mouse event on the cable at a point in the row's coordinates.
    juce::MouseEvent at(P rowPoint, bool moved)
    {
        // Row point (290, 52) on a cable at (88, 38) becomes (202, 14). `moved` tells whether the
        // mouse has gone beyond the drag threshold, whatever the distance between the points.
        const auto local = rowPoint - cable->getPosition().toFloat();
        return syntheticMouseEvent(*cable, local, leftButton(), 1, local, moved);
    }

    // Members are destroyed in reverse order, so the pins go before the components that hold them
    // and before the processor whose manager they refer to.
    ZeziAudioProcessor processor;
    juce::Component space, content;
    PinComponent source{row(), nullptr, false};
    PinComponent target{row(), false, false};
    RecordingRow recorder;
    std::unique_ptr<ConnectorComponent> cable;
};
} // namespace

TEST_F(CableFixture, FollowsItsPinsInTheRowsCoordinates)
{
    float sx, sy, tx, ty;
    cable->getEndPoints(sx, sy, tx, ty);
    EXPECT_EQ(P(sx, sy), P(100, 100));
    EXPECT_EQ(P(tx, ty), P(300, 50));
    EXPECT_EQ(cable->getBounds(), juce::Rectangle<int>(88, 38, 226, 66));
    EXPECT_TRUE(cable->isAlwaysOnTop());

    // The row scrolls: the content moves, the cable follows on refresh.
    content.setTopLeftPosition(-40, 0);
    cable->refresh();
    // Scrolling by -40 turns x 88 into 48 and leaves the size alone.
    EXPECT_EQ(cable->getBounds(), juce::Rectangle<int>(48, 38, 226, 66));
    EXPECT_EQ(cable->getSourcePoint(), P(60, 100));

    // A target dropped 200 px below the source makes the cable hang.
    target.setTopLeftPosition(84, 284);
    cable->refresh();
    // The centres are now (60, 100) and (60, 300): 200 px of height plus 16 of margin plus 150 of
    // sag makes 366.
    EXPECT_EQ(cable->getBounds(), juce::Rectangle<int>(48, 88, 26, 366));
}

TEST_F(CableFixture, LooseEndFollowsTheGivenPoint)
{
    ConnectorComponent loose(row());
    space.addAndMakeVisible(loose);
    loose.setSourcePin(&source);
    // Setting the point updates the bounds at once; no refresh() is needed.
    loose.setTargetPoint(300.0f, 50.0f);
    EXPECT_EQ(loose.getBounds(), juce::Rectangle<int>(88, 38, 226, 66));
    EXPECT_TRUE(loose.getPaths().curve.isEmpty());
    loose.setTargetPoint(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_EQ(loose.getTargetPoint(), P(300, 50)) << "a non-finite point is ignored";
    loose.setTargetPoint(100.0f, 300.0f);
    EXPECT_EQ(loose.getBounds(), juce::Rectangle<int>(88, 88, 26, 216)) << "a loose end never sags";
}

TEST_F(CableFixture, DeletingAConnectedCableTakesItsSourceOutOfTheTarget)
{
    ASSERT_EQ(target.getNumSources(), 1);
    {
        ConnectorComponent loose(row());
        // This cable has a target but no source, so it stands for no link, and leaving the block
        // deletes it without touching the target.
        loose.setTargetPin(&target);
    }
    EXPECT_EQ(target.getNumSources(), 1) << "a loose cable edits nothing";
    cable.reset();
    EXPECT_EQ(target.getNumSources(), 0);
}

TEST_F(CableFixture, PullingTheCableAsksTheRowWithTheFarEndFixed)
{
    struct Case
    {
        const char* name;
        P press;
        std::vector<std::string> calls;
    };
    // The end nearer to the press comes loose, and the pin at the other end is the one handed to
    // the row. (290, 52) is about 10 px from the target's centre at (300, 50), so the source stays
    // fixed.
    const Case cases[] = {
        {"near the target: the target end comes loose",
         {290, 52},
         {"remove", "begin source none", "drag", "drag", "end"}},
        {"near the source: the source end comes loose",
         {110, 99},
         {"remove", "begin none target", "drag", "drag", "end"}},
    };
    for (const auto& c : cases)
    {
        recorder.calls.clear();
        cable->mouseDown(at(c.press, false));
        cable->mouseDrag(at(c.press, false));
        EXPECT_TRUE(recorder.calls.empty()) << c.name << ": within the drag threshold";
        // The first drag past the threshold does two things in this order: it gives up the old
        // connector, then starts a new drag. Only the later drags and the release are passed on as
        // such.
        cable->mouseDrag(at(c.press + P(0, 8), true));
        EXPECT_TRUE(cable->isDragging());
        cable->mouseDrag(at(c.press + P(0, 20), true));
        cable->mouseDrag(at(c.press + P(0, 30), true));
        cable->mouseUp(at(c.press + P(0, 30), true));
        EXPECT_EQ(recorder.calls, c.calls) << c.name;
    }
}

TEST_F(CableFixture, APlainClickAsksTheRowNothing)
{
    cable->mouseDown(at({290, 52}, false));
    cable->mouseUp(at({290, 52}, false));
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_FALSE(cable->isDragging());
}

TEST_F(CableFixture, WithoutItsOwnRowTheCableDrivesTheModulationRow)
{
    cable->setRow(nullptr);
    cable->mouseDown(at({290, 52}, false));
    cable->mouseDrag(at({290, 70}, true));
    cable->mouseDrag(at({290, 80}, true));
    cable->mouseUp(at({290, 80}, true));
    // The flag is still set after mouseUp, and reading it here also requires that the manager
    // hasn't deleted the cable.
    EXPECT_TRUE(cable->isDragging());
}

TEST_F(CableFixture, HitTestLeavesThePinsTheirClicks)
{
    const auto origin = cable->getPosition();
    EXPECT_FALSE(cable->hitTest(300 - origin.x, 50 - origin.y)) << "on the target pin";
    EXPECT_FALSE(cable->hitTest(100 - origin.x, 100 - origin.y)) << "on the source pin";
    // hitTest() takes the cable's own coordinates, so the cable's position is subtracted from the
    // row point.
    const auto middle = CableGeometry::curve({100, 100}, {300, 50}, true)
                            .getPointAlongPath(100.0f, {}, CableGeometry::lengthTolerance)
                            .roundToInt() -
                        origin;
    EXPECT_TRUE(cable->hitTest(middle.x, middle.y)) << "along the middle of a connected cable";
    // The curve is nearly level here, so moving down is almost the same as moving straight off it:
    // 4 px is within reach and 12 px is beyond it.
    EXPECT_TRUE(cable->hitTest(middle.x, middle.y + 4)) << "a few pixels beside it";
    EXPECT_FALSE(cable->hitTest(middle.x, middle.y + 12)) << "well off it";
    const auto p = along(12.0f).roundToInt() - origin;
    EXPECT_TRUE(cable->hitTest(p.x, p.y)) << "12 px along from the source";
}

namespace
{
class CablePaint : public CableFixture, public ::testing::WithParamInterface<probes::Skin>
{
};
} // namespace

TEST_P(CablePaint, FaintLineWithBrightEndsThatLightUpUnderTheMouse)
{
    const auto scheme = probes::makeScheme(GetParam());
    const juce::Colour frameColour{0xffe32f34};
    cable->setColour(frameColour);
    const auto o = cable->getPosition();
    // A stretch of the source end, and the middle of the curve, in the cable's coordinates.
    const auto endArea = juce::Rectangle<int>(8, 8).withCentre(along(8.0f).roundToInt() - o);
    // (200, 75) lies on the curve: halfway along a cubic, y is (100 + 3 * 90 + 3 * 60 + 50) / 8 =
    // 75, and x is 200 in the same way.
    const juce::Rectangle<int> middleArea{200 - o.x - 6, 75 - o.y - 6, 12, 12};

    const auto plain = probes::render(*cable);
    EXPECT_GT(probes::count(plain, endArea, frameColour, 40), 3);
    const auto middle = probes::average(plain, middleArea);
    EXPECT_GT(middle.getAlpha(), 0);
    EXPECT_EQ(probes::count(plain, middleArea, frameColour, 40), 0) << "the middle is drawn at half alpha";

    cable->mouseEnter(at({200, 75}, false));
    const auto hovered = probes::render(*cable);
    // Hovering changes both parts by one step: the bright ends turn white, and the faint middle
    // takes the full frame colour it lacked before.
    EXPECT_GT(probes::count(hovered, endArea, juce::Colours::white, 40), 3);
    EXPECT_GT(probes::count(hovered, middleArea, frameColour, 40), 0);

    // While the cable is pulled it does not light up.
    cable->mouseDown(at(along(12.0f), false));
    cable->mouseDrag(at(along(12.0f) + P(0, 20), true));
    const auto pulled = probes::render(*cable);
    // mouseExit() hasn't come yet, so the pull alone must suppress the highlight.
    EXPECT_EQ(probes::count(pulled, endArea, juce::Colours::white, 40), 0);
    cable->mouseExit(at({200, 75}, false));

    // The drag cable takes the scheme's text colour over the panel.
    ConnectorComponent loose(row());
    space.addAndMakeVisible(loose);
    loose.setColour(scheme.textColour());
    // Shares the source pin but never gets a target pin, so its end leaves the fixture's link in
    // place.
    loose.setSourcePin(&source);
    loose.setTargetPoint(300.0f, 50.0f);
    const auto image = probes::render(loose, scheme.panelBackground);
    const auto lo = loose.getPosition();
    EXPECT_GT(probes::count(image, {200 - lo.x - 8, 75 - lo.y - 8, 16, 16}, scheme.textColour(), 60), 3);

    juce::Image sheet(juce::Image::ARGB, 2 * plain.getWidth() + 10, plain.getHeight(), true);
    {
        // The block ends the Graphics object before the sheet is written out.
        juce::Graphics g(sheet);
        g.fillAll(scheme.panelBackground);
        g.drawImageAt(plain, 0, 0);
        g.drawImageAt(hovered, plain.getWidth() + 10, 0);
    }
    writeGalleryImage(juce::String("cables_") + probes::skinName(GetParam()), sheet);
    writeGalleryImage(juce::String("cables_loose_") + probes::skinName(GetParam()), image);
}

// Each skin's name becomes the suffix of its test, so a failure shows which skin it was.
INSTANTIATE_TEST_SUITE_P(Skins, CablePaint, ::testing::Values(probes::Skin::dark, probes::Skin::light),
                         [](const auto& info) { return std::string(probes::skinName(info.param)); });
