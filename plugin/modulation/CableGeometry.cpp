/*
 * Computes the shape of a cable between two points: its bounding box, its centre line, the
 * outlines to fill and the mouse test. bounds and curve both tame the ends and ask hangs which
 * form applies, so they have to change together. paths strokes the line from curve into outlines,
 * and hits tests a point against the hit outline made there.
 */
#include "modulation/CableGeometry.h"

#include <cmath>

namespace
{
// Ends far off screen or not finite are pulled in, so the integer casts below stay defined.
constexpr float coordinateLimit = 1.0e6f;

// A coordinate of 2e6 becomes 1e6, while NaN or infinity becomes 0.
juce::Point<float> tame(juce::Point<float> p)
{
    const auto one = [](float v)
    {
        return std::isfinite(v) ? juce::jlimit(-coordinateLimit, coordinateLimit, v) : 0.0f;
    };
    return {one(p.x), one(p.y)};
}

// Only a connected cable whose target is lower on screen than its source sags; the others use the
// cubic.
bool hangs(juce::Point<float> s, juce::Point<float> t, bool connected)
{
    return connected && t.y > s.y;
}

juce::Path cubic(juce::Point<float> s, juce::Point<float> t)
{
    juce::Path p;
    p.startNewSubPath(s);
    // Each control point shares its end's x, so the cable leaves and arrives vertically. From (0,
    // 0) to (100, 50) they are (0, 10) and (100, 40).
    p.cubicTo(s.x, s.y + 0.2f * (t.y - s.y), t.x, s.y + 0.8f * (t.y - s.y), t.x, t.y);
    return p;
}

juce::Path outline(const juce::Path& p, float width, juce::PathStrokeType::JointStyle joint,
                   juce::PathStrokeType::EndCapStyle cap)
{
    juce::Path out;
    juce::PathStrokeType(width, joint, cap).createStrokedPath(out, p);
    return out;
}
} // namespace

juce::Rectangle<int> CableGeometry::bounds(juce::Point<float> s, juce::Point<float> t, bool connected)
{
    s = tame(s);
    t = tame(t);
    const int x = (int)std::min(s.x, t.x) - margin;
    const int w = (int)std::abs(s.x - t.x) + extraWidth;
    int y = (int)std::min(s.y, t.y) - margin;
    int h = (int)std::abs(s.y - t.y) + extraHeight;
    // The sagging curve dips beyond the box of its two ends, so the box is stretched by sag below
    // the target.
    if (hangs(s, t, connected))
    {
        y = (int)std::min(t.y + sag, s.y) - margin;
        h = (int)std::abs(s.y - (t.y + sag)) + extraHeight;
    }
    return {x, y, w, h};
}

juce::Path CableGeometry::curve(juce::Point<float> s, juce::Point<float> t, bool connected)
{
    s = tame(s);
    t = tame(t);
    if (!hangs(s, t, connected))
        return cubic(s, t);
    juce::Path p;
    p.startNewSubPath(s);
    p.quadraticTo(std::min(s.x, t.x) + std::abs(s.x - t.x) * 0.5f, s.y + sag, t.x, t.y);
    return p;
}

CableGeometry::Paths CableGeometry::paths(juce::Point<float> s, juce::Point<float> t, bool connected)
{
    using Joint = juce::PathStrokeType::JointStyle;
    using Cap = juce::PathStrokeType::EndCapStyle;
    Paths result;
    const auto line = curve(s, t, connected);

    // A loose cable is drawn whole, and result.curve stays empty.
    if (!connected)
    {
        result.hit = outline(line, hitWidth, Joint::curved, Cap::rounded);
        result.cable = outline(line, lineWidth, Joint::mitered, Cap::butt);
        return result;
    }

    const juce::AffineTransform identity;
    const float length = line.getLength(identity, lengthTolerance);
    juce::Path ends;
    ends.startNewSubPath(line.getPointAlongPath(0.0f, identity, lengthTolerance));
    // Points one unit apart make the short piece follow the bend instead of cutting across it.
    for (int d = 1; d < sourceEndLength; ++d)
        ends.lineTo(line.getPointAlongPath((float)d, identity, lengthTolerance));
    const float tailStart = length - (float)targetEndLength;
    // A new sub-path keeps the stroke from joining the source piece to the target piece across the
    // middle.
    ends.startNewSubPath(line.getPointAlongPath(tailStart, identity, lengthTolerance));
    for (int d = 1; d <= targetEndLength; ++d)
        ends.lineTo(line.getPointAlongPath(tailStart + (float)d, identity, lengthTolerance));

    // The whole curve catches the mouse, not only its bright ends: a cable is grabbed where it is seen.
    result.hit = outline(line, hitWidth, Joint::curved, Cap::rounded);
    result.cable = outline(ends, lineWidth, Joint::mitered, Cap::butt);
    result.curve = outline(line, lineWidth, Joint::mitered, Cap::butt);
    return result;
}

bool CableGeometry::hits(const juce::Path& hitPath, juce::Point<float> p, juce::Point<float> s,
                         juce::Point<float> t)
{
    // Points within endClearance of either end do not count as hits, even when they lie on the
    // outline.
    return hitPath.contains(p, hitTolerance) && p.getDistanceFrom(s) > endClearance &&
           p.getDistanceFrom(t) > endClearance;
}
