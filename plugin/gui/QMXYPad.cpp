/*
 * Turns mouse positions into an offset in 0..1 and adds modulation inputs to it. A press or drag
 * goes through moveTo into setOffset; setPosition and setVoicePosition read that offset through
 * place and publish the sums for paint and the getters. A new offset therefore moves the puck at
 * the next paint, but the outputs only at the next position call. The stores are relaxed and
 * independent, so a reader may briefly pair a new x with an old y.
 */
#include "gui/QMXYPad.h"

#include "modulation/ModulationManager.h"
#include "processor/QMColourScheme.h"

#include <cmath>

QMXYPad::QMXYPad(ModulationManager& o) : owner(o)
{
    setSize(padSize, padSize);
}

QMXYPad::~QMXYPad() = default;

float QMXYPad::clamp01(float x) noexcept
{
    // The finite test is needed because a NaN passes through jlimit unchanged. Infinity gives 0
    // here, not 1.
    return std::isfinite(x) ? juce::jlimit(0.0f, 1.0f, x) : 0.0f;
}

float QMXYPad::place(float input, float offset) noexcept
{
    // With an offset of 0.75, an input of 0.5 sums to 1.25 and lands on 1, while a NaN input
    // leaves 0.75.
    return clamp01(std::isfinite(input) ? input + offset : offset);
}

float QMXYPad::setPosition(float xInput, float yInput) noexcept
{
    const float x = place(xInput, getOffsetX());
    const float y = place(yInput, getOffsetY());
    currentX.store(x, std::memory_order_relaxed);
    outputX.store(x, std::memory_order_relaxed);
    currentY.store(y, std::memory_order_relaxed);
    outputInvertedY.store(1.0f - y, std::memory_order_relaxed);
    return y;
}

void QMXYPad::setVoicePosition(int voice, float xInput, float yInput) noexcept
{
    const float x = place(xInput, getOffsetX());
    const float y = place(yInput, getOffsetY());
    currentX.store(x, std::memory_order_relaxed);
    currentY.store(y, std::memory_order_relaxed);
    // slot clamps the voice to 0..15, so a number out of range writes the entry at the nearer end.
    // All voices share the one dot, which shows the last one written; the mono outputs stay as
    // they are.
    voiceX[slot(voice)].store(x, std::memory_order_relaxed);
    voiceInvertedY[slot(voice)].store(1.0f - y, std::memory_order_relaxed);
}

void QMXYPad::setOffset(float x, float y) noexcept
{
    offsetX.store(clamp01(x), std::memory_order_relaxed);
    offsetY.store(clamp01(y), std::memory_order_relaxed);
}

void QMXYPad::resetPosition() noexcept
{
    // The offset and the voice outputs keep their values, so the next setPosition starts from the
    // puck again.
    currentX.store(0.0f, std::memory_order_relaxed);
    currentY.store(0.0f, std::memory_order_relaxed);
    outputX.store(0.0f, std::memory_order_relaxed);
    outputInvertedY.store(1.0f, std::memory_order_relaxed);
}

void QMXYPad::randomizeOffset() noexcept
{
    // Drawn into locals because the evaluation order of function arguments is unspecified; this
    // way x always takes the first draw.
    const float x = random.uniform();
    const float y = random.uniform();
    setOffset(x, y);
}

void QMXYPad::moveTo(juce::Point<int> position)
{
    // At least 1, so an empty component does not divide by zero. On an 80-pixel pad a drag to x =
    // 100 gives 1.25, which setOffset clamps to 1.
    const float w = (float)juce::jmax(1, getWidth());
    const float h = (float)juce::jmax(1, getHeight());
    setOffset((float)position.x / w, (float)position.y / h);
    owner.signalStateChangeToHost();
}

void QMXYPad::mouseDown(const juce::MouseEvent& e)
{
    moveTo(e.getPosition());
}

void QMXYPad::mouseDrag(const juce::MouseEvent& e)
{
    moveTo(e.getPosition());
}

void QMXYPad::paint(juce::Graphics& g)
{
    const auto* scheme = owner.colourScheme;
    const auto track = scheme != nullptr ? scheme->track : juce::Colour(0xff393939);
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    g.setColour(track);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerRadius);

    // The offset scales the room the puck leaves, 80 - 12 = 68 pixels, so at 1 the puck touches
    // the far edge. The dot below uses the same spans plus half a puck, so without input it sits
    // in the middle of the hole.
    const float spanX = juce::jmax(0.0f, w - puckSize);
    const float spanY = juce::jmax(0.0f, h - puckSize);
    const juce::Rectangle<float> puck(getOffsetX() * spanX, getOffsetY() * spanY, puckSize, puckSize);
    g.setColour(juce::Colour(puckColour));
    g.fillEllipse(puck);
    g.setColour(track);
    g.fillEllipse(puck.withSizeKeepingCentre(holeSize, holeSize));

    const auto trace =
        isColourSpecified(traceColourId) ? findColour(traceColourId) : juce::Colour(traceDefault);
    const float half = puckSize * 0.5f;
    g.setColour(trace);
    g.fillEllipse(juce::Rectangle<float>(dotSize, dotSize)
                      .withCentre({getCurrentX() * spanX + half, getCurrentY() * spanY + half}));
}
