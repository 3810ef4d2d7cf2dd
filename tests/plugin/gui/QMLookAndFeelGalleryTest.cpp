/*
 * Paints knobs, sliders, combo boxes, a tooltip, window parts, panels and icons into sheets and
 * writes them out as gallery images, one set per skin. One look and scheme serve a whole skin,
 * while each block builds its own sheet, sets up its components and either pastes their renderings
 * or draws straight into the sheet. These pictures are not compared with anything here. The second
 * test does measure: it loads the icons, recolours them and counts pixels.
 */
#include "gui/DynamicSliderLookAndFeel.h"
#include "gui/QMIcons.h"
#include "gui/QMLookAndFeelWindowButton.h"
#include "gui/QMRoundedComponent.h"
#include "plugin/gui/LookTestSupport.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

using namespace looktest;
using probes::Skin;

namespace
{
// The largest knob in the gallery is 80 px, which leaves a margin of 5 px on each side of its
// cell.
constexpr int cell = 90;

// Pastes a component's rendering into a sheet at (x, y).
void paste(juce::Image& sheet, juce::Component& c, int x, int y)
{
    // A context of its own for each paste means x and y are plain sheet coordinates, even if
    // another context on the same sheet has moved its origin.
    juce::Graphics g(sheet);
    g.drawImageAt(probes::render(c), x, y);
}

juce::Image sheetFor(const QMColourScheme& scheme, int w, int h)
{
    juce::Image sheet(juce::Image::ARGB, w, h, true);
    // The temporary Graphics ends with this statement, so the fill is complete before the image is
    // handed back.
    juce::Graphics(sheet).fillAll(scheme.panelBackground);
    return sheet;
}
} // namespace

// Apart from the null check on the icons, the body asserts nothing about what was drawn; a pass
// mainly says that the looks ran through these states in both skins.
TEST(QMLookAndFeelGallery, WritesEveryLookInBothSkins)
{
    for (auto skin : {Skin::dark, Skin::light})
    {
        const juce::String tag = probes::skinName(skin);
        SkinnedLook sk(skin);

        // Knobs: sizes, display flag, disabled, modulation sum and voices, mono, pressed.
        {
            auto sheet = sheetFor(sk.scheme, 6 * cell, 2 * cell);
            struct Knob
            {
                int size;
                double value;
                bool flag, enabled, modulated, mono, pressed, white;
            };
            // Sizes 24 and 30 lie on either side of the switch from the small to the large knob.
            // Ten entries fill the first row of six cells and four of the second.
            const Knob knobs[] = {
                {24, 0.3, false, true, false, false, false, false},
                {30, 0.6, false, true, false, false, false, false},
                {80, 0.75, true, true, false, false, false, false},
                {80, 0.5, false, false, false, false, false, false},
                {80, 0.2, false, true, true, false, false, false},
                {80, 0.2, false, true, true, false, false, true},
                {80, 0.2, false, true, true, true, false, false},
                {80, 0.2, false, true, true, false, true, false},
                {24, 0.3, true, true, true, false, false, false},
                {60, 0.4, true, true, true, false, false, false},
            };
            int i = 0;
            for (const auto& k : knobs)
            {
                ModulatedKnob rig(sk.look, k.size, k.value);
                rig.knob.setDisplayFlag(k.flag);
                rig.knob.setEnabled(k.enabled);
                if (k.white)
                    rig.knob.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::white);
                rig.pin.setActive(k.modulated);
                rig.pin.setHideMarker(k.mono);
                // Sum and voices are set for unmodulated knobs as well; there the inactive pin has
                // to keep them out of the picture.
                rig.pin.setValue(0.3f);
                for (int v : {1, 4, 7})
                {
                    rig.voices.sounding[(size_t)v] = true;
                    // Gives -0.3 for voice 1, 0.2 for voice 4 and 0.5 for voice 7. On a knob at
                    // 0.2 these point to -0.1, 0.4 and 0.7, so one lies below the start of the
                    // dial.
                    rig.pin.setVoiceValue(v == 1 ? -0.3f : 0.1f * (float)v - 0.2f, v);
                }
                if (k.pressed)
                    rig.press(true);
                // Column and row come from i, and the knob is centred in its cell: i = 7 with size
                // 80 gives x = 90 + 5 = 95 and y = 95.
                paste(sheet, rig.knob, (i % 6) * cell + (cell - k.size) / 2,
                      (i / 6) * cell + (cell - k.size) / 2);
                ++i;
            }
            writeGalleryImage("knobs_" + tag, sheet);
        }

        // Sliders: vertical capsules (one modulated, one flagged), a red plain slider and pill sliders.
        {
            auto sheet = sheetFor(sk.scheme, 6 * cell, 2 * cell);
            int x = 10;
            for (float sum : {0.0f, 0.3f, -0.2f})
            {
                ModulatedKnob rig(sk.look, 20, 0.6);
                rig.knob.setSliderStyle(juce::Slider::LinearVertical);
                rig.knob.setColour(juce::Slider::rotarySliderOutlineColourId, sk.scheme.track);
                rig.knob.setColour(juce::Slider::rotarySliderFillColourId, sk.scheme.accent);
                rig.knob.setColour(juce::Slider::backgroundColourId, sk.scheme.text);
                rig.knob.setDisplayFlag(sum == 0.0f);
                // Replaces the 20 px square the rig was built with, since a vertical capsule needs
                // length.
                rig.knob.setSize(20, 120);
                rig.pin.setValue(sum);
                paste(sheet, rig.knob, x, 20);
                x += 40;
            }
            // A plain juce::Slider rather than a QMSlider, so the look has neither display flag
            // nor pin to draw from and paints its red block.
            juce::Slider plain(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
            plain.setLookAndFeel(&sk.look);
            plain.setSize(20, 120);
            paste(sheet, plain, x, 20);
            // Leaves no component attached to the look; the destructor of JUCE's LookAndFeel
            // asserts if one still is.
            plain.setLookAndFeel(nullptr);

            DynamicSliderLookAndFeel pillLook;
            // The look keeps a pointer to the scheme, so sk has to outlive pillLook, as it does by
            // being declared in the enclosing loop.
            pillLook.colourScheme = &sk.scheme;
            for (int row = 0; row < 3; ++row)
            {
                QMSlider pill;
                pill.setSliderStyle(juce::Slider::LinearHorizontal);
                pill.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
                pill.setRange(0.0, 1.0);
                // Values 0.25, 0.55 and 0.85; the middle pill is the one that also shows the
                // display flag.
                pill.setValue(0.25 + 0.3 * row, juce::dontSendNotification);
                pill.setColour(juce::Slider::backgroundColourId, sk.scheme.track);
                pill.setColour(juce::Slider::thumbColourId, sk.scheme.accent);
                pill.setColour(juce::Slider::rotarySliderFillColourId, sk.scheme.text);
                pill.setDisplayFlag(row == 1);
                pill.setLookAndFeel(&pillLook);
                pill.setSize(200, 20);
                paste(sheet, pill, 250, 30 + 40 * row);
                pill.setLookAndFeel(nullptr);
            }
            writeGalleryImage("sliders_" + tag, sheet);
        }

        // Combo boxes: scheme colour, own colour, parent colour.
        {
            auto sheet = sheetFor(sk.scheme, 420, 60);
            for (int i = 0; i < 3; ++i)
            {
                juce::Component parent;
                juce::ComboBox box;
                parent.addAndMakeVisible(box);
                box.addItemList({"Lowpass", "Highpass", "Bandpass"}, 1);
                // Ids start at 1 because addItemList was given 1 as its first id; in a ComboBox 0
                // means that nothing is selected.
                box.setSelectedId(i + 1, juce::dontSendNotification);
                box.getProperties().set("fontSize", 16);
                // The settings build up: box 0 has no colour of its own, box 1 sets one, and box 2
                // sets one while its parent sets another.
                if (i >= 1)
                    box.setColour(juce::Slider::rotarySliderOutlineColourId, sk.scheme.track);
                if (i == 2)
                    parent.setColour(juce::Slider::rotarySliderOutlineColourId, sk.scheme.accent);
                box.setLookAndFeel(&sk.look);
                box.setBounds(0, 0, 120, 24);
                paste(sheet, box, 10 + 135 * i, 18);
                box.setLookAndFeel(nullptr);
            }
            writeGalleryImage("combo_" + tag, sheet);
        }

        // Tooltip.
        {
            sk.look.tooltipsShown = true;
            const juce::String tip("Cutoff frequency of the filter, in hertz");
            // Only width and height of the result are used: they size the sheet with a 10 px
            // margin all round, matched by the origin set below.
            const auto bounds = sk.look.getTooltipBounds(tip, {10, 10}, {0, 0, 800, 600});
            auto sheet = sheetFor(sk.scheme, bounds.getWidth() + 20, bounds.getHeight() + 20);
            juce::Graphics g(sheet);
            g.setOrigin(10, 10);
            sk.look.drawTooltip(g, tip, bounds.getWidth(), bounds.getHeight());
            writeGalleryImage("tooltip_" + tag, sheet);
        }

        // Window parts: title bar with its close button, corner resizer.
        {
            // The final false keeps the window off the desktop, so it serves as an argument for
            // the title bar without being opened.
            juce::DocumentWindow window("Rerazozed ZEZI", juce::Colours::black, 0, false);
            auto sheet = sheetFor(sk.scheme, 420, 120);
            {
                juce::Graphics g(sheet);
                // The title space starts at x = 26 and is 380 wide, which leaves the first 26 px
                // of the bar to the close button pasted there afterwards.
                sk.look.drawDocumentWindowTitleBar(window, g, 420, 26, 26, 380, nullptr, false);
                g.setOrigin(390, 90);
                sk.look.drawCornerResizer(g, 20, 20, false, false);
            }
            // The look returns a raw pointer that the caller owns, hence the unique_ptr.
            std::unique_ptr<juce::Button> close(
                sk.look.createDocumentWindowButton(juce::DocumentWindow::closeButton));
            close->setSize(26, 26);
            paste(sheet, *close, 0, 0);
            // The cast is unchecked and relies on the look making this type for closeButton;
            // another type would be undefined behaviour in the calls below.
            auto* button = static_cast<QMLookAndFeelWindowButton*>(close.get());
            int x = 20;
            for (int state = 0; state < 4; ++state)
            {
                // States 0 to 3 are at rest, highlighted, pressed and disabled.
                button->setEnabled(state != 3);
                juce::Graphics g(sheet);
                // Origins add up within one context, so a new Graphics per state keeps x an
                // absolute position: 20, 70, 120 and 170.
                g.setOrigin(x, 50);
                button->setSize(40, 40);
                button->paintButton(g, state == 1, state == 2);
                x += 50;
            }
            writeGalleryImage("window_" + tag, sheet);
        }

        // Rounded panels: plain, insets, square top, title rule.
        {
            auto sheet = sheetFor(sk.scheme, 500, 330);
            // Covers the scheme's panel background with mid grey, against which the panels'
            // corners and insets can be seen.
            juce::Graphics(sheet).fillAll(juce::Colour(0xff777777));
            struct Panel
            {
                bool insetLeft, insetRight, squareTop, rule;
            };
            int y = 0;
            for (const auto& p : {Panel{false, false, false, true}, Panel{true, true, true, false}})
            {
                QMRoundedComponent panel;
                panel.insetLeft = p.insetLeft;
                panel.insetRight = p.insetRight;
                panel.squareTop = p.squareTop;
                panel.showTitleRule = p.rule;
                panel.colourScheme = &sk.scheme;
                panel.titleLabel->setText("FILTER", juce::dontSendNotification);
                panel.setColour(juce::Slider::backgroundColourId,
                                juce::Colour(skin == Skin::dark ? 0xff222222 : 0xff000000));
                panel.setSize(474, 144);
                // The panels land at y = 10 and 170 and are 144 high, so the second ends at 314 on
                // the 330 px sheet.
                paste(sheet, panel, 13, 10 + y);
                y += 160;
            }
            writeGalleryImage("panel_" + tag, sheet);
        }

        // Icons, recoloured to the accent.
        {
            auto sheet = sheetFor(sk.scheme, 4 * 60, 60);
            juce::Graphics g(sheet);
            int x = 5;
            for (auto icon : {QMIcons::circle, QMIcons::chevronLeft, QMIcons::chevronRight, QMIcons::padlock})
            {
                auto drawable = QMIcons::make(icon);
                // A failed ASSERT returns from the test at once, so the remaining icons and a skin
                // still to come are not written.
                ASSERT_NE(drawable, nullptr);
                drawable->replaceColour(juce::Colours::black, sk.scheme.accent);
                drawable->drawWithin(g, juce::Rectangle<float>((float)x, 5.0f, 50.0f, 50.0f),
                                     juce::RectanglePlacement::centred, 1.0f);
                x += 60;
            }
            writeGalleryImage("icons_" + tag, sheet);
        }
    }
    SUCCEED();
}

TEST(QMEmbeddedAssets, IconsParseAndRecolour)
{
    for (auto icon : {QMIcons::circle, QMIcons::chevronLeft, QMIcons::chevronRight, QMIcons::padlock})
    {
        SCOPED_TRACE((int)icon);
        auto drawable = QMIcons::make(icon);
        ASSERT_NE(drawable, nullptr);
        const auto box = drawable->getDrawableBounds();
        EXPECT_GT(box.getWidth(), 10.0f);
        EXPECT_GT(box.getHeight(), 10.0f);
        // replaceColour returns true only if it found the colour, so this also proves that the
        // icon is drawn in black, on which the gallery's recolouring depends.
        EXPECT_TRUE(drawable->replaceColour(juce::Colours::black, juce::Colour(0xff00ff00)));
        const auto image = probes::draw(
            40, 40,
            [&](juce::Graphics& g) {
                drawable->drawWithin(g, {0.0f, 0.0f, 40.0f, 40.0f}, juce::RectanglePlacement::centred, 1.0f);
            });
        EXPECT_GT(probes::count(image, image.getBounds(), juce::Colour(0xff00ff00), 8), 100);
        EXPECT_EQ(probes::count(image, image.getBounds(), juce::Colour(0xff000000), 8), 0);
    }
    // The circle fills its box; the chevrons point opposite ways.
    auto circle = QMIcons::make(QMIcons::circle);
    EXPECT_NEAR(circle->getDrawableBounds().getWidth(), 512.0f, 1.0f);
    const auto drawn = [](QMIcons::Icon icon)
    {
        // Loads a fresh drawable per call, so the icon is still black. stretchToFit fills the
        // whole 40 x 40 square, which puts the chevron's ends at fixed places.
        auto d = QMIcons::make(icon);
        return probes::draw(
            40, 40,
            [&](juce::Graphics& g) {
                d->drawWithin(g, {0.0f, 0.0f, 40.0f, 40.0f}, juce::RectanglePlacement::stretchToFit, 1.0f);
            });
    };
    const auto left = drawn(QMIcons::chevronLeft);
    const auto right = drawn(QMIcons::chevronRight);
    // Both samples lie at mid height, rows 16 to 23. A chevron pointing left has its tip there at
    // the left edge and is open on the right, so the left sample holds more ink; the right chevron
    // mirrors this.
    EXPECT_GT(probes::count(left, {4, 16, 8, 8}, juce::Colours::black, 8),
              probes::count(left, {28, 16, 8, 8}, juce::Colours::black, 8));
    EXPECT_GT(probes::count(right, {28, 16, 8, 8}, juce::Colours::black, 8),
              probes::count(right, {4, 16, 8, 8}, juce::Colours::black, 8));
}
