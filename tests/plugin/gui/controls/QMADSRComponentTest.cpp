/*
 * Exercises the ADSR editor from outside: parameter values go in, handle positions and rendered
 * pixels come out, and synthetic mouse events carry edits back to the parameters. The fixture owns
 * one parameter per link and an editor holding raw pointers to them. Tests change values through
 * setTimes or directly, then call render or refreshValues before they read the geometry, since
 * that is where the editor takes up new values. One test builds further editors under other sample
 * rates; it changes the process-wide default domain and puts it back at the end.
 */
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "gam/DomainScope.h"
#include "gui/controls/QMADSRComponent.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/QMValueMaps.h"
#include "support/ImageRegions.h"
#include "support/MouseEvents.h"

#include <cmath>
#include <optional>

using namespace modcontrols_test;

namespace
{
// The expected positions assume a 3-pixel inset on each side, so the drawable area is 154 by 64
// pixels. The fixed probe rectangles further down also depend on this size.
constexpr int editorWidth = 160;
constexpr int editorHeight = 70;

// The editor over seven parameters of its own, with the envelope's maps.
class QMADSRComponentTest : public ControlsFixture
{
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        // The three arrays run in link order: the tests index the same parameters with the attack,
        // decay, sustain and release enumerators, so an entry moved here must move in all three
        // arrays and agree with that enum.
        const QMParameter::MapFunction from[] = {mapEnvelopeTime,  mapCurve,       mapEnvelopeTime,
                                                 mapCurveInverted, mapPassThrough, mapEnvelopeTime,
                                                 mapCurveInverted};
        const QMParameter::MapFunction to[] = {unmapCube20,        unmapCurve,     unmapCube20,
                                               unmapCurveInverted, mapPassThrough, unmapCube20,
                                               unmapCurveInverted};
        // These are normalised values. The entry 0.65 is the sustain level that the first test
        // uses to work out the height of the decay point.
        const float defaults[] = {0.334716469f, 0.2f, 0.334716469f, 0.8f, 0.65f, 0.5f, 0.8f};
        std::array<QMParameter*, QMADSRComponent::numLinks> links{};
        for (int i = 0; i < QMADSRComponent::numLinks; ++i)
        {
            parameters[(size_t)i] =
                std::make_unique<QMParameter>("P" + juce::String(i), defaults[i], from[i], to[i], "", "xml");
            links[(size_t)i] = parameters[(size_t)i].get();
        }
        editor = std::make_unique<QMADSRComponent>(row());
        editor->setParameters(links);
        editor->setSize(editorWidth, editorHeight);
    }

    // Takes the stage times in seconds, not normalised values: three stages of 0.1 give a total
    // time of 0.3. The editor shows them only after its next refresh.
    void setTimes(float a, float d, float r)
    {
        parameters[QMADSRComponent::attack]->setScaledValue(a, true);
        parameters[QMADSRComponent::decay]->setScaledValue(d, true);
        parameters[QMADSRComponent::release]->setScaledValue(r, true);
    }

    // Refreshes first, so the snapshot and the handle positions read afterwards both reflect the
    // current parameter values.
    juce::Image render()
    {
        editor->refreshValues();
        return editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    }

    void press(juce::Point<float> p) { editor->mouseDown(syntheticMouseEvent(*editor, p)); }
    // The from point is passed as the place where the button went down, so the editor can measure
    // the drag from it. It does not press by itself; call press first if a handle is to be
    // grabbed.
    void dragTo(juce::Point<float> from, juce::Point<float> to)
    {
        editor->mouseDrag(syntheticMouseEvent(*editor, to, {}, 1, from));
    }

    float value(int link) const { return parameters[(size_t)link]->getValue(); }

    // Declared before the editor, so destroyed after it: the editor's raw links stay valid for its
    // whole life.
    std::array<std::unique_ptr<QMParameter>, QMADSRComponent::numLinks> parameters;
    std::unique_ptr<QMADSRComponent> editor;
};

// x of a curve tick in a 160 px editor.
float tickX(float tick)
{
    // Ticks run from 0 to 100 across the inset width. Tick 33 lies at 154 * 0.33 + 3 = 53.82 and
    // tick 99 at 155.46, just short of the right inset.
    return (editorWidth - 6.0f) * tick / 100.0f + 3.0f;
}
} // namespace

TEST_F(QMADSRComponentTest, EqualStagesPutThePointsAtTicks33And66)
{
    setTimes(0.1f, 0.1f, 0.1f);
    render();
    EXPECT_NEAR(editor->getTotalTime(), 0.3f, 1e-4);
    EXPECT_FLOAT_EQ(editor->getHandlePosition(QMADSRComponent::attackPoint).x, tickX(33));
    EXPECT_FLOAT_EQ(editor->getHandlePosition(QMADSRComponent::attackPoint).y, 3.0f);
    const auto decay = editor->getHandlePosition(QMADSRComponent::decayPoint);
    EXPECT_FLOAT_EQ(decay.x, tickX(66));
    // Level 1 is at the top, so y grows as sustain falls: 0.35 * 64 + 3 = 25.4.
    EXPECT_NEAR(decay.y, (1.0f - 0.65f) * (editorHeight - 6) + 3, 1e-4);
    EXPECT_FLOAT_EQ(editor->getHandlePosition(QMADSRComponent::releasePoint).x, tickX(99));
    // The curve handles sit between the points.
    const float attackCurveX = editor->getHandlePosition(QMADSRComponent::attackCurveHandle).x;
    // The expected tick is 16.67, about halfway to the attack point, which gives x = 28.67. Half a
    // pixel of tolerance is allowed here, unlike the exact checks on the points.
    EXPECT_NEAR(attackCurveX, tickX(33.0f * 0.5f + 1.0f / 6.0f), 0.5f);
}

TEST_F(QMADSRComponentTest, TheCurveMeetsItsPointsWhateverTheRatesOfItsDomainAndTheDefault)
{
    // A host prepares the instance's domain before the editor opens; the process default may stand at
    // another rate (or at none yet).
    struct Case
    {
        const char* name;
        double ownRate; // 0: built on the process default
        double masterRate;
    };
    const Case cases[] = {
        {"own domain at 48 kHz, default unset", 48000.0, 1.0},
        {"own domain at 96 kHz, default at 44.1 kHz", 96000.0, 44100.0},
        {"own domain at 352.8 kHz, default at 48 kHz", 352800.0, 48000.0},
        {"on the default at 44.1 kHz", 0.0, 44100.0},
    };
    auto& master = gam::Domain::master();
    // The default domain is shared by the whole process, so its old value is kept and restored
    // after the loop. The loop uses only non-fatal EXPECT checks, so a failed case still reaches
    // the restore.
    const double masterBefore = master.spu();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        master.spu(c.masterRate);
        // Lives outside the scope block and before the editor, so it outlasts the editor built on
        // it. When ownRate is 0 it is created but never made current.
        gam::Domain own(c.ownRate > 0.0 ? c.ownRate : 1.0);
        std::unique_ptr<QMADSRComponent> drawn;
        {
            // The scope covers construction alone. Parameters, size, refresh and painting follow
            // after it has ended, so the curve has to come out right even though another domain is
            // current by then.
            std::optional<gam::DomainScope> scope;
            if (c.ownRate > 0.0)
                scope.emplace(own);
            drawn = std::make_unique<QMADSRComponent>(row());
        }
        std::array<QMParameter*, QMADSRComponent::numLinks> links{};
        for (int i = 0; i < QMADSRComponent::numLinks; ++i)
            links[(size_t)i] = parameters[(size_t)i].get();
        drawn->setParameters(links);
        drawn->setSize(editorWidth, editorHeight);
        setTimes(0.1f, 0.1f, 0.1f);
        drawn->refreshValues();
        const auto image = drawn->createComponentSnapshot(drawn->getLocalBounds(), true, 1.0f);

        // The white curve runs up to the attack point at the top and through the decay point, a few pixels
        // before each (the handles cover the points themselves).
        const auto white = juce::Colour(QMADSRComponent::defaultCurve);
        for (auto handle : {QMADSRComponent::attackPoint, QMADSRComponent::decayPoint})
        {
            const auto p = drawn->getHandlePosition(handle).roundToInt();
            // Covers columns p.x - 9 to p.x - 5 and rows p.y - 4 to p.y + 4, which stops short of
            // the handle's dot. A curve that reached its level too early or too late would miss
            // this window.
            const juce::Rectangle<int> before(p.x - 9, p.y - 4, 5, 9);
            EXPECT_GT(probes::count(image, before, white, 60), 2) << "handle " << handle;
        }
    }
    master.spu(masterBefore);
}

TEST_F(QMADSRComponentTest, GridLinesMarkEighthsOfASecond)
{
    struct GridCase
    {
        float stage;
        int lines;
    };
    // Three stages of 1/30 s last 0.1 s, less than one eighth, so no line is due. Three of 1/3 s
    // last one second, with lines at 1/8 to 7/8 and the last eighth on the end itself.
    for (const auto& c : {GridCase{1.0f / 30.0f, 0}, GridCase{1.0f / 3.0f, 7}})
    {
        SCOPED_TRACE(c.lines);
        setTimes(c.stage, c.stage, c.stage);
        const auto image = render();
        const float attackX = editor->getHandlePosition(QMADSRComponent::attackPoint).x;
        int lines = 0;
        bool inLine = false;
        // Along the top edge, away from the corners and the attack point's dot.
        for (int x = 6; x < editorWidth - 6; ++x)
        {
            const bool bright = image.getPixelAt(x, 1).getBrightness() >
                                juce::Colour(QMADSRComponent::defaultBackground).getBrightness() + 0.04f;
            // The dot is bright too and would count as a line, so a bright run that starts within
            // 5.5 pixels of it is ignored.
            const bool nearDot = std::abs((float)x - attackX) < 5.5f;
            if (bright && !inLine && !nearDot)
                ++lines;
            // Remembering the previous column makes a line that is several pixels wide count once.
            inLine = bright;
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(QMADSRComponentTest, DrawsBackgroundCurveAndHandles)
{
    const auto image = render();
    // Under the release segment: the background with its faint grid.
    EXPECT_LT(probes::average(image, {100, 50, 6, 6}).getBrightness(), 0.3f);
    EXPECT_GT(probes::average(image, {100, 50, 6, 6}).getBrightness(), 0.15f);
    const auto decay = editor->getHandlePosition(QMADSRComponent::decayPoint).toInt();
    const auto dot = probes::average(image, juce::Rectangle<int>(3, 3).withCentre(decay));
    EXPECT_GT(dot.getFloatBlue(), 0.7f);
    EXPECT_LT(dot.getFloatRed(), 0.6f) << "the handle colour";

    // No parameter changes between the two renders, so the new colour must reach the picture
    // without a value change.
    editor->setColour(QMADSRComponent::handleColourId, juce::Colours::red);
    const auto recoloured = render();
    const auto red = probes::average(recoloured, juce::Rectangle<int>(3, 3).withCentre(decay));
    EXPECT_GT(red.getFloatRed(), 0.7f);
    EXPECT_LT(red.getFloatBlue(), 0.4f);
}

TEST_F(QMADSRComponentTest, DragsMoveTheirParametersByTheWidth)
{
    render();
    const auto decay = editor->getHandlePosition(QMADSRComponent::decayPoint);
    const float sustainBefore = value(QMADSRComponent::sustain);
    const float decayBefore = value(QMADSRComponent::decay);

    press(decay);
    EXPECT_EQ(editor->getGrabbedHandle(), QMADSRComponent::decayPoint);
    dragTo(decay, decay.translated(0.0f, -10.0f));
    // Vertical travel is divided by the width as well, not the height: 10 pixels up add 10 / 160 =
    // 0.0625 to sustain.
    EXPECT_NEAR(value(QMADSRComponent::sustain), sustainBefore + 10.0f / editorWidth, 1e-5);
    dragTo(decay, decay.translated(10.0f, -10.0f));
    EXPECT_NEAR(value(QMADSRComponent::decay), decayBefore + 10.0f / editorWidth, 1e-5);
    editor->mouseUp(syntheticMouseEvent(*editor, decay.translated(10.0f, -10.0f)));
    EXPECT_EQ(editor->getGrabbedHandle(), QMADSRComponent::noHandle);

    // Curve handles move their curve by vertical drags; values clamp at the ends.
    render();
    const auto curve = editor->getHandlePosition(QMADSRComponent::attackCurveHandle);
    press(curve);
    ASSERT_EQ(editor->getGrabbedHandle(), QMADSRComponent::attackCurveHandle);
    // Dragging down raises the attack curve value. A travel of 1000 pixels is 6.25 times the
    // width, far past the range, and a second long drag must leave the value at 1.
    dragTo(curve, curve.translated(0.0f, 1000.0f));
    EXPECT_FLOAT_EQ(value(QMADSRComponent::attackCurve), 1.0f);
    dragTo(curve.translated(0.0f, 1000.0f), curve.translated(0.0f, 2000.0f));
    EXPECT_FLOAT_EQ(value(QMADSRComponent::attackCurve), 1.0f);
}

TEST_F(QMADSRComponentTest, APressSevenPixelsAwayGrabsNothing)
{
    render();
    std::array<float, QMADSRComponent::numLinks> before{};
    for (int i = 0; i < QMADSRComponent::numLinks; ++i)
        before[(size_t)i] = value(i);
    // Seven pixels below the release point, clear of the others in the default shape.
    const auto releasePoint = editor->getHandlePosition(QMADSRComponent::releasePoint);
    const auto away = releasePoint.translated(7.0f, 0.0f);
    // Checks the premise first: if another handle lay within 6 pixels of the press, grabbing it
    // would be correct and the test would prove nothing.
    for (int h = 0; h < QMADSRComponent::numHandles; ++h)
        ASSERT_GT(away.getDistanceFrom(editor->getHandlePosition(h)), 6.0f) << h;
    press(away);
    EXPECT_EQ(editor->getGrabbedHandle(), QMADSRComponent::noHandle);
    dragTo(away, away.translated(30.0f, 30.0f));
    for (int i = 0; i < QMADSRComponent::numLinks; ++i)
        EXPECT_FLOAT_EQ(value(i), before[(size_t)i]) << i;
}

TEST_F(QMADSRComponentTest, RedrawsOnlyWhenAValueChanges)
{
    // The first refresh may or may not find something new, so its result is left unchecked. It
    // only sets the baseline for the calls below.
    editor->refreshValues();
    EXPECT_FALSE(editor->refreshValues());
    parameters[QMADSRComponent::sustain]->setValue(0.3f);
    EXPECT_TRUE(editor->refreshValues());
    EXPECT_FALSE(editor->refreshValues());
}

TEST_F(QMADSRComponentTest, OddSizesAndMissingParametersDrawWithoutFault)
{
    for (auto size : {juce::Point<int>(0, 0), juce::Point<int>(1, 1), juce::Point<int>(10000, 10)})
    {
        editor->setSize(size.x, size.y);
        editor->refreshValues();
        // The image is at least 1 by 1 even when the editor is 0 by 0, so there is always a real
        // surface to paint on.
        juce::Image image(juce::Image::ARGB, juce::jmax(1, size.x), juce::jmax(1, size.y), true);
        juce::Graphics g(image);
        editor->paint(g);
        press({0.0f, 0.0f});
        dragTo({0.0f, 0.0f}, {5.0f, 5.0f});
    }
    // This editor never receives setParameters, so it must give finite handle positions and accept
    // a press and a drag without any link to read or write.
    QMADSRComponent empty(row());
    empty.setSize(editorWidth, editorHeight);
    empty.refreshValues();
    const auto image = empty.createComponentSnapshot(empty.getLocalBounds(), true, 1.0f);
    for (int h = 0; h < QMADSRComponent::numHandles; ++h)
    {
        const auto p = empty.getHandlePosition(h);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    empty.mouseDown(syntheticMouseEvent(empty, {3.0f, 3.0f}));
    empty.mouseDrag(syntheticMouseEvent(empty, {20.0f, 3.0f}, {}, 1, juce::Point<float>(3.0f, 3.0f)));
}
