/*
 * Checks the pure geometry of a modulation cable: its bounds, its curve, the paths drawn and
 * caught from that curve, and the hit test. A connected cable sags when its target is lower than
 * its source, and a loose one doesn't, so most cases come in both forms. Expected points are
 * measured along the curve with the same length tolerance throughout.
 */
#include "modulation/CableGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using P = juce::Point<float>;

// The curve's one drawing element after the start: its kind and control points.
struct Segment
{
    // Stays -1 when the path holds no curve, so a comparison with 0 or 1 then fails.
    int kind = -1; // 0 quadratic, 1 cubic
    P c1, c2, end;
};

// Start and close elements are skipped, and a later curve would overwrite an earlier one, so the
// result is meaningful only for a path with a single curve.
Segment onlySegment(const juce::Path& path)
{
    Segment s;
    juce::Path::Iterator it(path);
    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::quadraticTo)
            s = {0, {it.x1, it.y1}, {}, {it.x2, it.y2}};
        else if (it.elementType == juce::Path::Iterator::cubicTo)
            s = {1, {it.x1, it.y1}, {it.x2, it.y2}, {it.x3, it.y3}};
    }
    return s;
}

// A point `distance` pixels along the curve from its source end, or from its target end when negative.
P along(const juce::Path& curve, float distance)
{
    const juce::AffineTransform none;
    // A negative distance counts back from the target: -5 on a 200 px curve means 195. Zero is the
    // source, so a point on the target needs a tiny negative value such as -0.01.
    const float length = curve.getLength(none, CableGeometry::lengthTolerance);
    return curve.getPointAlongPath(distance >= 0.0f ? distance : length + distance, none,
                                   CableGeometry::lengthTolerance);
}
} // namespace

TEST(CableGeometry, BoundsLeaveRoomForTheEndsAndTheSag)
{
    struct Case
    {
        const char* name;
        P source, target;
        bool connected;
        juce::Rectangle<int> bounds;
    };
    // The box starts 12 px left of and above the smaller coordinates and adds 26 to the width and
    // 16 to the height. For (100, 100) to (300, 50) that is 88, 38, 200 + 26 and 50 + 16. A
    // connected target lower down adds 150 for the sag: 200 + 16 + 150 = 366. With fractions, 10.7
    // becomes 10, less 12 is -2, and the width 19.5 becomes 19 + 26 = 45.
    const Case cases[] = {
        {"target up right", {100, 100}, {300, 50}, true, {88, 38, 226, 66}},
        {"loose end up right", {100, 100}, {300, 50}, false, {88, 38, 226, 66}},
        {"target 200 below: sag reaches 150 below it", {100, 100}, {100, 300}, true, {88, 88, 26, 366}},
        {"loose end below: no sag", {100, 100}, {100, 300}, false, {88, 88, 26, 216}},
        {"target below left", {300, 50}, {100, 100}, true, {88, 38, 226, 216}},
        {"fractions truncate", {10.7f, 20.9f}, {30.2f, 20.1f}, false, {-2, 8, 45, 16}},
        {"same point", {5, 5}, {5, 5}, true, {-7, -7, 26, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CableGeometry::bounds(c.source, c.target, c.connected), c.bounds) << c.name;
}

TEST(CableGeometry, ConnectedCableHangsBelowItsSourceOnlyWhenTheTargetIsLower)
{
    const auto s = onlySegment(CableGeometry::curve({100, 100}, {300, 50}, true));
    EXPECT_EQ(s.kind, 1) << "an S-shaped cubic";
    // Each control point lies straight above or below its own end, a fifth of the height
    // difference towards the other end: 50 / 5 = 10 here, and 200 / 5 = 40 for the loose cable
    // below.
    EXPECT_EQ(s.c1, P(100, 90));
    EXPECT_EQ(s.c2, P(300, 60));
    EXPECT_EQ(s.end, P(300, 50));

    const auto hanging = onlySegment(CableGeometry::curve({100, 100}, {300, 300}, true));
    EXPECT_EQ(hanging.kind, 0) << "a quadratic through a point 150 px below the source";
    // The control point is halfway across, at x 200, and 150 below the source's y of 100.
    EXPECT_EQ(hanging.c1, P(200, 250));
    EXPECT_EQ(hanging.end, P(300, 300));

    const auto loose = onlySegment(CableGeometry::curve({100, 100}, {300, 300}, false));
    EXPECT_EQ(loose.kind, 1) << "a loose end never sags";
    EXPECT_EQ(loose.c1, P(100, 140));
    EXPECT_EQ(loose.c2, P(300, 260));
}

TEST(CableGeometry, ConnectedCableDrawsItsEndsBrightAndCatchesAlongItsWholeLength)
{
    const P s{20, 100}, t{220, 50};
    const auto paths = CableGeometry::paths(s, t, true);
    const auto curve = CableGeometry::curve(s, t, true);
    EXPECT_FALSE(paths.curve.isEmpty());

    const P middle = along(curve, curve.getLength() * 0.5f);
    EXPECT_FALSE(paths.cable.contains(middle)) << "the middle is only the faint curve";
    EXPECT_TRUE(paths.curve.contains(middle, 1.0f));

    // Across the stroke at the middle: the curve's normal there.
    const P ahead = along(curve, curve.getLength() * 0.5f + 1.0f);
    // Dividing by the distance makes a unit vector, so the multiples of `normal` below are real
    // pixels.
    const P tangent = (ahead - middle) / ahead.getDistanceFrom(middle);
    const P normal{-tangent.y, tangent.x};

    struct Case
    {
        const char* name;
        P point;
        bool hit;
    };
    // These cases fix the limits from both sides: the pins keep the first 5 px at each end and the
    // cable is caught from 10 px on, while sideways it is caught at 5 px and no longer at 9.
    const Case cases[] = {
        {"5 px from the target: the pin's", along(curve, -5.0f), false},
        {"10 px from the target", along(curve, -10.0f), true},
        {"5 px from the source", along(curve, 5.0f), false},
        {"10 px from the source", along(curve, 10.0f), true},
        {"on the target", along(curve, -0.01f), false},
        {"the middle", middle, true},
        {"a third of the way", along(curve, curve.getLength() / 3.0f), true},
        {"5 px beside the middle", middle + normal * 5.0f, true},
        {"5 px beside the middle, other side", middle - normal * 5.0f, true},
        {"9 px beside the middle", middle + normal * 9.0f, false},
        {"far off the cable", {120, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CableGeometry::hits(paths.hit, c.point, s, t), c.hit) << c.name;
}

TEST(CableGeometry, LooseCableIsOneBrightCurveCaughtAlongItsLength)
{
    const P s{20, 100}, t{220, 50};
    const auto paths = CableGeometry::paths(s, t, false);
    // The faint path is empty because a loose cable puts its whole curve in the bright one.
    EXPECT_TRUE(paths.curve.isEmpty());
    const auto curve = CableGeometry::curve(s, t, false);
    const P middle = along(curve, curve.getLength() * 0.5f);
    EXPECT_TRUE(paths.cable.contains(middle, 1.0f));
    EXPECT_TRUE(CableGeometry::hits(paths.hit, middle, s, t));
}

TEST(CableGeometry, ShortAndNonFiniteEndsStayBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Two ends on one spot, a cable of 5 px (3 across, 4 down) that is shorter than the two pin
    // zones together, and ends that are NaN or infinite.
    const P cases[][2] = {
        {{0, 0}, {0, 0}}, {{0, 0}, {3, 4}}, {{nan, 0}, {10, 10}}, {{0, inf}, {-inf, 1e30f}}};
    for (const auto& c : cases)
        for (bool connected : {false, true})
        {
            const auto b = CableGeometry::bounds(c[0], c[1], connected);
            EXPECT_GE(b.getWidth(), 0);
            EXPECT_GE(b.getHeight(), 0);
            const auto paths = CableGeometry::paths(c[0], c[1], connected);
            const auto area = paths.hit.getBounds();
            // Any NaN or infinity that got into the hit path would show in its bounds.
            EXPECT_TRUE(std::isfinite(area.getX()) && std::isfinite(area.getBottom()));
        }
}
