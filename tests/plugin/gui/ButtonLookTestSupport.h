#pragma once

#include "gui/controls/QMButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/DrawingProbes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace buttonlooks
{
// Stands in for the instrument's sounding voices.
struct FakeVoices : ModulationManager::VoiceActivity
{
    std::array<bool, ModulationManager::numVoices> sounding{};
    bool isVoiceActive(int voice) override
    {
        return voice >= 0 && voice < (int)sounding.size() && sounding[(size_t)voice];
    }
};

// A processor's modulation row with one button pin wired to a fake voice source.
class ModulatedButton
{
public:
    ModulatedButton()
    {
        processor.modulationManager->setVoiceActivity(&voices);
        pin = std::make_unique<PinComponent>(*processor.modulationManager, false, false);
        // A control pin leaves the row's list when it goes.
        pin->isControlPin = true;
        button.companion = pin.get();
    }
    ~ModulatedButton()
    {
        button.companion = nullptr;
        pin.reset();
        processor.modulationManager->setVoiceActivity(nullptr);
    }

    // Sets the summed value and, for each listed voice, makes it sound with its own value.
    void modulate(float sum, std::initializer_list<std::pair<int, float>> soundingVoices = {})
    {
        pin->setValue(sum);
        voices.sounding.fill(false);
        for (auto [voice, value] : soundingVoices)
        {
            voices.sounding[(size_t)voice] = true;
            pin->setVoiceValue(value, voice);
        }
    }

    ZeziAudioProcessor processor;
    FakeVoices voices;
    std::unique_ptr<PinComponent> pin;
    QMButton button;
};

// A look linked to a scheme of one skin.
template <class Look> struct SkinnedLook
{
    explicit SkinnedLook(probes::Skin skin) : scheme(probes::makeScheme(skin))
    {
        look.colourScheme = &scheme;
        look.applyColourScheme();
    }
    QMColourScheme scheme;
    Look look;
};

inline std::string skinLabel(const ::testing::TestParamInfo<probes::Skin>& info)
{
    return probes::skinName(info.param);
}

// Renders a component with a look that is set only for the rendering.
inline juce::Image renderWithLook(juce::Component& component, juce::LookAndFeel& look)
{
    component.setLookAndFeel(&look);
    auto image = probes::render(component);
    component.setLookAndFeel(nullptr);
    return image;
}

// Premultiplied mean of the channels: linear under compositing, so partial coverage lands in between.
inline float brightness(juce::Colour c)
{
    return c.getFloatAlpha() * (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f;
}

inline bool near(juce::Colour actual, juce::Colour expected, int tolerance = 8)
{
    return std::abs(actual.getAlpha() - expected.getAlpha()) <= tolerance &&
           std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs(actual.getBlue() - expected.getBlue()) <= tolerance;
}

inline bool nearColour(juce::Colour actual, juce::Colour expected)
{
    return near(actual, expected);
}

// Compares region averages with a readable message.
#define EXPECT_AREA_COLOUR(image, area, expected)                                                            \
    EXPECT_PRED2(buttonlooks::nearColour, probes::average(image, area), expected)                            \
        << "area " << (area).toString() << " is " << probes::average(image, area).toDisplayString(true)      \
        << ", expected " << (expected).toDisplayString(true)

// The highest alpha in a region.
inline int maxAlpha(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax(best, (int)image.getPixelAt(x, y).getAlpha());
    return best;
}

// The rows (first, one past last) holding pixels with any alpha; {0, 0} when none.
inline std::pair<int, int> inkRows(const juce::Image& image, int minAlpha = 40)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() >= minAlpha)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

// A renderer that notes every non-finite coordinate, size or transform it is asked to draw.
class FiniteCheckingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit FiniteCheckingContext(const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer(image)
    {
    }

    int nonFinite = 0;
    int drawCalls = 0;

    void addTransform(const juce::AffineTransform& t) override
    {
        check(t);
        LowLevelGraphicsSoftwareRenderer::addTransform(t);
    }
    void fillRect(const juce::Rectangle<int>& r, bool replace) override
    {
        ++drawCalls;
        LowLevelGraphicsSoftwareRenderer::fillRect(r, replace);
    }
    void fillRect(const juce::Rectangle<float>& r) override
    {
        ++drawCalls;
        check(r);
        LowLevelGraphicsSoftwareRenderer::fillRect(r);
    }
    void fillRectList(const juce::RectangleList<float>& list) override
    {
        ++drawCalls;
        for (auto& r : list)
            check(r);
        LowLevelGraphicsSoftwareRenderer::fillRectList(list);
    }
    void fillPath(const juce::Path& path, const juce::AffineTransform& t) override
    {
        ++drawCalls;
        check(t);
        for (juce::Path::Iterator it(path); it.next();)
            for (float v : {it.x1, it.y1, it.x2, it.y2, it.x3, it.y3})
                note(v);
        LowLevelGraphicsSoftwareRenderer::fillPath(path, t);
    }
    void drawGlyph(int glyph, const juce::AffineTransform& t) override
    {
        ++drawCalls;
        check(t);
        LowLevelGraphicsSoftwareRenderer::drawGlyph(glyph, t);
    }
    void drawLine(const juce::Line<float>& line) override
    {
        ++drawCalls;
        for (float v : {line.getStartX(), line.getStartY(), line.getEndX(), line.getEndY()})
            note(v);
        LowLevelGraphicsSoftwareRenderer::drawLine(line);
    }
    void setFont(const juce::Font& font) override
    {
        note(font.getHeight());
        LowLevelGraphicsSoftwareRenderer::setFont(font);
    }

private:
    void note(float v)
    {
        if (!std::isfinite(v))
            ++nonFinite;
    }
    void check(const juce::Rectangle<float>& r)
    {
        for (float v : {r.getX(), r.getY(), r.getWidth(), r.getHeight()})
            note(v);
    }
    void check(const juce::AffineTransform& t)
    {
        for (float v : {t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12})
            note(v);
    }
};

// A component painted by its look into a small image through the checking context, whatever its size.
inline int countNonFinite(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, 64, 64, true);
    FiniteCheckingContext context(image);
    juce::Graphics g(context);
    component.paintEntireComponent(g, false);
    return context.nonFinite;
}
} // namespace buttonlooks
