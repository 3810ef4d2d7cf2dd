// Every modulator type's frame as the row lays it out: drawn, not blank, and kept as a picture.
#include "ModulatorRowFixture.h"

#include "modulation/modulators/ModulatorTypeTable.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"

#include <set>

namespace
{
class ModulatorPanels : public ModulatorRowFixture
{
};
} // namespace

TEST_F(ModulatorPanels, EveryTypeDrawsAFilledPanel)
{
    row().setBounds(0, 0, 4000, 400);
    for (int type = 1; type <= 24; ++type)
    {
        SCOPED_TRACE(type);
        row().addModulator(type);
        row().updateLayout(true);
        auto* frame = row().getFrame(row().getNumFrames() - 1);
        ASSERT_NE(frame, nullptr);
        ASSERT_GT(frame->getWidth(), 0);
        ASSERT_GT(frame->getHeight(), 0);
        const auto image = probes::render(*frame, juce::Colours::black);
        writeGalleryImage("modulator_type_" + juce::String(type), image);
        // A panel with controls shows many colours; a blank or unpainted one a handful.
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                colours.insert(image.getPixelAt(x, y).getARGB());
        EXPECT_GT(colours.size(), 20u);
        row().resetModulators();
        row().beginBlock();
        row().collectRetiredSources();
    }
}
