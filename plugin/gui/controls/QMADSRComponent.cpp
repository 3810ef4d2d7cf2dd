/*
 * Turns cached numbers into an envelope curve, a time grid and six handles, and turns drags of
 * those handles into parameter changes. The timer tick runs refreshValues, which compares fresh
 * modulated values with the cache and requests a repaint when they differ. paint takes the shape
 * from the cache and also stores the handle positions, so mouseDown tests the pointer against the
 * last picture drawn. A drag does not edit the cache: dragTo writes to the parameters through
 * nudge, and the shape follows at the next refresh.
 */
#include "gui/controls/QMADSRComponent.h"

#include "modulation/ModulationManager.h"
#include "processor/parameters/QMParameter.h"

#include <cmath>

namespace
{
constexpr int maxTick = 100;
constexpr int releaseTick = 99;
// Times run to 20 s each; this only guards the loop against a parameter out of its range.
constexpr int maxGridLines = 1024;

float clamp01(float x)
{
    return std::isfinite(x) ? juce::jlimit(0.0f, 1.0f, x) : 0.0f;
}
} // namespace

QMADSRComponent::QMADSRComponent(ModulationManager& o) : owner(o)
{
    // handleColourId stays unset here, so paint uses handleColour until that id is given a colour.
    setColour(backgroundColourId, juce::Colour(defaultBackground));
    setColour(curveColourId, juce::Colour(defaultCurve));
    setColour(gridColourId, juce::Colour(defaultGrid));
    // No hold at the sustain: the drawing runs through all three segments.
    envelope.sustainPoint(3);
    startTimer(timerMs);
}

QMADSRComponent::~QMADSRComponent()
{
    stopTimer();
}

void QMADSRComponent::setParameters(const std::array<QMParameter*, numLinks>& links)
{
    parameters = links;
    refreshValues();
}

QMParameter* QMADSRComponent::getParameter(int link) const
{
    return link >= 0 && link < numLinks ? parameters[(size_t)link] : nullptr;
}

juce::Point<float> QMADSRComponent::getHandlePosition(int handle) const
{
    return handle >= 0 && handle < numHandles ? handles[(size_t)handle] : juce::Point<float>();
}

float QMADSRComponent::readModulated(int link) const
{
    const auto* p = getParameter(link);
    if (p == nullptr)
        return 0.0f;
    const float v = p->getModulatedValue();
    // A NaN compares unequal even to itself, so letting one into the cache would make
    // refreshValues repaint on every tick.
    return std::isfinite(v) ? v : 0.0f;
}

std::array<float, 8> QMADSRComponent::readValues() const
{
    // The drawing copy counts its segments in samples of the domain it follows (the instance's or the
    // process default): lengths in that domain's seconds make it span curveResolution ticks at any rate.
    const double rate = envelope.spu();
    const float q = rate > 0.0 ? (float)(curveResolution / rate) : 0.0f;
    // The slot order is the cache's and differs from Link; paint's fixed indices depend on it.
    return {q,
            readModulated(attack),
            readModulated(decay),
            readModulated(release),
            readModulated(sustain),
            readModulated(attackCurve),
            readModulated(decayCurve),
            readModulated(releaseCurve)};
}

bool QMADSRComponent::refreshValues()
{
    const auto values = readValues();
    // The scale in slot 0 is compared too, so a new curveResolution or domain rate also triggers a
    // repaint.
    if (values == cache)
        return false;
    cache = values;
    repaint();
    return true;
}

void QMADSRComponent::paint(juce::Graphics& g)
{
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    g.setColour(findColour(backgroundColourId));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerSize);

    const auto handleColourNow =
        isColourSpecified(handleColourId) ? findColour(handleColourId) : handleColour;

    const float q = cache[0];
    const float a = cache[1], d = cache[2], r = cache[3], s = cache[4];
    const float total = a + d + r;
    // Without a positive total the fractions are undefined: the shape is drawn flat along the bottom.
    const bool drawable = std::isfinite(total) && total > 0.0f;
    // With a = 1, d = 1 and r = 2 the fractions are 0.25, 0.25 and 0.5: attackEnd is tick 25,
    // decayEnd is 50, and the curve handles belong at 12.5, 37.5 and 74.5.
    const float fa = drawable ? a / total : 0.0f;
    const float fd = drawable ? d / total : 0.0f;
    const float fr = drawable ? r / total : 0.0f;

    envelope.attack(q * fa);
    envelope.decay(q * fd);
    envelope.release(q * fr);
    envelope.sustain(drawable ? s : 0.0f);
    envelope.attackCurve(cache[5]);
    envelope.decayCurve(cache[6]);
    envelope.releaseCurve(cache[7]);
    // The envelope object lives on between paints and the loop below steps it once per tick, so it
    // has to restart from its first sample each time.
    envelope.reset();

    const float attackEnd = (float)maxTick * fa;
    const float decayEnd = (float)maxTick * (fa + fd);
    const std::array<float, 3> middles{attackEnd / 2.0f, attackEnd + (decayEnd - attackEnd) / 2.0f,
                                       decayEnd + ((float)releaseTick - decayEnd) / 2.0f};

    if (drawable)
    {
        g.setColour(findColour(gridColourId));
        int lines = 0;
        // Starts one step in and stops before the total, so the start and the end get no line of
        // their own. With a total of 4 and a width of 200 the first line lands at floor(6.25) = 6.
        for (float t = gridStep; t < total && lines < maxGridLines; t += gridStep, ++lines)
        {
            const float x = std::floor(t / total * w);
            g.fillRect(x, 0.0f, 1.0f, h);
        }
    }

    curvePath.clear();
    curvePath.startNewSubPath(inset, h - inset);
    juce::Point<float> previous(inset, h - inset);
    const float innerW = w - 2.0f * inset;
    const float innerH = h - 2.0f * inset;
    for (int i = 0; i <= maxTick; ++i)
    {
        const float v = drawable ? envelope() : 0.0f;
        const juce::Point<float> point(innerW * (float)i / (float)maxTick + inset,
                                       (1.0f - (std::isfinite(v) ? v : 0.0f)) * innerH + inset);
        curvePath.lineTo(point);
        // The tests are separate because one tick can carry several handles: with no attack and no
        // decay, both points fall on tick 0. The cast rounds down, so 33.3 uses tick 33.
        if (i == (int)attackEnd)
            handles[attackPoint] = {point.x, inset};
        // The height comes from the sustain value, since the sample at the rounded-down tick may
        // still be on the decay slope.
        if (i == (int)decayEnd)
            handles[decayPoint] = {point.x, (1.0f - s) * innerH + inset};
        if (i == releaseTick)
            handles[releasePoint] = point;
        for (size_t m = 0; m < middles.size(); ++m)
        {
            const float tick = std::ceil(middles[m]);
            if ((int)tick != i)
                continue;
            // Places the handle between the two samples around the middle: for 12.5 the tick is 13
            // and t is 0.5, giving the midpoint of points 12 and 13. Tick 0 has no earlier sample
            // to blend with.
            const float t = tick - middles[m];
            handles[attackCurveHandle + m] = i == 0 ? point : previous * t + point * (1.0f - t);
        }
        previous = point;
    }

    g.setColour(findColour(curveColourId));
    g.strokePath(curvePath, juce::PathStrokeType(curveThickness));

    g.setColour(handleColourNow);
    const float radius = handleDiameter / 2.0f;
    for (int i = attackPoint; i <= releasePoint; ++i)
        g.fillEllipse(handles[(size_t)i].x - radius, handles[(size_t)i].y - radius, handleDiameter,
                      handleDiameter);
    for (int i = attackCurveHandle; i <= releaseCurveHandle; ++i)
        g.drawEllipse(handles[(size_t)i].x - radius, handles[(size_t)i].y - radius, handleDiameter,
                      handleDiameter, 1.0f);

    g.setColour(findColour(curveColourId));
    g.setFont(totalFontHeight);
    g.drawText(juce::String(drawable ? total : 0.0f, 3), getWidth() - totalBoxWidth, (int)inset,
               totalBoxWidth, totalBoxHeight, juce::Justification::centredLeft);
}

void QMADSRComponent::mouseDown(const juce::MouseEvent& e)
{
    const juce::Point<float> position((float)e.x, (float)e.y);
    grabbedHandle = noHandle;
    // The order decides between handles that overlap, and the decay point comes first: with no
    // decay and full sustain it lies on the attack point.
    for (auto handle :
         {decayPoint, attackPoint, releasePoint, attackCurveHandle, decayCurveHandle, releaseCurveHandle})
        if (position.getDistanceFrom(handles[(size_t)handle]) <= grabRadius)
        {
            grabbedHandle = handle;
            break;
        }
    lastMouse = position;
}

void QMADSRComponent::nudge(int link, float delta)
{
    auto* p = getParameter(link);
    if (p == nullptr)
        return;
    p->setValueAndNotify(clamp01(p->getModulatedNormalisedValue() + delta));
    owner.signalStateChangeToHost();
}

void QMADSRComponent::dragTo(juce::Point<float> position)
{
    if (grabbedHandle == noHandle)
        return;
    const float w = (float)getWidth();
    if (w <= 0.0f)
        return;
    // Movement is measured from the previous event and lastMouse moves on at the end, so each
    // pixel counts once. On a width of 200, 10 pixels change a normalised value by 0.05.
    const float dx = position.x - lastMouse.x;
    const float dy = position.y - lastMouse.y;
    if (dx != 0.0f)
    {
        if (grabbedHandle == attackPoint)
            nudge(attack, dx / w);
        else if (grabbedHandle == decayPoint)
            nudge(decay, dx / w);
        else if (grabbedHandle == releasePoint)
            nudge(release, dx / w);
    }
    // Screen y grows downwards, so sustain takes the negated distance and rises as the decay point
    // goes up; the curve handles add the distance as it is.
    if (dy != 0.0f)
    {
        // Vertical moves use the width as well, so both directions share one scale.
        if (grabbedHandle == decayPoint)
            nudge(sustain, -dy / w);
        else if (grabbedHandle == attackCurveHandle)
            nudge(attackCurve, dy / w);
        else if (grabbedHandle == decayCurveHandle)
            nudge(decayCurve, dy / w);
        else if (grabbedHandle == releaseCurveHandle)
            nudge(releaseCurve, dy / w);
    }
    lastMouse = position;
    owner.signalStateChangeToHost();
}

void QMADSRComponent::mouseDrag(const juce::MouseEvent& e)
{
    dragTo({(float)e.x, (float)e.y});
}

void QMADSRComponent::mouseUp(const juce::MouseEvent& e)
{
    // Takes in any movement since the last drag event before the handle is let go.
    dragTo({(float)e.x, (float)e.y});
    grabbedHandle = noHandle;
}

void QMADSRComponent::mouseDoubleClick(const juce::MouseEvent&)
{
    owner.signalStateChangeToHost();
}
