/*
 * Renders sheets of sample buttons to image files, one set for each skin. Every block of the test
 * builds its own Sheet, adds buttons at fixed positions, sets their states and then calls write,
 * which renders the panel and stores the picture. The pictures are meant for the eye: the one
 * thing checked is that a sheet does not come out empty. A Sheet owns all that its buttons refer
 * to, so its members and its destructor keep a strict order.
 */
#include "gui/QMEffectButtonLookAndFeel.h"
#include "gui/QMLoadSaveButtonLookFeel.h"
#include "gui/QMRadioComboLookAndFeel.h"
#include "plugin/gui/ButtonLookTestSupport.h"
#include "support/Gallery.h"

using namespace buttonlooks;
using probes::Skin;

namespace
{
constexpr int galleryScale = 3;
constexpr int soundingVoices[] = {1, 4, 9};

// A panel of sample buttons on the skin's panel colour, kept alive while it is rendered.
class Sheet
{
public:
    explicit Sheet(Skin skin) : scheme(probes::makeScheme(skin))
    {
        // The casts give the list one element type, since the effect and radio looks are types of
        // their own. The load/save look is left out here, so the block that uses it sets its
        // colours itself.
        for (QMLookAndFeel* look : {(QMLookAndFeel*)&plain, (QMLookAndFeel*)&squareless,
                                    (QMLookAndFeel*)&effect, (QMLookAndFeel*)&radio})
        {
            look->colourScheme = &scheme;
            look->applyColourScheme();
        }
        squareless.hideToggleSquare = true;
        for (int v : soundingVoices)
            voices.sounding[(size_t)v] = true;
        processor.modulationManager->setVoiceActivity(&voices);
    }
    // The order matters. Components let go of their looks and are destroyed first, because a
    // modulated button holds a plain pointer to its pin. The pins go next, while their manager
    // still exists. Last, the manager drops its pointer to voices, a member that is destroyed
    // before the processor.
    ~Sheet()
    {
        for (auto& c : components)
            c->setLookAndFeel(nullptr);
        components.clear();
        pins.clear();
        processor.modulationManager->setVoiceActivity(nullptr);
    }

    // Builds a component in place and hands it to the vector, while the panel only shows it. The
    // returned reference stays valid as more are added, because the vector moves the unique_ptrs
    // and not the components.
    template <class C, class... Args>
    C& add(juce::LookAndFeel& look, juce::Rectangle<int> bounds, Args&&... args)
    {
        auto owned = std::make_unique<C>(std::forward<Args>(args)...);
        auto& c = *owned;
        c.setLookAndFeel(&look);
        c.setBounds(bounds);
        panel.addAndMakeVisible(c);
        components.push_back(std::move(owned));
        return c;
    }

    // Adds a button whose companion is a pin of its own, carrying the given sum and a spread of
    // values for the sounding voices. The pin is kept in pins for as long as the button may point
    // to it.
    QMButton& modulated(juce::LookAndFeel& look, juce::Rectangle<int> bounds, bool ticked, float sum,
                        bool mono = false)
    {
        auto& button = add<QMButton>(look, bounds, "Mod");
        auto& pin =
            *pins.emplace_back(std::make_unique<PinComponent>(*processor.modulationManager, false, false));
        pin.isControlPin = true;
        pin.setValue(sum);
        pin.setMono(mono);
        // Voice 4 gets the sum itself and the others lie around it: with a sum of 0.5, voices 1, 4
        // and 9 get 0.32, 0.5 and 0.8.
        for (int v : soundingVoices)
            pin.setVoiceValue(sum + 0.3f * (float)(v - 4) / 5.0f, v);
        button.companion = &pin;
        button.setToggleState(ticked, juce::dontSendNotification);
        return button;
    }

    // Call this after all buttons are in place. The panel is rendered at its true size and
    // enlarged afterwards, without smoothing, so single pixels can be judged: a 230 by 152 sheet
    // becomes 690 by 456.
    void write(const juce::String& name, int w, int h)
    {
        panel.setSize(w, h);
        auto image = probes::render(panel, scheme.panelBackground);
        image = image.rescaled(w * galleryScale, h * galleryScale, juce::Graphics::lowResamplingQuality);
        writeGalleryImage(name, image);
        EXPECT_FALSE(probes::isEmpty(image, image.getBounds())) << name;
    }

    // Declared before the looks, which keep a pointer to it, so that it is destroyed after them.
    QMColourScheme scheme;
    QMLookAndFeel plain, squareless;
    QMEffectButtonLookAndFeel effect;
    QMRadioComboLookAndFeel radio;
    QMLoadSaveButtonLookFeel loadSave;
    juce::Component panel;

private:
    ZeziAudioProcessor processor;
    FakeVoices voices;
    std::vector<std::unique_ptr<PinComponent>> pins;
    std::vector<std::unique_ptr<juce::Component>> components;
};

class ButtonLooksGallery : public ::testing::TestWithParam<Skin>
{
};
} // namespace

// The skin's name ends each file name, which keeps the dark and light runs from overwriting each
// other's pictures.
TEST_P(ButtonLooksGallery, WritesEveryLook)
{
    const juce::String skin = probes::skinName(GetParam());
    {
        Sheet s(GetParam());
        s.add<juce::TextButton>(s.plain, {10, 10, 70, 22}, "Text");
        s.add<juce::TextButton>(s.plain, {90, 10, 70, 22}, "On")
            .setToggleState(true, juce::dontSendNotification);
        s.add<juce::ToggleButton>(s.plain, {10, 42, 100, 20}, "Off");
        s.add<juce::ToggleButton>(s.plain, {120, 42, 100, 20}, "On")
            .setToggleState(true, juce::dontSendNotification);
        s.add<juce::ToggleButton>(s.plain, {10, 72, 100, 20}, "Disabled").setEnabled(false);
        s.add<juce::ToggleButton>(s.squareless, {120, 72, 100, 20}, "No square");
        auto& image = s.add<juce::DrawableButton>(s.plain, {10, 102, 80, 40}, "Label",
                                                  juce::DrawableButton::ImageAboveTextLabel);
        image.setButtonText("Label");
        auto& on = s.add<juce::DrawableButton>(s.plain, {100, 102, 80, 40}, "On",
                                               juce::DrawableButton::ImageAboveTextLabel);
        on.setButtonText("On");
        on.setToggleState(true, juce::dontSendNotification);
        s.write("buttons_" + skin, 230, 152);
    }
    {
        Sheet s(GetParam());
        const float sums[] = {0.5f, 0.01f, -0.5f, 1.0f};
        // Each sum fills one row, unticked on the left and ticked on the right, with rows 30 apart
        // from y = 10 to y = 100. The mono sample follows at 130.
        for (int i = 0; i < 4; ++i)
        {
            s.modulated(s.squareless, {10, 10 + 30 * i, 100, 20}, false, sums[i]);
            s.modulated(s.squareless, {120, 10 + 30 * i, 100, 20}, true, sums[i]);
        }
        s.modulated(s.squareless, {10, 130, 100, 20}, false, 0.5f, true).setButtonText("Mono");
        s.write("tickbox_" + skin, 230, 160);
    }
    {
        Sheet s(GetParam());
        s.add<juce::ToggleButton>(s.effect, {10, 10, 24, 24}, "");
        s.add<juce::ToggleButton>(s.effect, {44, 10, 24, 24}, "")
            .setToggleState(true, juce::dontSendNotification);
        s.add<juce::ToggleButton>(s.effect, {10, 44, 60, 20}, "OFF");
        auto& toggled = s.add<juce::ToggleButton>(s.effect, {80, 44, 60, 20}, "OFF");
        toggled.getProperties().set("toggledText", "ON");
        toggled.setToggleState(true, juce::dontSendNotification);
        s.add<juce::ToggleButton>(s.effect, {150, 44, 60, 20}, "Dis").setEnabled(false);
        s.modulated(s.effect, {10, 74, 100, 20}, false, 0.5f);
        s.modulated(s.effect, {120, 74, 100, 20}, true, -0.5f);
        s.write("effectbuttons_" + skin, 230, 104);
    }
    {
        Sheet s(GetParam());
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 3; ++i)
            {
                // Segments are 50 wide and placed 50 apart, so they touch and read as one control.
                // The first row is enabled and the second shows the same states disabled.
                auto& segment = s.add<juce::ToggleButton>(s.radio, {10 + 50 * i, 10 + 30 * row, 50, 20},
                                                          juce::String(i + 1));
                auto& props = segment.getProperties();
                // Only the outer corners of the strip are rounded. A radius of 10 is half the
                // height of 20, which makes each end a half circle.
                if (i == 0)
                {
                    props.set("topLeftRounding", 10);
                    props.set("bottomLeftRounding", 10);
                }
                if (i == 2)
                {
                    props.set("topRightRounding", 10);
                    props.set("bottomRightRounding", 10);
                }
                segment.setToggleState(i == 1, juce::dontSendNotification);
                segment.setEnabled(row == 0);
            }
        s.write("radio_" + skin, 170, 70);
    }
    {
        Sheet s(GetParam());
        s.loadSave.fillColour = s.scheme.track;
        s.loadSave.setColour(juce::TextButton::textColourOffId, s.scheme.text);
        // Load ends at x = 70 and Save starts at 71, leaving a gap of one pixel. Each rounds only
        // its outer side, by half of the height of 22.
        s.add<juce::TextButton>(s.loadSave, {10, 10, 60, 22}, "Load").getProperties().set("leftRounding", 11);
        s.add<juce::TextButton>(s.loadSave, {71, 10, 60, 22}, "Save")
            .getProperties()
            .set("rightRounding", 11);
        s.add<juce::TextButton>(s.loadSave, {10, 42, 60, 22}, "Plain");
        auto& both = s.add<juce::TextButton>(s.loadSave, {80, 42, 60, 22}, "Both");
        both.getProperties().set("leftRounding", 6);
        both.getProperties().set("rightRounding", 6);
        s.write("loadsave_" + skin, 150, 74);
    }
}

// Without this line the parameterised test would have no skins to run with.
INSTANTIATE_TEST_SUITE_P(Skins, ButtonLooksGallery, ::testing::Values(Skin::dark, Skin::light), skinLabel);
