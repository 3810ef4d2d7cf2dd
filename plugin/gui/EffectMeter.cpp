/*
 * Runs a fader with level meters behind it. Each timer callback reads the levels, turns them into
 * display positions and lets the peaks hold and fall by the time that passed. It then asks for a
 * repaint only if the state to draw differs from the one last asked for. Painting uses those
 * stored positions, but works out the marker band afresh from its level and span. The timer stops
 * off screen while the time of the last callback is kept, so the first callback after a return
 * catches up.
 */
#include "gui/EffectMeter.h"

#include "dsp/utilities/QMMeterAmplitude.h"

#include <cmath>

namespace
{
const juce::Colour backgroundColour{0xff252525};
const juce::Colour trackColour{0xff393939};
const juce::Colour defaultFillColour{0xffd3d3d3};
const juce::Colour markerColour{0xffecc63b};
const juce::Colour alternateMarkerColour{0xff11a3f7};
const juce::Colour faderColour{0xffffffff};
constexpr float barBrightness = 0.6f;
constexpr int narrowBarWidth = 4;
constexpr int wideBarWidth = 10;
constexpr int meterAreaWidth = 10; // from the right edge
// Bars 4 pixels wide that start 10 and 5 pixels from the right edge leave one pixel between them
// and one at the edge.
constexpr int secondBarOffset = 5; // from the right edge
constexpr float peakLineThickness = 2.0f;
// Tied to pos(): 0 dB is 71/80 of the range, and 0.8875 to the scale exponent is about 0.8, the
// same height as unityValue. A change to the dB range or the exponent moves this mark too.
constexpr float zeroDbMark = 0.2f; // from the top
// Time a callback may stand for: longer than any peak holds and falls, so a meter back on screen settles.
constexpr double maxOwedMs = 10000.0;

// A missing meter reads as the lowest level, so its bar and peak rest at position 0.
float levelOf(const QMMeterAmplitude* meter)
{
    return meter != nullptr ? meter->reading() : EffectMeter::lowestDb;
}
} // namespace

EffectMeter::EffectMeter(QMMeterAmplitude* leftMeter, QMMeterAmplitude* rightMeter)
    : juce::Slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox), meterA(leftMeter),
      meterB(rightMeter)
{
    setRange(0.0, 1.0, 0.0);
    setValue(unityValue, juce::dontSendNotification);
    setDoubleClickReturnValue(true, unityValue, juce::ModifierKeys::altModifier);
    setOpaque(true);
    // Starting from the state as it is now keeps the first callback from asking for a repaint when
    // the levels are at rest.
    askedState = drawnState();
}

EffectMeter::~EffectMeter()
{
    stopTimer();
}

void EffectMeter::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    updatePolling();
}

void EffectMeter::visibilityChanged()
{
    juce::Slider::visibilityChanged();
    updatePolling();
}

void EffectMeter::updatePolling()
{
    if (isShowing())
        startTimer(timerIntervalMs);
    else
        stopTimer();
}

// The exponent gives loud levels more of the height: -71 dB is 0, -31 dB is about 0.27 and 9 dB is
// 1. A NaN is replaced first because it would pass through the clamp, and the clamp keeps the base
// of the power from going negative.
float EffectMeter::pos(float db)
{
    if (std::isnan(db))
        db = lowestDb;
    const double clamped = juce::jlimit(lowestDb, highestDb, db);
    return (float)std::pow((clamped - (double)lowestDb) / (double)(highestDb - lowestDb), scaleExponent);
}

void EffectMeter::setShowBothChannels(bool shouldShow)
{
    if (showBothChannels != shouldShow)
    {
        // The flag is not part of drawnState(), so the timer would not notice the change and the
        // repaint is asked for here.
        showBothChannels = shouldShow;
        requestRepaint();
    }
}

// Whole periods are paid out and the rest is carried over: callbacks 100 ms apart give 3, 3 and
// then 4 periods, with 10, 20 and 0 ms left over.
int EffectMeter::periodsDue()
{
    // The shared timer calls late on a busy machine and only every 100 ms while the window rests: a peak
    // holds and falls by the time that passed, not by the callbacks that came.
    const double now = clock != nullptr ? clock() : 0.0;
    // The first callback has no earlier time to measure from and counts as one period.
    int periods = 1;
    if (lastCallbackMs >= 0.0)
    {
        // The lower limit covers a clock that steps back. The upper one allows 333 periods, more
        // than the 73 of the default hold plus about 184 for a fall from top to bottom.
        owedMs = juce::jlimit(0.0, maxOwedMs, owedMs + now - lastCallbackMs);
        periods = juce::jmax(1, (int)(owedMs / timerIntervalMs));
        // An early callback still gets one period; with 20 ms owed that would leave -10, which is
        // dropped instead of being charged to the next callback.
        owedMs = juce::jmax(0.0, owedMs - periods * timerIntervalMs);
    }
    lastCallbackMs = now;
    return periods;
}

void EffectMeter::follow(const QMMeterAmplitude* meter, float& current, float& peak, int& hold,
                         int periods) const
{
    current = pos(levelOf(meter));
    if (current > peak)
    {
        // A new peak starts its hold from zero; the periods passed belong to the old peak and are
        // not taken from it.
        peak = current;
        hold = 0;
        return;
    }
    // Periods use up the hold first and only then lower the peak. With a hold of 71 out of 73,
    // four periods finish the hold with two and lower the peak with the other two.
    for (int i = 0; i < periods; ++i)
        if (hold < holdTicks)
            ++hold;
        else
        {
            peak = juce::jmax(0.0f, peak - decayPerTick);
            // A falling peak that meets the level stays on it and holds again, never drawn below it.
            if (peak < current)
            {
                peak = current;
                hold = 0;
            }
        }
}

void EffectMeter::timerCallback()
{
    // Called once per callback, because it moves the stored time on; a second call would find
    // almost no time passed.
    const int periods = periodsDue();
    follow(meterA, currentA, peakA, holdA, periods);
    follow(meterB, currentB, peakB, holdB, periods);
    if (meterC != nullptr)
    {
        follow(meterC, currentC, peakC, holdC, periods);
        thresholdPos = pos(thresholdLevel);
        // Without a span the second position keeps its old value, which drawnState() and paint()
        // both ignore.
        if (std::abs(thresholdSpan) > 0.0f)
            thresholdPos2 = pos(thresholdLevel + thresholdSpan);
    }
    // A meter at rest draws what it drew: no repaint.
    if (const auto drawn = drawnState(); drawn != askedState)
    {
        askedState = drawn;
        requestRepaint();
    }
}

std::pair<float, float> EffectMeter::markerBand() const
{
    if (markerSpan == 0.0f)
        return {0.0f, 0.0f};
    // Only a negative span gives the band a height.
    const float top = pos(markerLevel);
    // For level 0 and span -10 the positions are about 0.8 and 0.6, so the band starts 0.2 from
    // the top and is about 0.2 high. A positive span gives a height of zero or less, which callers
    // treat as no band.
    return {1.0f - top, top - pos(markerLevel + markerSpan)};
}

std::array<float, 11> EffectMeter::drawnState() const
{
    const auto [bandTop, bandHeight] = markerBand();
    const bool band = bandHeight > 0.0f;
    const bool secondLine = std::abs(thresholdSpan) > 0.0f;
    // Band and second-line values that are not drawn are replaced by fixed ones, so a change in
    // them causes no repaint. Real positions lie in 0 to 1, so -1 cannot be mistaken for one.
    return {currentA,
            currentB,
            currentC,
            peakA,
            peakB,
            peakC,
            thresholdPos,
            secondLine ? thresholdPos2 : -1.0f,
            band ? bandTop : -1.0f,
            band ? bandHeight : 0.0f,
            band && markerAlternate ? 1.0f : 0.0f};
}

int EffectMeter::yFor(float p) const
{
    const float h = (float)getHeight();
    return (int)(h - juce::jlimit(0.0f, 1.0f, p) * h);
}

void EffectMeter::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float fw = (float)w, fh = (float)h;
    const int bw = showBothChannels ? narrowBarWidth : wideBarWidth;

    g.fillAll(backgroundColour);
    g.setColour(trackColour);
    g.fillRect(w - meterAreaWidth, 0, bw, h);
    if (showBothChannels)
        g.fillRect(w - secondBarOffset, 0, narrowBarWidth, h);
    if (meterC != nullptr)
        g.fillRect(0, 0, narrowBarWidth, h);

    // Peak lines take this colour at full brightness and the bars a darker shade of it, so a peak
    // resting on its bar stays visible.
    const auto fill = isColourSpecified(juce::Slider::rotarySliderFillColourId)
                          ? findColour(juce::Slider::rotarySliderFillColourId)
                          : defaultFillColour;
    const auto bar = fill.withMultipliedBrightness(barBrightness);

    const auto peakLine = [&](int x0, int x1, float peak)
    {
        const float y = (float)yFor(peak);
        g.setColour(fill);
        g.drawLine((float)x0, y, (float)x1, y, peakLineThickness);
    };

    if (showBothChannels)
    {
        const int yA = yFor(currentA), yB = yFor(currentB);
        g.setColour(bar);
        g.fillRect(w - meterAreaWidth, yA, narrowBarWidth, h - yA);
        g.fillRect(w - secondBarOffset, yB, narrowBarWidth, h - yB);
        peakLine(w - meterAreaWidth, w - meterAreaWidth + narrowBarWidth, peakA);
        peakLine(w - secondBarOffset, w - secondBarOffset + narrowBarWidth, peakB);
    }
    else
    {
        const int yA = yFor(currentA);
        g.setColour(bar);
        g.fillRect(w - meterAreaWidth, yA, wideBarWidth, h - yA);
        peakLine(w - meterAreaWidth, w, peakA);
    }

    // Drawn before the auxiliary bar, which shares the same 4 pixels at the left and covers the
    // band where they overlap.
    if (const auto [bandTop, bandHeight] = markerBand(); bandHeight > 0.0f)
    {
        g.setColour(markerAlternate ? alternateMarkerColour : markerColour);
        g.fillRect(0.0f, bandTop * fh, (float)narrowBarWidth, bandHeight * fh);
    }

    if (meterC != nullptr)
    {
        const int yC = yFor(currentC);
        g.setColour(defaultFillColour.withMultipliedBrightness(barBrightness));
        g.fillRect(0, yC, narrowBarWidth, h - yC);
        peakLine(0, narrowBarWidth, peakC);
    }

    // The 0 dB mark has the background's colour and comes after the bars, so it shows as a cut
    // through them.
    g.setColour(backgroundColour);
    g.fillRect(0.0f, zeroDbMark * fh, fw, 1.0f);

    // The fader's value is used as a position directly, without pos(), and the line spans only the
    // meter area.
    const float faderY = (float)((1.0 - juce::jlimit(0.0, 1.0, getValue())) * fh);
    g.setColour(faderColour);
    g.drawLine((float)(w - meterAreaWidth), faderY, fw, faderY, 1.0f);

    // The threshold lines use the fader colour, which is still set from the step above.
    if (meterC != nullptr)
    {
        const float y1 = (float)yFor(thresholdPos);
        g.drawLine(0.0f, y1, (float)narrowBarWidth, y1, 1.0f);
        if (std::abs(thresholdSpan) > 0.0f)
        {
            const float y2 = (float)yFor(thresholdPos2);
            g.drawLine(0.0f, y2, (float)narrowBarWidth, y2, 1.0f);
        }
    }
}
