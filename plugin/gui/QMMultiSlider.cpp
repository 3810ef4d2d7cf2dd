/*
 * Edits and draws a row of step values between 0 and 1. Mouse and wheel handlers write into
 * stepValues and ask for a repaint, and paint reads them back along with the playhead, window and
 * voice positions from the sequencer base. The values are relaxed atomics, so another thread can
 * read one while it is edited, but nothing orders changes across steps.
 */
#include "gui/QMMultiSlider.h"

#include "gui/SequencerVoiceDots.h"
#include "modulation/ModulationManager.h"
#include "processor/QMPluginProcessor.h"

#include <cmath>

QMMultiSlider::QMMultiSlider(ModulationManager* m) : owner(m)
{
    // 0.5 is the neutral middle: in bipolar mode such a bar has no height.
    for (auto& v : stepValues)
        v.store(0.5f, std::memory_order_relaxed);
    setColour(barColourId, juce::Colour(0xffffffff));
    setColour(currentColourId, juce::Colour(0xffff0000));
    setSize(defaultWidth, defaultHeight);
}

QMMultiSlider::~QMMultiSlider() = default;

void QMMultiSlider::resized()
{
    barHeight = getHeight() - topMargin;
}

void QMMultiSlider::setBipolar(bool shouldBeBipolar)
{
    // exchange returns the former state, so a call that changes nothing causes no repaint.
    if (bipolar.exchange(shouldBeBipolar, std::memory_order_relaxed) != shouldBeBipolar)
        requestRepaint();
}

void QMMultiSlider::setVoiceDotsHidden(bool hidden)
{
    if (voiceDotsHidden.exchange(hidden, std::memory_order_relaxed) != hidden)
        requestRepaint();
}

int QMMultiSlider::stepAt(int x) noexcept
{
    // Each step owns 9 px: x 0 to 8 is step 0 and 9 is step 1. A negative x also lands on step 0,
    // which mouseWheelMove has to allow for.
    for (int i = 0; i < numSteps; ++i)
        if (x < barPitch * (i + 1))
            return i;
    return -1;
}

void QMMultiSlider::edit(const juce::MouseEvent& event)
{
    const int i = stepAt(event.x);
    if (i >= 0)
    {
        // With a top margin of 12 and bars 68 high, y = 29 gives 1 - 17/68 = 0.75. Dragging above
        // or below the bars clamps to 1 or 0, and jmax guards the division when the component is
        // very flat.
        const float v =
            event.mods.isAltDown()
                ? 0.5f
                : juce::jlimit(0.0f, 1.0f,
                               1.0f - (float)(event.y - topMargin) / (float)juce::jmax(1, barHeight));
        stepValues[(size_t)i].store(v, std::memory_order_relaxed);
        repaint();
    }
    if (owner != nullptr)
        owner->signalStateChangeToHost();
}

void QMMultiSlider::mouseDown(const juce::MouseEvent& event)
{
    edit(event);
}

void QMMultiSlider::mouseDrag(const juce::MouseEvent& event)
{
    edit(event);
}

void QMMultiSlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A second call carrying the same event time is dropped, so one wheel event cannot move a bar
    // twice.
    if (event.eventTime == lastWheelTime)
        return;
    lastWheelTime = event.eventTime;
    if (event.mods.isAnyMouseButtonDown() || std::abs(wheel.deltaY) <= std::abs(wheel.deltaX))
        return;
    int i = stepAt(event.x);
    if (i < 0)
        return;
    // Left of the component stepAt reports 0, so the last bar wheeled is used instead.
    if (i == 0 && event.x < 0)
        i = lastWheeledStep;
    else
        lastWheeledStep = i;
    const float delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (delta == 0.0f || !std::isfinite(delta))
        return;
    auto& value = stepValues[(size_t)i];
    // Small deltas are raised to 0.01 with their sign kept: 0.003 moves by 0.01, while -0.2 stays
    // as it is.
    const float moved = value.load(std::memory_order_relaxed) +
                        (delta > 0.0f ? 1.0f : -1.0f) * juce::jmax(std::abs(delta), minimumWheelStep);
    value.store(juce::jlimit(0.0f, 1.0f, moved), std::memory_order_relaxed);
    repaint();
}

void QMMultiSlider::paint(juce::Graphics& g)
{
    const float span = (float)(barHeight - 2);
    const float top = (float)topMargin;
    const int current = getCurrentStep();
    // The window's end is exclusive, and 0 stands for the end of the whole row.
    const int last = windowEnd() == 0 ? numSteps - 1 : windowEnd() - 1;
    const bool bi = isBipolar();
    const bool showDots = !areVoiceDotsHidden() && owner != nullptr;
    // Left all false when dots are hidden, so the voice loop below draws none.
    const auto sounding =
        showDots ? findSoundingVoices(owner->getProcessor().instrument.get()) : std::array<bool, 16>{};

    for (int i = 0; i < numSteps; ++i)
    {
        const float x = (float)(firstBarX + barPitch * i);
        const float alpha = isOutsideWindow(i) ? outsideAlpha : 1.0f;
        if (i == current)
        {
            g.setColour(findColour(currentColourId).withMultipliedAlpha(alpha));
            g.fillEllipse(x + markerOffset, top - markerSize, markerSize, markerSize);
        }
        else
            g.setColour(findColour(barColourId).withMultipliedAlpha(alpha));

        const float v = valueAt(i);
        // Unipolar bars rise from the bottom, bipolar ones grow from the middle. With span 66 and
        // top 12, v = 0.75 fills 29.5 to 46 and v = 0.25 fills 46 to 62.5.
        if (!bi)
            g.fillRect(x, top + 1.0f + span - v * span, (float)barWidth, v * span);
        else if (v > 0.5f)
            g.fillRect(x, top + 1.0f + span - v * span, (float)barWidth, (v - 0.5f) * span);
        else
            g.fillRect(x, top + (float)barHeight / 2.0f, (float)barWidth, (0.5f - v) * span);

        // Resets the bar's colour and alpha, so the window markers look the same on every step.
        // They sit in separate rows and both show when start and end share a step.
        g.setColour(findColour(barColourId));
        if (i == last)
            g.fillEllipse(x + markerOffset, endMarkerY, markerSize, markerSize);
        if (i == getStart())
            g.fillEllipse(x + markerOffset, startMarkerY, markerSize, markerSize);

        for (int j = 0; j < numVoices; ++j)
        {
            if (!sounding[(size_t)j] || getVoiceStep(j) != i)
                continue;
            // Swaps the two colours so a dot stands out from the bar it lies on.
            const auto colour = findColour(i == current ? barColourId : currentColourId);
            g.setColour(colour.withAlpha(isOutsideVoiceWindow(i, j) ? outsideAlpha : 1.0f));
            g.fillEllipse(x + markerOffset, top + 2.0f + (float)j * span / 16.0f, markerSize, markerSize);
        }
    }

    if (bi)
    {
        g.setColour(juce::Colour(centreLineColour));
        const float c = std::floor(top + (float)barHeight / 2.0f);
        g.fillRect(1.0f, c, (float)getWidth() - 2.0f, 1.0f);
    }
}
