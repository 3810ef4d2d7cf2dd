/*
 * Feeds the looks extreme sizes, non-finite modulation and odd font settings, and checks that no
 * shape with a NaN or infinite coordinate reaches the renderer. The test first collects named
 * rows, each a function that builds its components, paints them through a counting renderer and
 * returns the number of bad shapes. A single loop at the end runs them all and expects 0 from
 * each. The looks and the scheme are shared between rows, so they have to live until that loop is
 * done.
 */
#include "gui/DynamicSliderLookAndFeel.h"
#include "gui/QMLookAndFeelWindowButton.h"
#include "gui/QMRoundedComponent.h"
#include "plugin/gui/LookTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace looktest;

namespace
{
// A software renderer that notes every shape handed to it with a non-finite coordinate.
struct FiniteShapeWatcher : juce::LowLevelGraphicsSoftwareRenderer
{
    explicit FiniteShapeWatcher(const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer(image) {}

    static bool finite(juce::Rectangle<float> r)
    {
        return std::isfinite(r.getX()) && std::isfinite(r.getY()) && std::isfinite(r.getWidth()) &&
               std::isfinite(r.getHeight());
    }
    // A single bad element is enough to spoil the points it is applied to, so all six are checked.
    static bool finite(const juce::AffineTransform& t)
    {
        for (float v : {t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12})
            if (!std::isfinite(v))
                return false;
        return true;
    }

    void fillPath(const juce::Path& p, const juce::AffineTransform& t) override
    {
        // Path and transform are tested separately, since a finite path can still be sent off by a
        // bad transform. The shape is counted first and then drawn as usual, so the painting code
        // runs on unchanged.
        nonFinite += (finite(p.getBounds()) && finite(t)) ? 0 : 1;
        juce::LowLevelGraphicsSoftwareRenderer::fillPath(p, t);
    }
    void fillRect(const juce::Rectangle<float>& r) override
    {
        nonFinite += finite(r) ? 0 : 1;
        juce::LowLevelGraphicsSoftwareRenderer::fillRect(r);
    }
    void drawLine(const juce::Line<float>& l) override
    {
        // The rectangle spanned by the two end points carries all four coordinates, which lets the
        // rectangle check serve for lines too.
        nonFinite += finite(juce::Rectangle<float>(l.getStart(), l.getEnd())) ? 0 : 1;
        juce::LowLevelGraphicsSoftwareRenderer::drawLine(l);
    }
    int nonFinite = 0;
};

// Paints a component through the watcher; returns the number of non-finite shapes.
int paintWatched(juce::Component& c)
{
    // Only the image is limited, the component keeps its size. At 10000 px square an ARGB image
    // would take 400 MB, against 16 MB at 2000, and a size of 0 still needs one pixel to draw on.
    juce::Image image(juce::Image::ARGB, juce::jlimit(1, 2000, c.getWidth()),
                      juce::jlimit(1, 2000, c.getHeight()), true);
    FiniteShapeWatcher watcher(image);
    juce::Graphics g(watcher);
    c.paintEntireComponent(g, false);
    return watcher.nonFinite;
}

// The same count for look methods that draw straight into a graphics context and have no component
// to paint.
int drawWatched(int w, int h, const std::function<void(juce::Graphics&)>& paint)
{
    juce::Image image(juce::Image::ARGB, juce::jlimit(1, 2000, w), juce::jlimit(1, 2000, h), true);
    FiniteShapeWatcher watcher(image);
    juce::Graphics g(watcher);
    paint(g);
    return watcher.nonFinite;
}

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
} // namespace

TEST(QMLookAndFeelBadInput, SizesPropertiesAndSumsNeverBreakTheDrawing)
{
    // Declared before the looks because they keep a pointer to it; locals are destroyed in reverse
    // order, so the scheme outlives them.
    auto scheme = probes::makeScheme(probes::Skin::dark);
    QMLookAndFeel look;
    look.colourScheme = &scheme;
    // Has to follow the assignment above, as it works from the scheme the look points to.
    look.applyColourScheme();
    look.tooltipsShown = true;
    DynamicSliderLookAndFeel pillLook;
    pillLook.colourScheme = &scheme;

    struct Row
    {
        std::string name;
        // Runs only in the loop at the end, when the loops that built the rows are over. Loop
        // variables are therefore captured by value, and only the looks declared above by
        // reference.
        std::function<int()> run; // returns the number of non-finite shapes drawn
    };
    std::vector<Row> rows;

    // No room at all, a single pixel, and a size far beyond any real control. Insets and line
    // widths exceed the first two, which is where negative sizes and divisions by zero would show.
    for (int size : {0, 1, 10000})
    {
        const auto tag = std::to_string(size) + " px ";
        for (auto style : {juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::LinearVertical})
            rows.push_back({tag + (style == juce::Slider::LinearVertical ? "capsule" : "knob"),
                            [&, size, style]
                            {
                                ModulatedKnob rig(look, 1, 0.5);
                                rig.knob.setSliderStyle(style);
                                rig.knob.setSize(size, size);
                                // A pin value and a sounding voice with its own value bring the
                                // modulation drawing into play, so that it too is tried at these
                                // sizes.
                                rig.pin.setValue(0.4f);
                                rig.voices.sounding[0] = true;
                                rig.pin.setVoiceValue(-0.2f, 0);
                                return paintWatched(rig.knob);
                            }});
        rows.push_back({tag + "pill slider", [&, size]
                        {
                            QMSlider s;
                            s.setSliderStyle(juce::Slider::LinearHorizontal);
                            s.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
                            s.setDisplayFlag(true);
                            s.setLookAndFeel(&pillLook);
                            // A flat shape, five times as wide as it is high. The 1 px row comes
                            // out with height 0 by integer division, so width and height are not
                            // both zero or both positive.
                            s.setSize(size, size / 5);
                            // Painting asks the component for its look, so the count must be taken
                            // before the look is detached.
                            const int n = paintWatched(s);
                            s.setLookAndFeel(nullptr);
                            return n;
                        }});
        rows.push_back({tag + "combo", [&, size]
                        {
                            juce::ComboBox box;
                            box.setLookAndFeel(&look);
                            box.setSize(size, size);
                            const int n = paintWatched(box);
                            box.setLookAndFeel(nullptr);
                            return n;
                        }});
        rows.push_back({tag + "panel", [size]
                        {
                            QMRoundedComponent panel;
                            // Switches on the square top and both insets, so the extra geometry
                            // they need is worked out at the extreme sizes as well.
                            panel.squareTop = true;
                            panel.insetLeft = panel.insetRight = true;
                            panel.setColour(juce::Slider::backgroundColourId, juce::Colours::grey);
                            panel.setSize(size, size);
                            return paintWatched(panel);
                        }});
        rows.push_back({tag + "window parts", [&, size]
                        {
                            // The look returns a new button that belongs to the caller, so it is
                            // taken into a unique_ptr at once.
                            std::unique_ptr<juce::Button> close(
                                look.createDocumentWindowButton(juce::DocumentWindow::closeButton));
                            close->setSize(size, size);
                            // Supplies only the title bar's state. The last argument keeps it off
                            // the desktop, so no native window opens.
                            juce::DocumentWindow window("A title", juce::Colours::black, 0, false);
                            return paintWatched(*close) +
                                   drawWatched(size, size,
                                               [&](juce::Graphics& g)
                                               {
                                                   look.drawDocumentWindowTitleBar(window, g, size, size, 0,
                                                                                   size, nullptr, true);
                                                   look.drawCornerResizer(g, size, size, true, false);
                                                   look.drawTooltip(g, "tip", size, size);
                                               });
                        }});
    }

    // 1e30 is finite itself, but its square no longer fits a float, so it catches code that tests
    // its input and then overflows in the arithmetic.
    for (float sum : {notANumber, inf, -inf, 1e30f})
    {
        const auto tag = "pin sum " + std::to_string(sum);
        for (auto style : {juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::LinearVertical})
            for (bool mono : {false, true})
                rows.push_back({tag + (mono ? " mono" : " per voice") +
                                    (style == juce::Slider::LinearVertical ? " capsule" : " knob"),
                                [&, sum, style, mono]
                                {
                                    ModulatedKnob rig(look, 80, 0.5);
                                    rig.knob.setSliderStyle(style);
                                    // Takes the drawing through both settings of the pin's marker
                                    // flag, with the same bad values in place each time.
                                    rig.pin.setHideMarker(mono);
                                    rig.pin.setValue(sum);
                                    for (int v = 0; v < 16; ++v)
                                    {
                                        rig.voices.sounding[(size_t)v] = true;
                                        // Even voices get the sum and odd ones its negative. For
                                        // the infinite rows both signs thus meet in one painting,
                                        // where adding them up would give NaN.
                                        rig.pin.setVoiceValue(v % 2 == 0 ? sum : -sum, v);
                                    }
                                    return paintWatched(rig.knob);
                                }});
    }

    struct FontSize
    {
        const char* name;
        juce::var value;
        float height;
    };
    // An absent or NaN size falls back to 24. Numbers are held between 0.1 and 10000, so -12
    // becomes 0.1 and 1e12 becomes 10000; the text "abc" converts to 0 and so ends at 0.1 as well.
    for (const auto& fs :
         {FontSize{"absent", {}, 24.0f}, FontSize{"zero", 0, 0.1f}, FontSize{"negative", -12, 0.1f},
          FontSize{"huge", 1e12, 10000.0f}, FontSize{"NaN", (double)notANumber, 24.0f},
          FontSize{"infinite", (double)inf, 10000.0f}, FontSize{"text", "abc", 0.1f}})
        rows.push_back({std::string("fontSize ") + fs.name, [&, fs]
                        {
                            juce::ComboBox box;
                            if (!fs.value.isVoid())
                                box.getProperties().set("fontSize", fs.value);
                            // The height is read from the look directly, and the box is then
                            // painted with it, so a limited but still huge font is also put
                            // through the drawing in a 24 px high box.
                            const auto font = look.getComboBoxFont(box);
                            EXPECT_FLOAT_EQ(font.getHeight(), fs.height) << fs.name;
                            box.setLookAndFeel(&look);
                            box.setSize(120, 24);
                            const int n = paintWatched(box);
                            box.setLookAndFeel(nullptr);
                            return n;
                        }});

    for (float factor : {notANumber, inf, -inf, 0.0f, -3.0f})
        rows.push_back({"height factor " + std::to_string(factor), [factor]
                        {
                            // Uses a look of its own, because the factors set here would otherwise
                            // change the fonts of the shared look for the rows that follow.
                            QMLookAndFeel l;
                            // Each slot gets its own font back, so the height factor is the only
                            // thing that changes.
                            l.setTypeface1(l.getFontSlot(1), factor);
                            l.setTypeface3(l.getFontSlot(3), factor);
                            l.setTypeface4(l.getFontSlot(4), factor);
                            juce::Label label;
                            juce::TextButton button;
                            for (const auto& f : {l.getLabelFont(label), l.getTextButtonFont(button, 20),
                                                  l.getPopupMenuFont()})
                                EXPECT_TRUE(std::isfinite(f.getHeight()) && f.getHeight() >= 0.1f);
                            // Nothing is drawn in these rows. The font checks above do the work,
                            // and 0 satisfies the common expectation in the final loop.
                            return 0;
                        }});

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A failed expectation does not end the test, so the remaining rows still run, and the
        // trace names the row that failed.
        EXPECT_EQ(row.run(), 0) << "non-finite shapes";
    }
}
