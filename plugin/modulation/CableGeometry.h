#pragma once

#include <juce_graphics/juce_graphics.h>

// The shapes of a patch cable, as pure functions of its two end points, so the cable component only stores
// and draws them.
struct CableGeometry
{
    // Room around the ends, and how far a cable hangs below its source when the target lies lower.
    static constexpr int margin = 12;
    static constexpr int extraWidth = 26;
    static constexpr int extraHeight = 16;
    static constexpr float sag = 150.0f;
    // The bright stretches at each end of a connected cable, in pixels along the curve.
    static constexpr int sourceEndLength = 16;
    static constexpr int targetEndLength = 15;
    static constexpr float lengthTolerance = 0.6f;
    static constexpr float hitWidth = 12.0f;
    static constexpr float lineWidth = 1.5f;
    static constexpr float hitTolerance = 1.0f;
    // A connected cable leaves clicks this close to its ends to the pins.
    static constexpr float endClearance = 7.0f;

    struct Paths
    {
        juce::Path cable; // drawn on top: the two end stretches, or the whole curve while an end is loose
        juce::Path hit;   // accepts clicks: the whole curve, hitWidth wide
        juce::Path curve; // the faint whole curve of a connected cable
    };

    // Bounds in the row's coordinates for ends in the row's coordinates.
    static juce::Rectangle<int> bounds(juce::Point<float> source, juce::Point<float> target, bool connected);

    // The centre line: a hanging quadratic when a connected cable's target is below its source, else an
    // S-shaped cubic.
    static juce::Path curve(juce::Point<float> source, juce::Point<float> target, bool connected);

    // All three paths for ends given in the cable's own coordinates.
    static Paths paths(juce::Point<float> source, juce::Point<float> target, bool connected);

    // Whether a click at p grabs the cable: inside the hit path and clear of both ends.
    static bool hits(const juce::Path& hitPath, juce::Point<float> p, juce::Point<float> source,
                     juce::Point<float> target);
};
