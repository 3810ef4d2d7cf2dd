#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

// Paints a component as the software renderer does and notes every text the drawing cut short with dots
// or let run past its clip. It sees every path a look and feel or a control draws text by, since all of
// them end in glyphs. (Fitted text may narrow its letters down to its minimum scale first: that is no cut.)
namespace probes
{
struct CutText
{
    enum class Kind
    {
        dotted,
        clipped
    };
    Kind kind;
    // Where, in the painted component's own coordinates (unscaled).
    juce::Rectangle<float> area;
};

inline const char* kindName(CutText::Kind k)
{
    switch (k)
    {
    case CutText::Kind::dotted:
        return "cut short with dots";
    case CutText::Kind::clipped:
        return "clipped";
    }
    return "";
}

class TextRecordingContext : public juce::LowLevelGraphicsContext
{
public:
    TextRecordingContext(const juce::Image& image, float scale) : inner(image), scaleFactor(scale)
    {
        inner.addTransform(juce::AffineTransform::scale(scale));
        transform = juce::AffineTransform::scale(scale);
    }

    std::vector<CutText> found;
    // The baselines the visible text was drawn on, in device pixels.
    std::set<int> baselines;
    // The ink of every visible glyph, in the painted component's own coordinates (unscaled).
    std::vector<juce::Rectangle<float>> glyphAreas;

    bool isVectorDevice() const override { return false; }
    void setOrigin(juce::Point<int> p) override
    {
        transform = juce::AffineTransform::translation(p.toFloat()).followedBy(transform);
        inner.setOrigin(p);
    }
    void addTransform(const juce::AffineTransform& t) override
    {
        transform = t.followedBy(transform);
        inner.addTransform(t);
    }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle(const juce::Rectangle<int>& r) override { return inner.clipToRectangle(r); }
    bool clipToRectangleList(const juce::RectangleList<int>& r) override
    {
        return inner.clipToRectangleList(r);
    }
    void excludeClipRectangle(const juce::Rectangle<int>& r) override { inner.excludeClipRectangle(r); }
    void clipToPath(const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath(p, t); }
    void clipToImageAlpha(const juce::Image& i, const juce::AffineTransform& t) override
    {
        inner.clipToImageAlpha(i, t);
    }
    bool clipRegionIntersects(const juce::Rectangle<int>& r) override
    {
        return inner.clipRegionIntersects(r);
    }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override
    {
        stack.push_back({transform, fill});
        inner.saveState();
    }
    void restoreState() override
    {
        pop();
        inner.restoreState();
    }
    void beginTransparencyLayer(float opacity) override
    {
        stack.push_back({transform, fill});
        inner.beginTransparencyLayer(opacity);
    }
    void endTransparencyLayer() override
    {
        pop();
        inner.endTransparencyLayer();
    }
    void setFill(const juce::FillType& f) override
    {
        fill = f;
        inner.setFill(f);
    }
    void setOpacity(float o) override
    {
        fill.setOpacity(o);
        inner.setOpacity(o);
    }
    void setInterpolationQuality(juce::Graphics::ResamplingQuality q) override
    {
        inner.setInterpolationQuality(q);
    }
    void fillRect(const juce::Rectangle<int>& r, bool replace) override
    {
        dots = 0;
        inner.fillRect(r, replace);
    }
    void fillRect(const juce::Rectangle<float>& r) override { inner.fillRect(r); }
    void fillRectList(const juce::RectangleList<float>& r) override { inner.fillRectList(r); }
    void fillPath(const juce::Path& p, const juce::AffineTransform& t) override
    {
        dots = 0;
        inner.fillPath(p, t);
    }
    void drawImage(const juce::Image& i, const juce::AffineTransform& t) override { inner.drawImage(i, t); }
    void drawLine(const juce::Line<float>& l) override { inner.drawLine(l); }
    void setFont(const juce::Font& f) override { inner.setFont(f); }
    const juce::Font& getFont() override { return inner.getFont(); }

    void drawGlyph(int glyph, const juce::AffineTransform& t) override
    {
        inner.drawGlyph(glyph, t);
        // Text drawn in a fully transparent colour (a combo box that shows only its icon) shows nothing.
        const float alpha = fill.getOpacity() * (fill.isColour() ? fill.colour.getFloatAlpha() : 1.0f);
        if (alpha < 0.01f)
            return;
        const auto& font = inner.getFont();
        juce::Path outline;
        if (auto typeface = font.getTypefacePtr())
            typeface->getOutlineForGlyph(glyph, outline);
        if (outline.isEmpty())
            return;
        const auto toUser =
            juce::AffineTransform::scale(font.getHeight() * font.getHorizontalScale(), font.getHeight())
                .followedBy(t);
        const auto ink = outline.getBoundsTransformed(toUser);
        const auto inDevice = ink.transformedBy(transform);
        baselines.insert(juce::roundToInt(
            juce::Point<float>(t.getTranslationX(), t.getTranslationY()).transformedBy(transform).y));
        const auto where = inDevice.transformedBy(juce::AffineTransform::scale(1.0f / scaleFactor));
        glyphAreas.push_back(where);

        dots = glyph == dotGlyph(font) ? dots + 1 : 0;
        if (dots == 3)
            found.push_back({CutText::Kind::dotted, where});

        // Half a pixel of anti-aliased ink may stray past the clip without losing a letter.
        const auto clip = inner.getClipBounds().toFloat().expanded(0.5f);
        if (!clip.contains(ink))
            found.push_back({CutText::Kind::clipped, where});
    }

private:
    static int dotGlyph(const juce::Font& font)
    {
        juce::Array<int> glyphs;
        juce::Array<float> xs;
        font.getGlyphPositions(".", glyphs, xs);
        return glyphs.isEmpty() ? -1 : glyphs.getFirst();
    }

    void pop()
    {
        if (stack.empty())
            return;
        transform = stack.back().transform;
        fill = stack.back().fill;
        stack.pop_back();
    }

    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
    };
    juce::LowLevelGraphicsSoftwareRenderer inner;
    float scaleFactor;
    juce::AffineTransform transform;
    juce::FillType fill;
    std::vector<State> stack;
    int dots = 0;
};

// Paints the component (and its children) at the scale and returns what text it cut, with the picture.
inline std::vector<CutText> findCutText(juce::Component& c, float scale, juce::Image* picture = nullptr,
                                        juce::Colour background = juce::Colours::black)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, juce::roundToInt((float)c.getWidth() * scale)),
                      juce::jmax(1, juce::roundToInt((float)c.getHeight() * scale)), true,
                      juce::SoftwareImageType());
    TextRecordingContext context(image, scale);
    {
        juce::Graphics g(context);
        g.fillAll(background);
        c.paintEntireComponent(g, false);
    }
    if (picture != nullptr)
        *picture = image;
    return context.found;
}

// The text a label or a text button shows; empty for anything else.
inline juce::String shownText(const juce::Component& c)
{
    if (auto* label = dynamic_cast<const juce::Label*>(&c))
        return label->getText();
    if (auto* button = dynamic_cast<const juce::Button*>(&c))
        return button->getButtonText();
    return {};
}

struct DrawnText
{
    const juce::Component* component;
    juce::String text;
    // The union of its glyphs' ink, in the root's coordinates.
    juce::Rectangle<float> ink;
};

// The ink of what each label and text button showing inside the root draws, each painted on its own.
inline std::vector<DrawnText> drawnTexts(juce::Component& root)
{
    std::vector<DrawnText> found;
    juce::Image image(juce::Image::ARGB, juce::jmax(1, root.getWidth()), juce::jmax(1, root.getHeight()),
                      true, juce::SoftwareImageType());
    std::function<void(juce::Component&)> visit = [&](juce::Component& c)
    {
        if (!c.isVisible())
            return;
        if (const auto text = shownText(c); text.isNotEmpty() && &c != &root)
        {
            TextRecordingContext context(image, 1.0f);
            {
                juce::Graphics g(context);
                g.setOrigin(root.getLocalPoint(&c, juce::Point<int>()));
                c.paintEntireComponent(g, false);
            }
            juce::Rectangle<float> ink;
            for (const auto& glyph : context.glyphAreas)
                ink = ink.isEmpty() ? glyph : ink.getUnion(glyph);
            if (!ink.isEmpty())
                found.push_back({&c, text, ink});
        }
        for (auto* child : c.getChildren())
            visit(*child);
    };
    visit(root);
    return found;
}

// Texts inside the root that run into each other: two on one line with less than `gap` pixels of space
// between their letters ("DC BLOCKINVERT L"), or any two whose letters share pixels.
inline juce::StringArray findTextsRunTogether(juce::Component& root, float gap)
{
    const auto texts = drawnTexts(root);
    juce::StringArray found;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
        {
            const auto& a = texts[i].ink;
            const auto& b = texts[j].ink;
            const float shared = juce::jmin(a.getBottom(), b.getBottom()) - juce::jmax(a.getY(), b.getY());
            const bool oneLine = shared > 0.5f * juce::jmin(a.getHeight(), b.getHeight());
            const float apart = juce::jmax(b.getX() - a.getRight(), a.getX() - b.getRight());
            if (a.intersects(b) || (oneLine && apart < gap))
                found.add("\"" + texts[i].text + "\" " + a.toString() + " runs into \"" + texts[j].text +
                          "\" " + b.toString());
        }
    return found;
}

// Every label and text button showing inside the root whose text its drawing spreads over more lines than
// it has words: a word broken across lines ("S / t / age 1").
inline juce::StringArray findBrokenWords(juce::Component& root)
{
    juce::StringArray found;
    std::function<void(juce::Component&)> visit = [&](juce::Component& c)
    {
        if (!c.isVisible())
            return;
        const auto text = shownText(c);
        if (text.isNotEmpty() && c.getWidth() > 0 && c.getHeight() > 0)
        {
            juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true,
                              juce::SoftwareImageType());
            TextRecordingContext context(image, 1.0f);
            {
                juce::Graphics g(context);
                c.paintEntireComponent(g, false);
            }
            juce::StringArray words;
            words.addTokens(text, " \n", "");
            words.removeEmptyStrings();
            if ((int)context.baselines.size() > words.size())
                found.add("\"" + text + "\" is broken over " + juce::String((int)context.baselines.size()) +
                          " lines");
        }
        for (auto* child : c.getChildren())
            visit(*child);
    };
    visit(root);
    return found;
}
} // namespace probes
