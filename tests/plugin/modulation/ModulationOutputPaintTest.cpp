#include "plugin/gui/LookTestSupport.h"

#include "gui/controls/AutomatableQMSlider.h"
#include "modulation/ModulationOutput.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using probes::Skin;

// An output in a frame stand-in that sets its own knob colours, drawn with the editor's look in one skin.
class OutputPaint : public ::testing::TestWithParam<Skin>
{
protected:
    void SetUp() override
    {
        frame.setLookAndFeel(&skinned.look);
        frame.setSize(60, 180);
        frame.setColour(juce::Slider::rotarySliderFillColourId, fill);
        frame.setColour(juce::Slider::rotarySliderOutlineColourId, skinned.scheme.track);
        frame.setColour(juce::Slider::backgroundColourId, skinned.scheme.accent);
        processor.modulationManager->setColourScheme(&skinned.scheme);
        output = std::make_unique<ModulationOutput>(*processor.modulationManager, nullptr, -1);
        frame.addAndMakeVisible(*output);
        output->updateLayout(false);
        output->applyColours(skinned.scheme);
    }
    void TearDown() override
    {
        output.reset();
        processor.modulationManager->setColourScheme(&processor.colourScheme);
        frame.setLookAndFeel(nullptr);
    }

    const juce::Colour fill{0xff2f8fe3};
    looktest::SkinnedLook skinned{GetParam()};
    ZeziAudioProcessor processor;
    juce::Component frame;
    std::unique_ptr<ModulationOutput> output;
};
} // namespace

TEST_P(OutputPaint, PinKnobAndLabelDrawInTheFrameAndSchemeColours)
{
    const auto& scheme = skinned.scheme;
    output->setLabelText("1");
    const auto image = probes::render(*output, scheme.panelBackground);
    auto& knob = output->getDepthKnob();
    EXPECT_EQ(knob.findColour(juce::Slider::rotarySliderFillColourId), fill);
    EXPECT_EQ(output->getLabel().findColour(juce::Label::textColourId), scheme.textColour());

    // The knob at full depth: its thumb at the top, the track below, the centre mark across the middle.
    const auto k = knob.getBounds();
    EXPECT_GT(probes::share(image, {k.getX() + 2, k.getY() + 2, 4, 4}, fill), 0.8f);
    EXPECT_GT(probes::share(image, {k.getX() + 2, k.getY() + 12, 4, 8}, scheme.track), 0.8f);
    EXPECT_LT(probes::share(image, {k.getX() + 2, k.getCentreY() - 1, 4, 2}, scheme.track, 16), 0.5f);

    // The source pin's disc in the frame's outline colour, clipped to the column, and the label's text.
    EXPECT_GT(probes::share(image, {5, 15, 2, 2}, scheme.track, 8), 0.75f);
    EXPECT_GT(probes::count(image, output->getLabel().getBounds(), scheme.textColour(), 60), 3);

    // Depth 0: the thumb sits at the bottom.
    knob.setValue(0.0, juce::dontSendNotification);
    const auto low = probes::render(*output, scheme.panelBackground);
    EXPECT_GT(probes::share(low, {k.getX() + 2, k.getBottom() - 6, 4, 4}, fill), 0.8f);
    EXPECT_LT(probes::share(low, {k.getX() + 2, k.getY() + 2, 4, 4}, fill), 0.2f);

    writeGalleryImage(juce::String("outputs_") + probes::skinName(GetParam()), image);
}

TEST_P(OutputPaint, OddSizesDrawWithoutTrouble)
{
    for (int height : {0, 1, 10000})
    {
        frame.setSize(60, height);
        output->updateLayout(height % 2 == 0);
        const auto image = probes::render(*output);
        EXPECT_GE(image.getWidth(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, OutputPaint, ::testing::Values(Skin::dark, Skin::light),
                         [](const auto& info) { return std::string(probes::skinName(info.param)); });
