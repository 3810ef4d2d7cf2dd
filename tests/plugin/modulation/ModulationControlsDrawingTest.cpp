/*
 * Draws single modulation controls in the dark and the light skin and looks for the expected
 * colours in fixed areas of the picture. Each test renders a control, changes its state
 * (collapsed, compact or toggled), renders it again and compares both against the panel background
 * of the current scheme. The pictures are then joined into a strip for the gallery, named after
 * the skin. The scheme lives in the suite's shared processor, so the fixture sets it anew for
 * every test.
 */
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "gui/QMLookAndFeel.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectMonoPolyButton.h"
#include "modulation/EffectTempoSyncButton.h"
#include "modulation/EffectUniBiButton.h"
#include "modulation/EffectLinkButton.h"
#include "modulation/ModulationComboBox.h"
#include "modulation/ModulationSlider.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"

using namespace modcontrols_test;
using probes::Skin;

namespace
{
// Each control drawn with the plug-in's look in one skin, over the panel background.
class ModulationControlsDrawing : public ControlsFixture, public ::testing::WithParamInterface<Skin>
{
protected:
    // Replaces the base fixture's version, which would force dark mode. The look keeps a pointer
    // to the processor's scheme and not a copy, so the pointer has to be set before the colours
    // are applied from it.
    void SetUp() override
    {
        processor->colourScheme.setDarkMode(GetParam() == Skin::dark);
        look.colourScheme = &processor->colourScheme;
        look.applyColourScheme();
    }

    juce::Image render(juce::Component& c) { return probes::render(c, scheme().panelBackground); }
    const QMColourScheme& scheme() const { return processor->colourScheme; }
    juce::String suffix() const { return juce::String("_") + probes::skinName(GetParam()); }

    // Pictures side by side, for the gallery.
    void writeStrip(const juce::String& name, const std::vector<juce::Image>& images)
    {
        int width = 0, height = 0;
        for (const auto& image : images)
        {
            // A gap of 4 follows every picture, the last one included: pictures 60 and 24 wide
            // make a strip of 92. The drawing loop below must advance by the same amount.
            width += image.getWidth() + 4;
            height = juce::jmax(height, image.getHeight());
        }
        juce::Image strip(juce::Image::ARGB, width, height, true);
        juce::Graphics g(strip);
        g.fillAll(scheme().panelBackground);
        int x = 0;
        for (const auto& image : images)
        {
            g.drawImageAt(image, x, 0);
            x += image.getWidth() + 4;
        }
        writeGalleryImage(name + suffix(), strip);
    }

    // Must outlive each component it is set on. Those are locals of the tests, so they are gone
    // before the fixture's members.
    QMLookAndFeel look;
    // Serves as owner for all the controls here: it is a Modulator and also a combo box listener,
    // which covers the ModulationComboBox too.
    ComboModulator modulator{row(), nullptr};
};
} // namespace

TEST_P(ModulationControlsDrawing, SliderExpandedCollapsedAndCompact)
{
    ModulationSlider slider("RATE", "", identityMap, identityMap, 0.75f, &modulator, rowPointer(), "xml");
    slider.setLookAndFeel(&look);
    slider.applyColours(scheme());
    const auto background = scheme().panelBackground;

    const auto expanded = render(slider);
    EXPECT_GT(probes::count(expanded, {3, 6, 58, 12}, scheme().text, 60), 5) << "the name";
    EXPECT_GT(probes::count(expanded, {2, 68, 58, 15}, scheme().text, 60), 5) << "the value";
    EXPECT_LT(probes::share(expanded, {7, 21, 50, 50}, background, 8), 0.9f) << "the knob";

    slider.setMinimised(true, false);
    const auto collapsed = render(slider);
    EXPECT_LT(probes::share(collapsed, {8, 10, 8, 50}, background, 8), 0.5f) << "the bar";
    // Together with the check before it, this pins the bar's left edge: the strip from x 0 to 6
    // must be nearly empty, while x 8 to 16 must be mostly filled.
    EXPECT_GT(probes::share(collapsed, {0, 6, 6, 50}, background, 8), 0.95f) << "beside the bar";
    EXPECT_GT(probes::count(collapsed, {0, 68, 24, 14}, scheme().text, 60), 3) << "the letter";

    // The flag is set first and setMinimised called after it. The height of 20 is checked once
    // both have taken effect.
    slider.compact = true;
    slider.setMinimised(false, true);
    const auto compact = render(slider);
    EXPECT_EQ(compact.getHeight(), 20);
    EXPECT_GT(probes::count(compact, {3, 7, 58, 13}, scheme().text, 60), 5) << "the name at the bottom";

    writeStrip("modcontrols_slider", {expanded, collapsed, compact});
    // Detaches the look before the slider goes, so that no component still refers to it when the
    // fixture destroys it.
    slider.setLookAndFeel(nullptr);
}

TEST_P(ModulationControlsDrawing, SwitchesShowTheirPicturesOnAndOff)
{
    EffectUniBiButton uniBi(&modulator, rowPointer());
    EffectLinkButton link(&modulator, rowPointer());
    EffectTempoSyncButton sync(&modulator, rowPointer());
    EffectMonoPolyButton monoPoly(&modulator, rowPointer());
    std::vector<juce::Image> pictures;
    // The list type is spelled out because the four addresses have different pointer types, from
    // which no common element type could be deduced.
    for (EffectButton* b : std::initializer_list<EffectButton*>{&uniBi, &link, &sync, &monoPoly})
    {
        SCOPED_TRACE(b->getParameter()->displayName);
        // The switches need not start in the same position, so the second picture is taken in the
        // opposite of whatever the first one showed. The change is silent, so it alters the
        // drawing without notifying listeners.
        const bool start = b->button->getToggleState();
        const auto first = render(*b);
        b->button->setToggleState(!start, juce::dontSendNotification);
        const auto second = render(*b);
        const juce::Rectangle<int> face(0, 0, 20, 20);
        EXPECT_GT(probes::count(first, face, juce::Colours::white, 40), 3);
        EXPECT_GT(probes::count(second, face, juce::Colours::white, 40), 3);
        int differing = 0;
        // Splits the 20 by 20 face into 100 blocks of 2 by 2 and adds one for each block whose
        // average colour changed. More than 5 must differ.
        for (int y = 0; y < 20; y += 2)
            for (int x = 0; x < 20; x += 2)
                differing += probes::average(first, {x, y, 2, 2}) != probes::average(second, {x, y, 2, 2});
        EXPECT_GT(differing, 5) << "on and off pictures differ";
        EXPECT_GT(probes::share(first, {0, 21, 20, 12}, scheme().panelBackground, 8), 0.95f)
            << "nothing below";
        pictures.push_back(first);
        pictures.push_back(second);
    }
    writeStrip("modcontrols_switches", pictures);
}

TEST_P(ModulationControlsDrawing, ModulatedButtonAndComboBox)
{
    TestEffect effect;
    EffectButtonModulated button("Freeze", "active", 0.0f, &effect, rowPointer(), true, "xml");
    const auto expanded = render(button);
    EXPECT_GT(probes::count(expanded, {0, 0, 46, 14}, juce::Colours::white, 60), 5) << "the name";
    // The stem is looked for in a column 2 wide and 16 high, 32 pixels in all. In the compact form
    // no pixel of that colour may remain in the same column.
    EXPECT_GT(probes::count(expanded, {22, 57, 2, 16}, juce::Colour(0xff4e4e4e), 30), 8) << "the stem";
    button.compact = true;
    button.setMinimised(false, true);
    const auto compact = render(button);
    EXPECT_EQ(probes::count(compact, {22, 0, 2, 20}, juce::Colour(0xff4e4e4e), 10), 0);

    ModulationComboBox combo("Mode", new QMParameterComboBox("Mode", 0.5f, 3, "xml"), &modulator,
                             rowPointer());
    combo.getParameter()->setItemText(0, "A");
    combo.getParameter()->setItemText(1, "B");
    combo.getParameter()->setItemText(2, "C");
    // The item texts are set on the parameter, so the box has to be refreshed after them and
    // before it is drawn.
    combo.comboBox->refreshItems();
    const auto comboImage = render(combo);
    EXPECT_LT(probes::share(comboImage, {6, 8, 10, 10}, scheme().panelBackground, 8), 0.7f)
        << "the round icon";
    combo.setMinimised(true, false);
    const auto collapsedCombo = render(combo);
    // A collapsed combo box is expected to draw next to nothing, unlike the slider, which still
    // shows a bar and a letter.
    EXPECT_GT(probes::share(collapsedCombo, collapsedCombo.getBounds(), scheme().panelBackground, 8), 0.97f);

    writeStrip("modcontrols_buttons", {expanded, compact, comboImage, collapsedCombo});
}

// Runs every test once per skin and uses the skin's name as the suffix of the test name.
// GoogleTest requires such names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Skins, ModulationControlsDrawing, ::testing::Values(Skin::dark, Skin::light),
                         [](const auto& info) { return std::string(probes::skinName(info.param)); });
