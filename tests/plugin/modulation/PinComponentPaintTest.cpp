/*
 * Draws pins into images and compares average colours in small regions with the colour scheme,
 * once for the dark skin and once for the light one. The regions are fixed places in the picture,
 * so each part of it (disc, centre and spokes) can be checked apart from the others. The pins take
 * their colours from the row, which is given the test's own scheme before each test and the
 * processor's again afterwards. Mouse events are sent to the pin by hand to reach the hovered and
 * pressed looks.
 */
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using probes::Skin;

// Channel distance, 0..255.
int distance(juce::Colour a, juce::Colour b)
{
    // The largest difference of a single channel counts. For example, 0xffe32f34 against
    // 0xffd3d3d3 differs by 16 in red, 164 in green and 159 in blue, giving 164. Alpha is
    // included, so a transparent spot does not pass for an opaque colour.
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha()));
}

juce::MouseEvent eventOn(juce::Component& c)
{
    return syntheticMouseEvent(c, {16.0f, 16.0f});
}

// Regions of the 32 x 32 picture: the disc ring clear of the centre and spokes, the centre clear of the
// spokes, and one stretch of each spoke (a = 0 points down, the other two up-right and up-left).
const juce::Rectangle<int> discRegions[] = {{9, 15, 2, 2}, {21, 15, 2, 2}, {15, 9, 2, 2}};
const juce::Rectangle<int> centreRegion{13, 17, 2, 2};
const juce::Rectangle<int> spokeRegions[] = {{15, 17, 2, 3}, {17, 14, 2, 2}, {13, 14, 2, 2}};

class PinComponentPaint : public ::testing::TestWithParam<Skin>
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        scheme = probes::makeScheme(GetParam());
        row().setColourScheme(&scheme);
    }
    // The row outlives the test and holds a pointer to the scheme, which is a member of the
    // fixture, so the pointer must be put back before that member goes away.
    void TearDown() override { row().setColourScheme(&processor->colourScheme); }

    ModulationManager& row() { return *processor->modulationManager; }

    QMColourScheme scheme;
    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};
} // namespace

TEST_P(PinComponentPaint, DiscCentreAndSpokes)
{
    const juce::Colour red{0xffe32f34};
    struct Case
    {
        const char* name;
        bool mono, hover, highlighted;
        bool ownColour;
    };
    const Case cases[] = {
        {"plain", false, false, false, false},
        {"mono draws no spokes", true, false, false, false},
        {"hover turns the disc grey", false, true, false, false},
        {"highlighted turns the disc grey", false, false, true, false},
        {"own disc colour", false, false, false, true},
        {"own colour, mono", true, false, false, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PinComponent pin(row(), nullptr, false);
        pin.setHideMarker(c.mono);
        pin.highlighted = c.highlighted;
        if (c.ownColour)
            pin.setColour(PinComponent::discColourId, red);
        if (c.hover)
            pin.mouseEnter(eventOn(pin));

        const auto image = probes::render(pin);
        // The own colour replaces the rim colour, which also paints the spokes. Hover and
        // highlight turn only the disc grey, so the spokes are still compared with the rim.
        const auto rim = c.ownColour ? red : scheme.pinRimColour();
        const auto disc = c.hover || c.highlighted ? juce::Colour(0xffd3d3d3) : rim;
        const auto centre = scheme.foregroundColour();

        for (const auto& r : discRegions)
            EXPECT_LE(distance(probes::average(image, r), disc), 8) << r.toString();
        EXPECT_LE(distance(probes::average(image, centreRegion), centre), 8);
        // Outside the disc nothing is drawn.
        EXPECT_TRUE(probes::isEmpty(image, {0, 0, 32, 6}));
        EXPECT_TRUE(probes::isEmpty(image, {0, 26, 32, 6}));

        // Each spoke pulls its stretch of the centre toward the rim colour; mono leaves it plain.
        for (const auto& r : spokeRegions)
        {
            // A spoke covers just part of its region, so the mean is a blend. The limit is a fifth
            // of the contrast between rim and centre, which lets it fit both skins: a contrast of
            // 200 asks for a shift of at least 40.
            const auto mean = probes::average(image, r);
            if (c.mono)
                EXPECT_LE(distance(mean, centre), 8) << r.toString();
            else
                EXPECT_GE(distance(mean, centre), distance(rim, centre) / 5) << r.toString();
        }
    }
}

TEST_P(PinComponentPaint, HoverFollowsTheMouse)
{
    PinComponent pin(row(), false, false);
    const auto grey = juce::Colour(0xffd3d3d3);
    pin.mouseEnter(eventOn(pin));
    EXPECT_LE(distance(probes::average(probes::render(pin), discRegions[0]), grey), 8);
    pin.mouseExit(eventOn(pin));
    EXPECT_LE(distance(probes::average(probes::render(pin), discRegions[0]), scheme.pinRimColour()), 8);

    // A press highlights the pin until release (the cable drag itself is the row's).
    pin.mouseDown(eventOn(pin));
    // The mouse has left the pin by now, so the grey disc checked next comes from the press and
    // not from hovering.
    EXPECT_TRUE(pin.highlighted);
    EXPECT_LE(distance(probes::average(probes::render(pin), discRegions[0]), grey), 8);
    pin.mouseDrag(eventOn(pin));
    pin.mouseUp(eventOn(pin));
    EXPECT_FALSE(pin.highlighted);
    // A pin of this kind stays listed in the row when it is deleted, so it has to be taken out
    // while it still exists.
    row().removePin(&pin);
}

// Odd sizes draw without trouble; the picture stays at its fixed place.
TEST_P(PinComponentPaint, OddSizes)
{
    for (int size : {0, 1, 10000})
    {
        SCOPED_TRACE(size);
        PinComponent pin(row(), nullptr, false);
        pin.setSize(size, size);
        // Paints straight into a 64 x 64 canvas, because a component of size 0 would give no image
        // to look at.
        const auto image = probes::draw(64, 64, [&](juce::Graphics& g) { pin.paint(g); });
        EXPECT_LE(distance(probes::average(image, discRegions[0]), scheme.pinRimColour()), 8);
    }
}

TEST_P(PinComponentPaint, Gallery)
{
    PinComponent plain(row(), nullptr, false), hover(row(), nullptr, false), mono(row(), nullptr, false),
        own(row(), nullptr, false);
    hover.mouseEnter(eventOn(hover));
    mono.setHideMarker(true);
    own.setColour(PinComponent::discColourId, juce::Colour(0xff11a3f7));

    constexpr int scale = 4, size = PinComponent::pinSize;
    PinComponent* pins[] = {&plain, &hover, &mono, &own};
    juce::Image sheet(juce::Image::ARGB, scale * size * 4, scale * size, true);
    juce::Graphics g(sheet);
    g.fillAll(scheme.panelBackground);
    // Each picture is enlarged first and moved afterwards, so the offset is in sheet pixels: the
    // third pin starts at 2 * 4 * size.
    for (int i = 0; i < 4; ++i)
        g.drawImageTransformed(
            probes::render(*pins[i]),
            juce::AffineTransform::scale((float)scale).translated((float)(i * scale * size), 0.0f));
    writeGalleryImage(juce::String("pins_") + probes::skinName(GetParam()), sheet);
}

// Runs each test above once per skin. The skin's name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(PinComponentSkins, PinComponentPaint, ::testing::Values(Skin::dark, Skin::light),
                         [](const auto& info) { return std::string(probes::skinName(info.param)); });
