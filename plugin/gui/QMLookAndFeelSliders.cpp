// QMLookAndFeel: knobs with their modulation overlay, and the vertical capsule slider.
#include "gui/QMLookAndFeel.h"

#include "gui/controls/QMSlider.h"
#include "modulation/PinComponent.h"

#include <cmath>

namespace
{
constexpr int largeKnobRadius = 12;             // knobs with a larger radius get the ring, dot and arc
// With r = 20 the band runs from 14 to 20 px off the centre; arcs, modulation wedges and voice
// ticks share it because they all go through pie().
constexpr float ringInnerShare = 0.7f;          // inner proportion of every pie segment
constexpr float dotShare = 0.33f;               // centre dot radius / r
constexpr float holeShare = 0.125f;             // centre hole radius / r
constexpr float displayFlagStart = 6.28318024f; // the top of the dial, a hair under 2 pi
constexpr float arcOutline = 0.5f;
constexpr float hoverOutline = 2.0f;
constexpr float smallRingShare = 0.8f; // small knob: ring diameter / d
constexpr float smallStrokeShare = 0.1f;
constexpr float smallPointerShare = 0.2f;
constexpr juce::uint8 smallAlphaHover = 0xff;
constexpr juce::uint8 smallAlphaRest = 0xb2;
constexpr float voiceTickLength = 0.1f; // radians
const juce::Colour arcOutlineColour{0xff000000};
const juce::Colour modulationOnWhite{0xb2e32f34};
const juce::Colour modulationColour{0xb2ffffff};
const juce::Colour modulationBarColour{0x80ffffff};
const juce::Colour plainSliderColour{0xffff0000};

// sliderPos + modulation as a proportion of the dial; a NaN leaves the knob's own position.
float modulatedProportion(float sliderPos, float modulation)
{
    const float p = sliderPos + modulation;
    // NaN has to be caught before the clamp: its comparisons are all false, so jlimit would pass
    // it on into the path. Otherwise 0.8 + 0.5 ends at 1.0 and 0.2 - 0.5 at 0.0.
    return std::isnan(p) ? sliderPos : juce::jlimit(0.0f, 1.0f, p);
}

// Angles are radians clockwise from the top. `from` may lie past `to`, which happens when
// modulation pulls a knob down.
juce::Path pie(float rx, float ry, float d, float from, float to)
{
    juce::Path p;
    p.addPieSegment(rx, ry, d, d, from, to, ringInnerShare);
    return p;
}

// The pin whose modulation a slider shows, or null when nothing is to be drawn over it now.
const PinComponent* shownPin(const juce::Slider& slider)
{
    // A plain juce::Slider fails the cast and so never gets an overlay.
    auto* qm = dynamic_cast<const QMSlider*>(&slider);
    if (qm == nullptr || qm->companion == nullptr || !qm->companion->isActive())
        return nullptr;
    // The overlay hides while the user holds the slider.
    if (slider.isMouseButtonDown() || slider.getThumbBeingDragged() >= 0)
        return nullptr;
    return qm->companion;
}
} // namespace

// Paints back to front: the knob itself in its large or small form, then the shared modulation
// wedge, then one tick per active voice. Later layers cover earlier ones, so the order matters.
void QMLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                     float startAngle, float endAngle, juce::Slider& slider)
{
    // A NaN here would spread through the angle into every path below.
    if (std::isnan(sliderPos))
        sliderPos = 0.0f;
    const auto& s = scheme();
    const auto* qm = dynamic_cast<const QMSlider*>(&slider);
    const bool displayFlag = qm != nullptr && qm->displayFlag;
    // A colour set on this very slider wins; otherwise the scheme's colour is read on each paint,
    // so a scheme change shows at the next repaint.
    const auto fill = slider.isColourSpecified(juce::Slider::rotarySliderFillColourId)
                          ? slider.findColour(juce::Slider::rotarySliderFillColourId)
                          : s.accent;
    const auto track = slider.isColourSpecified(juce::Slider::rotarySliderOutlineColourId)
                           ? slider.findColour(juce::Slider::rotarySliderOutlineColourId)
                           : s.track;

    const int r = rotaryRadius(width, height);
    const float radius = (float)r;
    const float cx = (float)x + (float)width * 0.5f;
    const float cy = (float)y + (float)height * 0.5f;
    const float rx = cx - radius;
    const float ry = cy - radius;
    const float d = 2.0f * radius;
    // Linear sweep: from 4.0 to 9.0 radians, a position of 0.5 gives 6.5.
    const float a = startAngle + sliderPos * (endAngle - startAngle);
    const bool enabled = slider.isEnabled();
    const bool hover = slider.isMouseOverOrDragging() && enabled;

    // A radius of exactly 12 still takes the small form; 13 is the first large one.
    if (r > largeKnobRadius)
    {
        const auto trackPath = pie(rx, ry, d, startAngle, endAngle);
        g.setColour(track);
        g.fillPath(trackPath);

        // The track colour is still set, so the dot matches the ring. With r = 20 the dot has
        // radius 6.6 and the hole painted over it 2.5.
        g.fillEllipse(cx - dotShare * radius, cy - dotShare * radius, 2.0f * dotShare * radius,
                      2.0f * dotShare * radius);
        g.setColour(s.panelBackground);
        g.fillEllipse(cx - holeShare * radius, cy - holeShare * radius, 2.0f * holeShare * radius,
                      2.0f * holeShare * radius);

        // With displayFlag the arc grows from the top towards either side, so a knob whose range
        // is centred there shows almost nothing at its middle position. Without it, position 0
        // gives an empty arc.
        const auto arc = pie(rx, ry, d, displayFlag ? displayFlagStart : startAngle, a);
        g.setColour(enabled ? fill : s.inactive);
        g.fillPath(arc);
        g.setColour(arcOutlineColour);
        g.strokePath(arc, juce::PathStrokeType(arcOutline));

        if (hover)
        {
            // Strokes the whole track and not just the arc, and comes last so the arc's thin
            // outline does not cut through it.
            g.setColour(fill);
            g.strokePath(trackPath, juce::PathStrokeType(hoverOutline));
        }
    }
    else if (r > 0)
    {
        const auto colour = enabled ? fill.withAlpha(hover ? smallAlphaHover : smallAlphaRest) : fill;
        // The shape is built around the origin, pointing straight up, so that the rotation below
        // turns it about its own centre before it is moved into place. With d = 24 the ring is
        // 19.2 across with a 2.4 stroke, and the pointer is 4.8 wide and 12 long.
        juce::Path ring;
        ring.addEllipse(-smallRingShare * d / 2.0f, -smallRingShare * d / 2.0f, smallRingShare * d,
                        smallRingShare * d);
        juce::Path knob;
        juce::PathStrokeType(smallStrokeShare * d, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath(knob, ring);
        // Pointer and ring go into one path and one fill, so the resting alpha is not laid twice
        // where they meet.
        knob.addLineSegment({0.0f, 0.0f, 0.0f, -radius}, smallPointerShare * d);
        g.setColour(colour);
        g.fillPath(knob, juce::AffineTransform::rotation(a).translated(cx, cy));

        if (displayFlag)
            g.drawLine(cx, (float)(y - height / 10), cx, (float)(y + height / 10), 1.0f);
    }

    const auto* pin = shownPin(slider);
    // The radius test matters here because neither branch above draws a knob for r <= 0, yet the
    // code still arrives at this point.
    if (pin == nullptr || pin->getNumSources() < 1 || r <= 0)
        return;

    const float m = pin->getValue();
    // The wedge spans from the knob's own angle to the modulated one: position 0.5 with m = -0.2
    // covers 0.5 back to 0.3, and 0.9 with 0.3 stops at 1.0.
    if (m != 0.0f)
    {
        // The pale wedge would vanish on a pure white arc, so exactly opaque white switches to the
        // red one.
        g.setColour(fill == juce::Colour(0xffffffff) ? modulationOnWhite : modulationColour);
        g.fillPath(
            pie(rx, ry, d, a, startAngle + (endAngle - startAngle) * modulatedProportion(sliderPos, m)));
    }
    if (pin->isMono())
        return;
    for (int voice = 0; voice < PinComponent::numVoices; ++voice)
    {
        if (!pin->isVoiceActive(voice))
            continue;
        const float v = pin->getValueForVoice(voice);
        // Each voice's value is added to the slider's position, not to the wedge's end. The tick
        // runs 0.1 radians clockwise from there, so at full scale it reaches a little past
        // endAngle.
        const float b = startAngle + (endAngle - startAngle) * modulatedProportion(sliderPos, v);
        // The sign picks the colour, so upward and downward voices can be told apart.
        g.setColour(v >= 0.0f ? s.text : s.panelBackground);
        g.fillPath(pie(rx, ry, d, b, b + voiceTickLength));
    }
}

// Must follow the same radius and centre as drawRotarySlider. For a radius of 15 about (20, 20)
// the dial is 5, 5, 30, 30 and the result 4, 4, 32, 32.
juce::Rectangle<int> QMLookAndFeel::rotaryDialArea(juce::Rectangle<int> sliderArea)
{
    const float radius = (float)juce::jmax(0, rotaryRadius(sliderArea.getWidth(), sliderArea.getHeight()));
    const auto centre = sliderArea.toFloat().getCentre();
    // One pixel more on each side for the edges' anti-aliasing.
    return juce::Rectangle<float>(centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius)
        .getSmallestIntegerContainer()
        .expanded(1);
}

// Ignores the positions and style passed in and works from the slider's own size and value. The
// value is used directly as a proportion, so the slider's range is expected to be 0 to 1.
void QMLookAndFeel::drawLinearSlider(juce::Graphics& g, int, int, int, int, float, float, float,
                                     const juce::Slider::SliderStyle, juce::Slider& slider)
{
    auto* qm = dynamic_cast<QMSlider*>(&slider);
    if (qm == nullptr)
    {
        g.setColour(plainSliderColour);
        g.fillRect(slider.getLocalBounds());
        return;
    }

    const auto w = (float)slider.getWidth();
    const auto h = (float)slider.getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;

    // With w = 10 and h = 50 the end circles start at y 0 and 40, and the body fills 5 to 45. When
    // h is not above w there is no body to add.
    juce::Path capsule;
    capsule.addEllipse(0.0f, 0.0f, w, w);
    capsule.addEllipse(0.0f, h - w, w, w);
    if (h > w)
        capsule.addRectangle(0.0f, w / 2.0f, w, h - w);
    g.setColour(slider.findColour(juce::Slider::rotarySliderOutlineColourId));
    g.fillPath(capsule);

    auto v = (float)slider.getValue();
    if (!std::isfinite(v))
        v = 0.0f;
    // The thumb's top travels h - w, with 1 at the top: for w = 10 and h = 50, a value of 0.25
    // puts it at y 30 and its centre at 35.
    const float thumbY = (h - w) * (1.0f - v);
    g.setColour(slider.findColour(juce::Slider::rotarySliderFillColourId));
    g.fillEllipse(0.0f, thumbY, w, w);

    if (qm->displayFlag)
    {
        g.setColour(slider.findColour(juce::Slider::backgroundColourId));
        g.drawLine(0.0f, h / 2.0f, w, h / 2.0f, 1.0f);
    }

    const auto* pin = shownPin(slider);
    if (pin == nullptr)
        return;
    const float m = pin->getValue();
    // Infinity or NaN would give the rectangle below no usable height.
    if (m == 0.0f || !std::isfinite(m))
        return;
    // The bar starts at the thumb's centre and is m * h tall: from 35, m = 0.5 with h = 50 reaches
    // up to y 10. A negative m goes downwards, with the sign flipped to keep the height positive.
    const float yc = thumbY + w / 2.0f;
    g.setColour(modulationBarColour);
    if (m > 0.0f)
        g.fillRect(juce::Rectangle<float>(0.0f, yc - m * h, w, m * h));
    else
        g.fillRect(juce::Rectangle<float>(0.0f, yc, w, -m * h));
}

// Left empty because drawLinearSlider paints the capsule track itself.
void QMLookAndFeel::drawLinearSliderBackground(juce::Graphics&, int, int, int, int, float, float, float,
                                               const juce::Slider::SliderStyle, juce::Slider&)
{
}
