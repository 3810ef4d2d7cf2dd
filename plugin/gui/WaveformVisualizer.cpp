#include "gui/WaveformVisualizer.h"

#include "processor/QMColourScheme.h"
#include "processor/ZeziAudioProcessor.h"

#include <bit>
#include <cmath>

namespace
{
const juce::Colour curveColour{0xffffffff};
const juce::Colour fallbackBackground{0xff222222};
// Values far outside the picture are drawn as if at this limit, so a wild value never reaches the path.
constexpr float sampleLimit = 8.0f;

float finiteOrZero(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}
} // namespace

WaveformVisualizer::WaveformVisualizer(QMColourScheme* scheme, ZeziAudioProcessor* owner,
                                       QMPluginEditor* editor)
    : colourScheme(scheme), processor(owner), pluginEditor(editor),
      lastResponseStamp(juce::Time::currentTimeMillis())
{
    if (processor != nullptr)
        buffer = processor->scopeBuffer;
}

WaveformVisualizer::~WaveformVisualizer()
{
    stopTimer();
}

void WaveformVisualizer::start()
{
    traceShown = false;
    startTimer(timerIntervalMs);
}

void WaveformVisualizer::stop()
{
    stopTimer();
}

void WaveformVisualizer::timerCallback()
{
    if (responseMode)
    {
        const auto stamp = processor != nullptr
                               ? processor->lastMeasurementTime.load(std::memory_order_relaxed)
                               : lastResponseStamp;
        if (stamp != lastResponseStamp)
        {
            lastResponseStamp = stamp;
            requestRepaint();
        }
        return;
    }
    if (scopeTraceMoved())
        requestRepaint();
}

bool WaveformVisualizer::scopeTraceMoved()
{
    // The trace as drawn: the ring from the write position on. Silence written at a new position draws
    // the same picture.
    const int n = (int)buffer.size();
    int start = processor != nullptr ? (int)processor->scopeWritePos.load(std::memory_order_relaxed) : 0;
    start = n > 0 ? ((start % n) + n) % n : 0;
    bool moved = !traceShown || shownTrace.size() != buffer.size();
    shownTrace.resize(buffer.size());
    for (int i = 0; i < n; ++i)
    {
        const auto v =
            std::bit_cast<std::uint32_t>(buffer[(size_t)((start + i) % n)].load(std::memory_order_relaxed));
        // Compared by bits, so a value that is not a number counts as unchanged while it stays.
        moved = moved || v != shownTrace[(size_t)i];
        shownTrace[(size_t)i] = v;
    }
    traceShown = true;
    return moved;
}

juce::Colour WaveformVisualizer::backgroundColour() const
{
    return colourScheme != nullptr ? colourScheme->panelBackground : fallbackBackground;
}

void WaveformVisualizer::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour(backgroundColour());
    if (responseMode)
        g.fillAll();
    else
        g.fillRoundedRectangle(0.0f, 0.0f, (float)w, (float)h, cornerSize);
    if (w <= 0 || h <= 0)
        return;

    // A resized display needs a picture of its new size too.
    if (!image.isValid() || needsNewImages || image.getWidth() != 2 * w || image.getHeight() != 2 * h)
        image = juce::Image(juce::Image::ARGB, 2 * w, 2 * h, true);

    if (enabled)
    {
        if (!responseMode)
            image.clear(image.getBounds());
        juce::Graphics ig(image);
        if (responseMode)
            drawResponse(ig, w, h);
        else
            drawWaveform(ig, w, h);
        if (g.clipRegionIntersects({0, 0, w, h}))
            g.drawImageTransformed(
                image, juce::AffineTransform::scale((float)w / (float)(2 * w), (float)h / (float)(2 * h)));
    }
    needsNewImages = false;
}

void WaveformVisualizer::drawWaveform(juce::Graphics& g, int w, int h) const
{
    const int n = (int)buffer.size();
    if (n == 0)
        return;
    g.setColour(curveColour);

    int start = processor != nullptr ? (int)processor->scopeWritePos.load(std::memory_order_relaxed) : 0;
    start = ((start % n) + n) % n;

    const float step = 2.0f * (float)(w + 1) / (float)n;
    const float fh = (float)h;
    juce::Path path;
    for (int i = 0; i < n; ++i)
    {
        const float sample =
            juce::jlimit(-sampleLimit, sampleLimit, finiteOrZero(buffer[(size_t)((start + i) % n)].load()));
        const float x = (float)i * step, y = fh - fh * sample;
        if (i == 0)
            path.startNewSubPath(x, y);
        else
            path.lineTo(x, y);
    }
    g.strokePath(path, juce::PathStrokeType(strokeThickness, juce::PathStrokeType::mitered,
                                            juce::PathStrokeType::butt));
}

void WaveformVisualizer::drawResponse(juce::Graphics& g, int w, int h) const
{
    const int n = (int)buffer.size();
    if (n == 0)
        return;
    g.fillAll(backgroundColour());
    g.setColour(curveColour);

    const float height2 = 2.0f * (float)h;
    const float span = 2.0f * (float)w - 2.0f * responseInset;
    const auto heightAt = [&](int i)
    {
        return juce::jlimit(-sampleLimit * height2, sampleLimit * height2,
                            finiteOrZero(buffer[(size_t)i].load()));
    };
    juce::Path path;
    path.startNewSubPath(responseInset, height2 - heightAt(0));
    for (int i = 1; i < n; ++i)
        path.lineTo(responseInset + span * std::sqrt((float)i / (float)n), height2 - heightAt(i));
    g.strokePath(path, juce::PathStrokeType(strokeThickness, juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded));
}
