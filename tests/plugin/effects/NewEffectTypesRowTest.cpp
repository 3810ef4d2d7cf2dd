/*
 * Takes ten effect types through a real row: creation by number, default values, saving, clearing
 * and restoring. A second test follows the latency the row reports while look-ahead and power
 * switches change. Changes to the row are followed by a flush before effects are looked up, and
 * effects are fetched again after a restore. Latency is read after some audio has run and the
 * processing list has been updated, as at the start of a block.
 */
#include "EffectTestSupport.h"

#include "effects/types/CompressorEffect.h"
#include "effects/types/NoiseGateEffect.h"
#include "modulation/ModulationButton.h"
#include "modulation/PinComponent.h"

using namespace effects_test;

namespace
{
// The dynamics and distortion types built here, by their row ids.
const char* const newTypes[] = {"chebyshev", "contrast",       "veskRectify", "veskShape", "saturation",
                                "waveset",   "autoCompressor", "compressor",  "limiter",   "noiseGate"};

struct NewEffectTypesRow : RowFixture
{
    static std::unique_ptr<juce::XmlElement> rowState(const juce::String& children)
    {
        // Wraps effect elements in the same nesting that a saved state has, so a test can write
        // just the effects it needs.
        return juce::parseXML("<ZARNSETTINGS><effectRow_0><effects>" + children +
                              "</effects></effectRow_0></ZARNSETTINGS>");
    }
};
} // namespace

// Made from the menu each type starts at its controls' defaults; moved controls survive a save and a
// restore into a fresh row.
TEST_F(NewEffectTypesRow, EachTypeIsBuiltWithItsDefaultsAndRoundTrips)
{
    for (const char* id : newTypes)
    {
        // Each pass starts from an empty row, or the frame count of 1 and effectAt(0) below would
        // refer to an earlier type.
        row().clearRow();
        flush();
        const int number = EffectTypeTable::numberForId(id);
        // An unknown id falls back to some other type's number; without this stop the loop would
        // go on to test the wrong effect.
        ASSERT_STREQ(EffectTypeTable::find(number).id, id);
        row().addEffectOfType(number);
        ASSERT_EQ(row().getNumFrames(), 1) << id;
        auto* e = effectAt(0);
        EXPECT_EQ(e->getId(), id);
        EXPECT_EQ(e->getDisplayName(), EffectTypeTable::find(number).title);
        EXPECT_EQ(e->getCategory(), EffectTypeTable::find(number).category);
        EXPECT_FALSE(e->getHelpText().isEmpty()) << id;
        if (juce::String(id) == "limiter")
        {
            EXPECT_FALSE(e->getMixSlider().isVisible());
            ASSERT_NE(e->getMixSlider().getPin(), nullptr);
            EXPECT_TRUE(e->getMixSlider().getPin()->hidden) << "no cable to the limiter's MIX is drawn";
        }

        std::vector<float> moved;
        for (auto* s : e->getSliders())
        {
            auto* p = s->getParameter();
            EXPECT_FLOAT_EQ(p->getValue(), p->getDefaultValue()) << id << " " << p->xmlKey;
            // The new value is at least 0.2 away from the default: 0.5 goes to 0.7, 0.6 goes to
            // 0.2. A restore that merely left the defaults in place would therefore fail.
            const float v = p->getDefaultValue() > 0.5f ? 0.2f : 0.7f;
            p->setValue(v);
            moved.push_back(v);
        }
        for (auto* b : e->getButtons())
        {
            auto* p = b->getParameter();
            EXPECT_FLOAT_EQ(p->getValue(), p->getDefaultValue()) << id << " " << p->xmlKey;
            p->setValue(1.0f - p->getDefaultValue());
        }

        const auto saved = state();
        // The effect fetched above goes with its frame, so the restored one is looked up again.
        row().clearRow();
        flush();
        row().restoreFromXml(saved, 0);
        flush();
        ASSERT_EQ(row().getNumFrames(), 1) << id;
        auto* restored = effectAt(0);
        ASSERT_EQ(restored->getId(), id);
        const auto sliders = restored->getSliders();
        // Must stop on a different count, because the loop below uses the slider index to read the
        // moved values. It also pairs them by position, so the order of the sliders has to stay
        // the same.
        ASSERT_EQ(sliders.size(), moved.size()) << id;
        for (size_t i = 0; i < sliders.size(); ++i)
            EXPECT_NEAR(sliders[i]->getParameter()->getValue(), moved[i], 1e-6f)
                << id << " " << sliders[i]->getParameter()->xmlKey;
        for (auto* b : restored->getButtons())
            EXPECT_FLOAT_EQ(b->getParameter()->getValue(), 1.0f - b->getParameter()->getDefaultValue())
                << id << " " << b->getParameter()->xmlKey;
        const auto again = state();
        // Saving the restored row must give the same XML; with false, the order of the attributes
        // counts too.
        EXPECT_TRUE(saved.isEquivalentTo(&again, false)) << id;
    }
}

// The row reports the sum of its switched-on effects' look-aheads; the processor adds it to its latency.
TEST_F(NewEffectTypesRow, RowLatencyFollowsLookAheadAndTheSwitch)
{
    // As a block starts: the list it takes, and the latency of that list.
    auto rowLatency = []
    {
        row().updateProcessingList();
        return row().getLatencySamples();
    };
    // The order here fixes the indices used below: compressor 0, gate 1. Limiter and shaper take
    // part but add nothing to the expected sum.
    const auto saved =
        rowState("<a type=\"compressor\"><sliders><slider name=\"Lookahead\" value=\"1\"/></sliders></a>"
                 "<b type=\"noiseGate\"><sliders><slider name=\"Lookahead\" value=\"0.5\"/></sliders></b>"
                 "<c type=\"autoCompressor\"/><d type=\"limiter\"/><e type=\"veskShape\"/>");
    row().restoreFromXml(*saved, 0);
    flush();
    run(16);
    // Look-ahead times turned into whole samples: 0.1 s for a compressor slider at 1 and 0.025 s
    // for a gate slider at 0.5, which at 48 kHz would be 4800 and 1200. The auto compressor has no
    // slider set and adds its 0.006 s by itself.
    const int compressor = (int)(0.1 * rate), gate = (int)(0.025 * rate), autoComp = (int)(0.006 * rate);
    EXPECT_EQ(rowLatency(), compressor + gate + autoComp);
    row().updateProcessingList();
    EXPECT_EQ(processor->computeLatencySamples(), compressor + gate + autoComp);

    auto* comp = dynamic_cast<CompressorEffect*>(effectAt(0));
    ASSERT_NE(comp, nullptr);
    comp->lookahead->getParameter()->setValue(0.0f);
    // The short run lets the effect take up the moved knob before the latency is read.
    run(16);
    EXPECT_EQ(rowLatency(), gate + autoComp) << "LOOKAHEAD moved while running";

    // As the power button switches it off: kept in the row.
    effectAt(1)->setKeep(true);
    effectAt(1)->setActive(false);
    // Long enough for the fade-out to end; after that the gate no longer counts.
    run((int)(0.25 * rate));
    EXPECT_EQ(rowLatency(), autoComp) << "a switched-off gate adds nothing";
    effectAt(1)->setActive(true);
    effectAt(1)->setKeep(false);
    run(16);
    // The compressor's look-ahead is still 0, so the sum returns to gate plus auto compressor and
    // not to the first total.
    EXPECT_EQ(rowLatency(), gate + autoComp);
}
