/*
 * Checks how an effect's settings travel through XML elements and preset files. Each test builds
 * effects outside a row, sets their controls or feeds them hand-written XML, and reads the outcome
 * back from the parameters, the fader, the element or the preset name. The fixture's rate scope is
 * constructed before a test body runs and outlives the effects built there. Between them the tests
 * cover a full round trip, reading state saved by another type, unusable numbers, and saves and
 * loads that fail.
 */
#include "EffectTestSupport.h"

#include "effects/types/BasicFilterEffect.h"
#include "effects/types/CombFilterEffect.h"
#include "effects/types/FlangeEffect.h"
#include "effects/types/OGVerbEffect.h"
#include "effects/types/TremoloEffect.h"
#include "gui/EffectMeter.h"
#include "gui/controls/QMRadioCombo.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/presets/QMEffectPresetManager.h"
#include "support/FullDisk.h"

using namespace effects_test;

namespace
{
struct EffectState : ::testing::Test
{
    RateScope scope;

    // Malformed text gives a null pointer here, and the tests dereference the result directly, so
    // the XML passed in must be well formed.
    static std::unique_ptr<juce::XmlElement> element(const char* text) { return juce::parseXML(text); }
    static float mixOf(Effect& e) { return e.getMixSlider().getParameter()->getValue(); }
    // Returns the base pointer whatever E is, so that &made<E> has one function pointer type and a
    // case table can hold constructors for different effects.
    template <class E> static std::unique_ptr<Effect> made() { return std::make_unique<E>(nullptr, nullptr); }
};
} // namespace

TEST_F(EffectState, WritesEveryControlKindAndTheFlags)
{
    BasicFilterEffect filter(nullptr, nullptr);
    filter.cutoff->getParameter()->setValue(0.25f);
    // Locked on one slider and not on the others, so the checks below can tell a written lock from
    // a missing one.
    filter.resonance->getParameter()->locked = true;
    // Parameters take normalized values: 1.0 is the last of the three modes, which is index 2 when
    // scaled and is saved as value "2" with the name "BP".
    filter.mode->getParameter()->setValue(1.0f);
    // The synchronous notification runs the meter's listeners before the call returns, so the new
    // gain is in place when the state is written.
    filter.getOutputMeter().setValue(0.5, juce::sendNotificationSync);
    filter.setActiveImmediately(false);

    juce::XmlElement e("effect_0");
    filter.writeToXml(e);
    EXPECT_EQ(e.getStringAttribute("type"), "basicFilter");
    EXPECT_EQ(e.getIntAttribute("disabled"), 1);
    EXPECT_DOUBLE_EQ(e.getDoubleAttribute("normalizedGain"), 0.5);
    const auto* sliders = e.getChildByName("sliders");
    ASSERT_NE(sliders, nullptr);
    ASSERT_EQ(sliders->getNumChildElements(), 3);
    EXPECT_EQ(sliders->getChildElement(0)->getStringAttribute("name"), "DryWet") << "MIX registers first";
    EXPECT_DOUBLE_EQ(sliders->getChildByAttribute("name", "Cutoff")->getDoubleAttribute("value"), 0.25);
    EXPECT_TRUE(sliders->getChildByAttribute("name", "Res")->getBoolAttribute("locked"));
    EXPECT_FALSE(sliders->getChildByAttribute("name", "Cutoff")->hasAttribute("locked"));
    const auto* combo = e.getChildByName("combos")->getChildElement(0);
    EXPECT_EQ(combo->getStringAttribute("name"), "FiltMode");
    EXPECT_EQ(combo->getStringAttribute("value"), "2");
    EXPECT_EQ(combo->getStringAttribute("namedValue"), "BP");
    EXPECT_NE(e.getChildByName("buttons"), nullptr) << "written even when empty";
    EXPECT_NE(e.getChildByName("comboboxes"), nullptr);

    // An enabled effect leaves the attribute out instead of writing 0, so its absence means
    // enabled.
    filter.setActiveImmediately(true);
    juce::XmlElement on("effect_0");
    filter.writeToXml(on);
    EXPECT_FALSE(on.hasAttribute("disabled"));

    BasicFilterEffect copy(nullptr, nullptr);
    copy.readFromXml(e);
    EXPECT_FLOAT_EQ(copy.cutoff->getParameter()->getValue(), 0.25f);
    EXPECT_TRUE(copy.resonance->getParameter()->locked);
    EXPECT_EQ((int)copy.mode->getParameter()->getScaledValue(), 2);
    EXPECT_FLOAT_EQ(copy.getFaderValue(), 0.5f);
}

// When the saved type differs from the reader's, the fader is taken, the mix is taken for certain
// pairs, and the other sliders stay at their defaults. The read also edits the element it is
// given, so a caller that needs the original afterwards must keep a copy.
TEST_F(EffectState, CrossTypeReadsCarryTheFaderAndOnlySometimesTheMix)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool mixKept;
        std::unique_ptr<Effect> (*make)();
    };
    const Case cases[] = {
        {"chorus", "flange", true, &made<FlangeEffect>},
        {"flange", "deepverb", false, &made<OGVerbEffect>}, // a reverb
        {"chorus", "tremolo", false, &made<TremoloEffect>},
        {"flange", "basicFilter", true, &made<BasicFilterEffect>},     // the flanger's mix reaches a filter
        {"basicFilter", "combFilter", false, &made<CombFilterEffect>}, // any other pair
    };
    for (const auto& c : cases)
    {
        const auto effect = c.make();
        auto& target = *effect;
        ASSERT_EQ(target.getId(), c.to);
        ASSERT_NE(mixOf(target), 0.25f) << c.to << ": the mix must not start where the element puts it";
        // A filter has a control with this very key, yet in the flange to basicFilter case it must
        // still end at its default and not at 0.1: a matching name is not enough across types.
        auto* cutoffEntry = "<slider name=\"Cutoff\" value=\"0.1\"/>";
        auto e = element((juce::String("<e type=\"") + c.from + "\" normalizedGain=\"0.3\"><sliders>" +
                          "<slider name=\"DryWet\" value=\"0.25\"/><slider name=\"Thresh\" value=\"0.5\"/>" +
                          cutoffEntry + "</sliders><buttons/></e>")
                             .toRawUTF8());
        target.readFromXml(*e);
        // Comparing with == is deliberate: 0.25 has an exact binary form, so a mix that was read
        // matches it exactly.
        EXPECT_EQ(mixOf(target) == 0.25f, c.mixKept) << c.from << " to " << c.to;
        EXPECT_FLOAT_EQ(target.getFaderValue(), 0.3f);
        for (auto* s : target.getSliders())
        {
            if (auto* p = s->getParameter(); p != target.getMixSlider().getParameter())
            {
                EXPECT_FLOAT_EQ(p->getValue(), p->getDefaultValue()) << c.to << " " << p->xmlKey;
            }
        }
        const auto* sliders = e->getChildByName("sliders");
        EXPECT_EQ(sliders->getChildByAttribute("name", "Thresh"), nullptr)
            << "deleted from the caller's element";
        EXPECT_EQ(sliders->getChildByAttribute("name", "DryWet") != nullptr, c.mixKept);
    }
}

// Fader and mix follow the same pattern: a number outside 0 to 1 is clamped, while nan, inf or
// text that is no number falls back, to 0.8 for the fader and 1.0 for the mix. So a gain of "7"
// gives 1.0 but "inf" gives 0.8. The mix of -1e300 is finite as a double, though too large for a
// float, and must clamp to 0.
TEST_F(EffectState, BadGainsAndValuesAreIgnoredOrClamped)
{
    struct Case
    {
        const char* gain;
        const char* mix;
        float expectedFader;
        float expectedMix;
    };
    const Case cases[] = {
        {"nan", "nan", 0.8f, 1.0f},   {"inf", "inf", 0.8f, 1.0f}, {"-inf", "-1e300", 0.8f, 0.0f},
        {"7", "2", 1.0f, 1.0f},       {"-3", "-0.5", 0.0f, 0.0f}, {"abc", "", 0.8f, 1.0f},
        {"0.25", "0.5", 0.25f, 0.5f},
    };
    for (const auto& c : cases)
    {
        BasicFilterEffect filter(nullptr, nullptr);
        auto e = element((juce::String("<e type=\"basicFilter\" normalizedGain=\"") + c.gain +
                          "\"><sliders><slider name=\"DryWet\" value=\"" + c.mix + "\"/></sliders></e>")
                             .toRawUTF8());
        filter.readFromXml(*e);
        EXPECT_FLOAT_EQ(filter.getFaderValue(), c.expectedFader) << c.gain;
        EXPECT_FLOAT_EQ(mixOf(filter), c.expectedMix) << c.mix;
    }
    BasicFilterEffect filter(nullptr, nullptr);
    auto noGain =
        element("<e type=\"basicFilter\"><combos><combo name=\"FiltMode\" value=\"9\"/></combos></e>");
    // Moved off its starting place first, so that 0.8 afterwards shows the read sets the fallback
    // and does not just leave the fader alone.
    filter.getOutputMeter().setValue(0.1, juce::sendNotificationSync);
    filter.readFromXml(*noGain);
    EXPECT_FLOAT_EQ(filter.getFaderValue(), 0.8f) << "a missing fader reads 0.8";
    EXPECT_EQ((int)filter.mode->getParameter()->getScaledValue(), 0)
        << "an out-of-range radio index is ignored";
}

TEST_F(EffectState, PresetFilesRoundTripAndForeignRootsShowAnError)
{
    const auto folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("effect-presets");
    folder.createDirectory();
    BasicFilterEffect saved(nullptr, nullptr);
    saved.cutoff->getParameter()->setValue(0.4f);
    saved.mode->getParameter()->locked = true;
    saved.getOutputMeter().setValue(0.6, juce::sendNotificationSync);
    const auto file = folder.getChildFile("Warm.qmep");
    ASSERT_TRUE(saved.savePresetFile(file));
    EXPECT_FALSE(file.loadFileAsString().contains("DOCTYPE"));

    // Saved over on a disk with room for part of it: the preset stays as it was, and the save says why.
    const auto kept = file.loadFileAsString();
    // With 0 bytes free nothing can be written; with 64 a write can begin and then run out. Both
    // must leave the old preset whole.
    for (const long long freeBytes : {0LL, 64LL})
    {
        const zezi::files::FullDisk full(folder, freeBytes);
        // Differs from the 0.4 already on disk, so even a partly successful overwrite would change
        // the text compared below.
        saved.cutoff->getParameter()->setValue(0.9f);
        EXPECT_EQ(saved.savePresetFile(file).getErrorMessage(), "No space left on device") << freeBytes;
        EXPECT_EQ(file.loadFileAsString(), kept) << freeBytes;
        // The preset must be the sole file in the folder, so a failed save may not leave a
        // temporary file behind.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*"), 1) << freeBytes;
    }
    saved.cutoff->getParameter()->setValue(0.4f);

    // A new filter, so the values checked below can have come only from the file.
    BasicFilterEffect loaded(nullptr, nullptr);
    EXPECT_TRUE(loaded.loadPresetFile(file));
    EXPECT_FLOAT_EQ(loaded.cutoff->getParameter()->getValue(), 0.4f);
    EXPECT_TRUE(loaded.mode->getParameter()->isLocked());
    EXPECT_FLOAT_EQ(loaded.getFaderValue(), 0.6f);
    EXPECT_EQ(loaded.getPresetManager().getCurrentName(), "Warm");

    const auto foreign = folder.getChildFile("Comb.qmep");
    foreign.replaceWithText("<combFilter normalizedGain=\"0.1\"/>");
    const auto broken = folder.getChildFile("Broken.qmep");
    broken.replaceWithText("<basicFilter normalizedGain=");
    // Three ways to fail: well-formed XML with another type's root, XML cut off in the middle, and
    // no file at all. The foreign root carries a gain of 0.1, which would show in the fader if it
    // were read.
    for (const auto& f : {foreign, broken, folder.getChildFile("Missing.qmep")})
    {
        EXPECT_FALSE(loaded.loadPresetFile(f));
        EXPECT_EQ(loaded.getPresetManager().getCurrentName(), "Error Loading Preset");
        EXPECT_FLOAT_EQ(loaded.getFaderValue(), 0.6f) << "nothing else changes";
    }
    const auto name = saved.getPresetManager().getCurrentName();
    // The parent of this path is an ordinary file, so nothing can be created under it. The name is
    // taken beforehand because a failed save must not rename the current preset.
    EXPECT_FALSE(saved.savePresetFile(file.getChildFile("inside-a-file.qmep")))
        << "a failed write reports false";
    EXPECT_EQ(saved.getPresetManager().getCurrentName(), name);
    folder.deleteRecursively();
}
