/*
 * Draws button looks under bad input and counts the non-finite values that come out. Seven pairs
 * of component and look each go through seven sizes and ten property values, 490 drawings in all.
 * The pairs share three components, so every round overwrites the properties left by the round
 * before, and each pair detaches its look when its rounds are done.
 */
#include "gui/QMEffectButtonLookAndFeel.h"
#include "gui/QMLoadSaveButtonLookFeel.h"
#include "gui/QMRadioComboLookAndFeel.h"
#include "plugin/gui/ButtonLookTestSupport.h"

#include <functional>
#include <limits>

using namespace buttonlooks;

// Every button look at degenerate and huge sizes, with odd rounding properties and non-finite modulation:
// nothing crashes and no coordinate, size or font height handed to the renderer is NaN or infinite.
TEST(ButtonLooksBadInput, NoCrashAndNoNonFiniteGeometry)
{
    const auto inf = std::numeric_limits<double>::infinity();
    // 1.0e300 is finite as a double but lies beyond the float range of about 3.4e38. The empty var
    // and the text stand for properties that hold no number at all.
    const juce::var properties[] = {juce::var(), 0,   -5,   1.0e9,        std::numeric_limits<int>::max(),
                                    "abc",       inf, -inf, std::nan(""), 1.0e300};
    // -1.0e-40f is subnormal: its magnitude is below the smallest normal float, about 1.2e-38.
    const float sums[] = {std::nanf(""), INFINITY, -INFINITY, 1.0e30f, -1.0e-40f, 0.0f};
    const juce::Point<int> sizes[] = {{0, 0},      {1, 1},      {1, 20},       {20, 1},
                                      {10000, 20}, {20, 10000}, {10000, 10000}};

    QMColourScheme scheme = probes::makeScheme(probes::Skin::dark);
    QMLookAndFeel plain;
    QMEffectButtonLookAndFeel effect;
    QMRadioComboLookAndFeel radio;
    // The list type is spelled out because the three pointers have different types, from which no
    // common one would be deduced.
    for (QMLookAndFeel* look : std::initializer_list<QMLookAndFeel*>{&plain, &effect, &radio})
    {
        look->colourScheme = &scheme;
        look->applyColourScheme();
    }
    QMLoadSaveButtonLookFeel loadSave;
    loadSave.fillColour = juce::Colours::orange;

    ModulatedButton rig;
    rig.button.setButtonText("Text");
    juce::TextButton textButton("Text");
    juce::DrawableButton drawable("Text", juce::DrawableButton::ImageAboveTextLabel);
    drawable.setToggleState(true, juce::dontSendNotification);

    struct Target
    {
        const char* name;
        juce::Component& component;
        juce::LookAndFeel& look;
    };
    const Target targets[] = {
        {"text button", textButton, plain},         {"toggle button", rig.button, plain},
        {"drawable button", drawable, plain},       {"effect button", rig.button, effect},
        {"radio segment", rig.button, radio},       {"radio drawable", drawable, radio},
        {"load/save button", textButton, loadSave},
    };
    const juce::Identifier roundings[] = {"topLeftRounding",     "topRightRounding", "bottomLeftRounding",
                                          "bottomRightRounding", "leftRounding",     "rightRounding"};

    for (const auto& target : targets)
    {
        target.component.setLookAndFeel(&target.look);
        for (auto size : sizes)
            for (size_t i = 0; i < std::size(properties); ++i)
            {
                for (const auto& name : roundings)
                    target.component.getProperties().set(name, properties[i]);
                target.component.getProperties().set("toggledText", properties[i]);
                // Ten properties share six sums by wrapping round. At i = 6 the property is
                // infinity and the sum is NaN again, with the pin mono and the rig's button on, as
                // 6 divides by both 3 and 2.
                const float sum = sums[i % std::size(sums)];
                rig.modulate(sum, {{0, sum}, {7, -sum}, {15, 0.5f}});
                rig.pin->setMono(i % 3 == 0);
                rig.button.setToggleState(i % 2 == 0, juce::dontSendNotification);
                target.component.setSize(size.x, size.y);
                SCOPED_TRACE(juce::String(target.name) + " at " + size.toString() + ", property " +
                             properties[i].toString() + ", sum " + juce::String(sum));
                EXPECT_EQ(countNonFinite(target.component), 0);
            }
        // A later pair may draw this same component with another look.
        target.component.setLookAndFeel(nullptr);
    }
}
