#include "gui/WaveformVisualizer.h"

#include "processor/QMColourScheme.h"
#include "processor/ZeziAudioProcessor.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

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

bool WaveformVisualizer::halveInto(const juce::Image& source, juce::Image& half, juce::Rectangle<int> area)
{
    const int w = source.getWidth() / 2, h = source.getHeight() / 2;
    if (source.getFormat() != juce::Image::ARGB || w <= 0 || h <= 0)
        return false;
    if (!half.isValid() || half.getWidth() != w || half.getHeight() != h ||
        half.getFormat() != juce::Image::ARGB)
    {
        half = juce::Image(juce::Image::ARGB, w, h, false);
        area = half.getBounds();
    }
    area = area.getIntersection(half.getBounds());
    const juce::Image::BitmapData in(source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out(half, juce::Image::BitmapData::writeOnly);
    if (in.pixelStride != 4 || out.pixelStride != 4)
        return false;
    // Each channel of each 2 x 2 block, averaged and rounded as the renderer's bilinear fill rounds a
    // sample that falls midway between four pixels: two channels at a time, in 16-bit lanes.
    constexpr std::uint32_t lanes = 0x00ff00ffu, rounding = 0x00020002u;
    const auto load = [](const juce::uint8* p)
    {
        std::uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* top = in.getLinePointer(2 * y);
        const auto* bottom = in.getLinePointer(2 * y + 1);
        auto* line = out.getLinePointer(y);
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const std::uint32_t a = load(top + 8 * x), b = load(top + 8 * x + 4), c = load(bottom + 8 * x),
                                d = load(bottom + 8 * x + 4);
            const std::uint32_t even = (a & lanes) + (b & lanes) + (c & lanes) + (d & lanes) + rounding;
            const std::uint32_t odd =
                ((a >> 8) & lanes) + ((b >> 8) & lanes) + ((c >> 8) & lanes) + ((d >> 8) & lanes) + rounding;
            const std::uint32_t v = ((even >> 2) & lanes) | (((odd >> 2) & lanes) << 8);
            std::memcpy(line + 4 * x, &v, sizeof v);
        }
    }
    return true;
}

void WaveformVisualizer::clearArea(juce::Image& picture, juce::Rectangle<int> area)
{
    area = area.getIntersection(picture.getBounds());
    if (area.isEmpty())
        return;
    juce::Image::BitmapData data(picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                 juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memset(data.getLinePointer(y), 0, (size_t)(area.getWidth() * data.pixelStride));
}

juce::Rectangle<int> WaveformVisualizer::halfAreaOf(juce::Rectangle<int> area)
{
    // Picture areas lie inside the picture, so never below zero.
    if (area.isEmpty())
        return {};
    return juce::Rectangle<int>::leftTopRightBottom(area.getX() / 2, area.getY() / 2,
                                                    (area.getRight() + 1) / 2, (area.getBottom() + 1) / 2)
        .expanded(1);
}

bool WaveformVisualizer::drawsHalved(const juce::Graphics& g, const juce::Image& source)
{
    return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f && source.getWidth() / 2 >= 2;
}

void WaveformVisualizer::drawHalved(juce::Graphics& g, const juce::Image& source, juce::Image& half)
{
    drawHalvedPicture(g, source, half, drawsHalved(g, source) && halveInto(source, half));
}

void WaveformVisualizer::drawHalvedPicture(juce::Graphics& g, const juce::Image& source,
                                           const juce::Image& half, bool halfFollows)
{
    const int w = source.getWidth() / 2, h = source.getHeight() / 2;
    const auto scaled = [&]
    {
        g.drawImageTransformed(source, juce::AffineTransform::scale(0.5f, 0.5f));
    };
    // At one device pixel per point the picture is halved here and drawn as it is, but for its last
    // column, which the renderer's fill takes from the picture's edge: the same pixels as the scaled fill
    // over the whole, at a fraction of its cost.
    if (!halfFollows)
    {
        scaled();
        return;
    }
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(0, 0, w - 1, h);
        g.drawImageAt(half, 0, 0);
    }
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(w - 1, 0, 1, h);
    scaled();
}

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
    const bool firstLook = !traceShown;
    if (!scopeTraceMoved())
        return;
    const auto before = strokeArea;
    buildStroke(getWidth(), getHeight());
    // Requests not served yet add up; a first look repaints the whole display.
    repaintArea = firstLook ? getLocalBounds() : repaintArea.getUnion(changedArea(before));
    requestRepaint();
}

void WaveformVisualizer::repaintOwner()
{
    if (responseMode || repaintArea.isEmpty())
        repaint();
    else
        repaint(repaintArea);
    repaintArea = {};
}

juce::Rectangle<int> WaveformVisualizer::changedArea(juce::Rectangle<int> before) const
{
    return halfAreaOf(before.getUnion(strokeArea)).getIntersection(getLocalBounds());
}

void WaveformVisualizer::buildStroke(int w, int h)
{
    trace.clear();
    stroke.clear();
    strokeSize = {w, h};
    strokeDrawn = false;
    strokeArea = {};
    const int n = (int)shownTrace.size();
    if (n == 0 || w <= 0 || h <= 0)
        return;
    const float step = 2.0f * (float)(w + 1) / (float)n;
    const float fh = (float)h;
    for (int i = 0; i < n; ++i)
    {
        const float sample = juce::jlimit(-sampleLimit, sampleLimit,
                                          finiteOrZero(std::bit_cast<float>(shownTrace[(size_t)i])));
        const float x = (float)i * step, y = fh - fh * sample;
        if (i == 0)
            trace.startNewSubPath(x, y);
        else
            trace.lineTo(x, y);
    }
    // What Graphics::strokePath fills in a picture, kept to know the pixels it reaches.
    juce::PathStrokeType(strokeThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath(stroke, trace);
    strokeArea =
        stroke.getBounds().getSmallestIntegerContainer().expanded(1).getIntersection({0, 0, 2 * w, 2 * h});
}

void WaveformVisualizer::updatePicture()
{
    if (strokeDrawn)
        return;
    staleHalf = staleHalf.getUnion(halfAreaOf(pictureArea.getUnion(strokeArea)));
    clearArea(image, pictureArea);
    if (!stroke.isEmpty())
    {
        // Clipped to what the stroke reaches, so the renderer sizes its edge table by the stroke alone.
        juce::Graphics ig(image);
        ig.reduceClipRegion(strokeArea);
        ig.setColour(curveColour);
        ig.fillPath(stroke);
    }
    pictureArea = strokeArea;
    strokeDrawn = true;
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
    {
        image = juce::Image(juce::Image::ARGB, 2 * w, 2 * h, true);
        pictureArea = {};
        staleHalf = {0, 0, w, h};
        strokeDrawn = false;
    }
    needsNewImages = false;
    if (!enabled)
        return;
    if (responseMode)
    {
        juce::Graphics ig(image);
        drawResponse(ig, w, h);
        if (g.clipRegionIntersects({0, 0, w, h}))
            drawHalved(g, image, halfImage);
        return;
    }
    paintScope(g, w, h);
}

void WaveformVisualizer::paintScope(juce::Graphics& g, int w, int h)
{
    // The timer's trace is drawn as it saw it, so what it asked to repaint covers what changed; without
    // the timer a paint looks at the buffer itself.
    if ((!traceShown || !isTimerRunning()) && scopeTraceMoved())
        buildStroke(w, h);
    else if (strokeSize != juce::Point<int>(w, h))
        buildStroke(w, h);
    updatePicture();
    if (!g.clipRegionIntersects({0, 0, w, h}))
        return;
    const bool halfFollows = drawsHalved(g, image) && halveInto(image, halfImage, staleHalf);
    if (halfFollows)
        staleHalf = {};
    drawHalvedPicture(g, image, halfImage, halfFollows);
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
