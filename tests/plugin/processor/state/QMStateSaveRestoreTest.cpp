/*
 * Drives a StateTestProcessor through saving and loading, and checks both the XML it writes and
 * the values that come back. xmlOf turns a processor into an element tree, a test edits attributes
 * in that tree, and restore or loadStateFile feeds the result to the same processor or another
 * one. The two ways in differ: a host restore takes the whole state, while a preset file neither
 * carries nor applies excluded parameters and the window size. Tests that load a state also
 * require finishRestores to succeed before they end.
 */
#include "plugin/processor/state/StateTestSupport.h"

#include "modulation/QMGlobalSettingsManager.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "synth/QMInstrument.h"
#include "synth/QMTuningManager.h"

#include <gtest/gtest.h>

#include <random>

using namespace statetest;

namespace
{
// Uses EXPECT_NE because gtest's ASSERT macros need a function returning void. The reference is
// formed even after a failed check, so callers must pass a key that exists; the failure message
// names it.
QMParameter& parameter(QMPluginProcessor& p, const char* key)
{
    auto* q = p.findParameterByXmlKey(key);
    EXPECT_NE(q, nullptr) << key;
    return *q;
}
} // namespace

TEST(QMPluginProcessorState, RoundTripGivesEveryValueTextLockNameAndSizeBack)
{
    StateTestProcessor source;
    scramble(source, 7);
    // Both ends of the range and a tiny value: a text with few decimals would turn 1.0e-7 into 0,
    // which the comparison of value bits further down would catch.
    source.parameters[3]->setValue(0.0f);
    source.parameters[4]->setValue(1.0f);
    source.parameters[5]->setValue(1.0e-7f);
    for (size_t i = 0; i < source.parameters.size(); ++i)
    {
        // The two strides give different mixes of marks: index 0 has both, index 7 only the user's
        // lock, index 11 only the state's mark. The target must show the mark for either one.
        source.parameters[i]->locked = i % 7 == 0;
        source.parameters[i]->lockedInState = i % 11 == 0;
    }
    // The name mixes a two-byte character with quotes, angle brackets and an ampersand, so it
    // comes back equal only if attribute text is escaped and decoded correctly.
    source.presetManager->setCurrentName(juce::String::fromUTF8("F\xc3\xbcr \"Elise\" <&>"));
    source.storedWindowWidth = 1234;
    source.storedWindowHeight = 567;
    juce::XmlElement tuning("T");
    tuning.setAttribute("tuningName", "Seven Limit");
    // The odd fraction gives each of the 128 notes many digits, for example 8.1234567 for note 0,
    // so rounding in a saved text can show. No check below names the tuning; it is left to the
    // comparison of the two whole states.
    for (int n = 0; n < 128; ++n)
        tuning.setAttribute("tuningVal" + juce::String(n), 8.0 * std::pow(1.0594, n) + 0.1234567);
    source.tuningManager->readState(tuning);

    const auto saved = xmlOf(source);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getTagName(), "ZARNSETTINGS");
    EXPECT_EQ(saved->getStringAttribute("pluginVersion"), "1.3.0");
    EXPECT_EQ(saved->getAttributeName(0), "pluginVersion");
    EXPECT_EQ(saved->getAttributeName(1), "presetName");
    EXPECT_EQ(saved->getAttributeName(2), "ModControl1") << "macros first";

    StateTestProcessor target;
    restore(target, *saved);
    // An ASSERT, because comparing values means little while a restore is still unfinished.
    ASSERT_TRUE(finishRestores(target));

    EXPECT_EQ(valueBits(target), valueBits(source));
    for (size_t i = 0; i < source.parameters.size(); ++i)
    {
        SCOPED_TRACE(source.parameters[i]->xmlKey.toStdString());
        EXPECT_EQ(target.parameters[i]->getCurrentValueText(1024),
                  source.parameters[i]->getCurrentValueText(1024));
        // A saved lock comes back as the state's mark, whichever of the two flags caused it. The
        // user's own lock is never switched on by loading, which the next check pins down.
        EXPECT_EQ(target.parameters[i]->lockedInState, i % 7 == 0 || i % 11 == 0);
        EXPECT_FALSE(target.parameters[i]->locked);
    }
    EXPECT_EQ(target.presetManager->getCurrentName(), source.presetManager->getCurrentName());
    EXPECT_EQ(target.storedWindowWidth, 1234);
    EXPECT_EQ(target.storedWindowHeight, 567);

    // Saving the restored processor again must give the same tree. The false argument makes the
    // order of attributes count as well.
    const auto again = xmlOf(target);
    EXPECT_TRUE(again->isEquivalentTo(saved.get(), false)) << again->toString() << "\n" << saved->toString();
}

TEST(QMPluginProcessorState, CombosAreSavedByTextAndOtherValuesWithTheirScaledForm)
{
    StateTestProcessor p;
    auto& mode = dynamic_cast<QMParameterComboBox&>(parameter(p, "FiltMode"));
    // The value is looked up from the item text, so the test does not depend on where "MS LP"
    // stands in the list.
    mode.setValue(mode.getValueForItemText("MS LP"));
    parameter(p, "Attack").setValue(0.25f);
    parameter(p, "Attack").locked = true;

    const auto xml = xmlOf(p);
    EXPECT_EQ(xml->getStringAttribute("FiltMode"), "MS LP");
    EXPECT_FALSE(xml->hasAttribute("FiltModeScaled"));
    EXPECT_EQ(xml->getDoubleAttribute("Attack"), 0.25);
    // The attribute is read as a double, so it is narrowed to float before an exact comparison
    // with the parameter's float.
    EXPECT_EQ(static_cast<float>(xml->getDoubleAttribute("AttackScaled")),
              parameter(p, "Attack").getScaledValue());
    EXPECT_EQ(xml->getStringAttribute("AttackLocked"), "1");
    EXPECT_FALSE(xml->hasAttribute("DecayLocked"));

    // Attribute order of one parameter: value, scaled form, lock; the window size comes last.
    const int at = [&]
    {
        for (int i = 0; i < xml->getNumAttributes(); ++i)
            if (xml->getAttributeName(i) == "Attack")
                return i;
        return -1;
    }();
    // Without this stop, a missing "Attack" would leave the index at -1, and the checks below
    // would look at the first attributes of the state instead.
    ASSERT_GE(at, 0);
    EXPECT_EQ(xml->getAttributeName(at + 1), "AttackScaled");
    EXPECT_EQ(xml->getAttributeName(at + 2), "AttackLocked");
    EXPECT_EQ(xml->getAttributeName(xml->getNumAttributes() - 1), "pluginWindowHeight");
    EXPECT_EQ(xml->getAttributeName(xml->getNumAttributes() - 2), "pluginWindowWidth");
}

TEST(QMPluginProcessorState, UserLocksKeepValuesThroughHostRestoreAndPresetLoad)
{
    StateTestProcessor p;
    auto& attack = parameter(p, "Attack");
    attack.setValue(0.2f);
    attack.locked = true;
    // The mark starts off and the edited state asks for it with AttackLocked, so a restore that
    // read the mark despite the user's lock would be noticed.
    attack.lockedInState = false;

    auto xml = xmlOf(p);
    xml->setAttribute("Attack", 0.9);
    xml->setAttribute("AttackLocked", 1);
    restore(p, *xml);
    EXPECT_EQ(attack.getValue(), 0.2f);
    EXPECT_FALSE(attack.lockedInState) << "a locked parameter's lock mark is not read either";

    const auto file = juce::File::createTempFile(".qmp");
    // A different number from the 0.9 of the host restore, so a wrong result tells which of the
    // two loads let its value through.
    xml->setAttribute("Attack", 0.7);
    ASSERT_TRUE(xml->writeTo(file));
    EXPECT_TRUE(p.loadStateFile(file));
    EXPECT_EQ(attack.getValue(), 0.2f);
    file.deleteFile();
    ASSERT_TRUE(finishRestores(p));
}

TEST(QMPluginProcessorState, PresetModeLeavesOutWhatPresetsExclude)
{
    StateTestProcessor p;
    auto& decay = parameter(p, "Decay");
    // Decay is excluded by hand here, while MIDIChannel is expected to be missing from the preset
    // without the test marking it.
    decay.excludedFromPresets = true;
    decay.setValue(0.125f);
    p.storedWindowWidth = 800;
    p.storedWindowHeight = 600;

    const auto file = juce::File::createTempFile(".qmp");
    ASSERT_TRUE(p.saveStateFile(file));
    const auto preset = juce::parseXML(file);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->getTagName(), "ZARNSETTINGS");
    EXPECT_FALSE(preset->hasAttribute("Decay"));
    EXPECT_FALSE(preset->hasAttribute("MIDIChannel"));
    EXPECT_FALSE(preset->hasAttribute("pluginWindowWidth"));
    EXPECT_TRUE(file.loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE(file.loadFileAsString().contains("DOCTYPE"));

    // Loading a preset that names the excluded key leaves it; the whole state restores it.
    preset->setAttribute("Decay", 0.75);
    // Both sides are positive and would be accepted from a whole state, so only the preset route
    // can be the reason that the stored size stays at 800.
    preset->setAttribute("pluginWindowWidth", 1000);
    preset->setAttribute("pluginWindowHeight", 1000);
    ASSERT_TRUE(preset->writeTo(file));
    EXPECT_TRUE(p.loadStateFile(file));
    EXPECT_EQ(decay.getValue(), 0.125f);
    EXPECT_EQ(p.storedWindowWidth, 800) << "presets leave the editor size alone";

    // The same edit as in the preset, now through the host's route. Decay moves from 0.125 to
    // 0.75, which shows that the exclusion applies to presets alone.
    auto whole = xmlOf(p);
    whole->setAttribute("Decay", 0.75);
    restore(p, *whole);
    EXPECT_EQ(decay.getValue(), 0.75f);
    file.deleteFile();
    ASSERT_TRUE(finishRestores(p));
}

TEST(QMPluginProcessorState, OldVersionsTurnSoftClipOnAndTheRandomSwitchesOffUnlessLocked)
{
    struct Case
    {
        const char* version;
        bool lockLegatoMod;
        float softClip, randUniPhz, legatoMod;
    };
    // 1.0.0 and 1.0.1 get the old treatment. 1.0.10 must not, so a version has to be compared
    // number by number and not by its leading characters. A state without a version is read like a
    // new one, and the locked row keeps LegatoMod at 1.
    const Case cases[] = {{"1.0.0", false, 1, 0, 0}, {"1.0.1", false, 1, 0, 0}, {"1.0.1", true, 1, 0, 1},
                          {"1.3.0", false, 0, 1, 1}, {"", false, 0, 1, 1},      {"1.0.10", false, 0, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("version \"") + c.version + "\"");
        StateTestProcessor p;
        auto xml = xmlOf(p);
        // Each switch is saved as the opposite of what an old version must end with, so the loaded
        // values alone cannot satisfy the old rows.
        xml->setAttribute("SoftClip", 0.0);
        xml->setAttribute("RandUniPhz", 1.0);
        xml->setAttribute("LegatoMod", 1.0);
        if (*c.version == 0)
            xml->removeAttribute("pluginVersion");
        else
            xml->setAttribute("pluginVersion", c.version);
        // The live value has to be 1 beforehand: in the locked row it is this value that survives,
        // not the one in the state.
        parameter(p, "LegatoMod").setValue(1.0f);
        parameter(p, "LegatoMod").locked = c.lockLegatoMod;
        restore(p, *xml);
        EXPECT_EQ(parameter(p, "SoftClip").getValue(), c.softClip);
        EXPECT_EQ(parameter(p, "RandUniPhz").getValue(), c.randUniPhz);
        EXPECT_EQ(parameter(p, "LegatoMod").getValue(), c.legatoMod);
        ASSERT_TRUE(finishRestores(p));
    }
}

TEST(QMPluginProcessorState, WindowSizeIsTakenOnlyWhenBothSidesArePositive)
{
    struct Case
    {
        const char* width;
        const char* height;
        int expectedWidth, expectedHeight;
    };
    // The size is taken as a pair or not at all: one bad side, such as 0, -5, "abc" or a height
    // too large for an int, keeps 640 by 480. A fraction is cut off, so 900.9 becomes 900.
    const Case cases[] = {{"900", "700", 900, 700},   {"0", "700", 640, 480},    {"-5", "700", 640, 480},
                          {nullptr, "700", 640, 480}, {"abc", "700", 640, 480},  {"900", "1e12", 640, 480},
                          {"nan", "700", 640, 480},   {"900.9", "700", 900, 700}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.width != nullptr ? c.width : "(none)") + " x " + c.height);
        StateTestProcessor p;
        p.storedWindowWidth = 640;
        p.storedWindowHeight = 480;
        auto xml = xmlOf(p);
        // xmlOf has already written the processor's own width, so it must go first or the row
        // without a width would still carry one.
        xml->removeAttribute("pluginWindowWidth");
        if (c.width != nullptr)
            xml->setAttribute("pluginWindowWidth", c.width);
        xml->setAttribute("pluginWindowHeight", c.height);
        restore(p, *xml);
        EXPECT_EQ(p.storedWindowWidth, c.expectedWidth);
        EXPECT_EQ(p.storedWindowHeight, c.expectedHeight);
        ASSERT_TRUE(finishRestores(p));
    }
}

TEST(QMPluginProcessorState, ResetAndUnlockReturnUnlockedValuesToDefaults)
{
    StateTestProcessor p;
    scramble(p, 11);
    auto& attack = parameter(p, "Attack");
    // Set after scramble, so that the value the reset has to leave alone is known exactly.
    attack.setValue(0.9f);
    attack.locked = true;
    auto& decay = parameter(p, "Decay");
    decay.lockedInState = true;
    p.modulationManager->getGlobalSettings().getOnlineQualityParameter().setValue(1.0f);

    p.presetManager->resetToDefaultPreset();
    EXPECT_EQ(p.presetManager->getCurrentName(), "Default");
    EXPECT_EQ(attack.getValue(), 0.9f);
    // The locked parameter is the one exception. Decay is included although it carries the state's
    // mark, since that mark does not protect a value from the reset.
    for (auto* q : p.parameters)
        if (q != &attack)
        {
            EXPECT_EQ(q->getValue(), q->getDefaultValue()) << q->xmlKey;
        }
    EXPECT_TRUE(p.rowsRunning());
    EXPECT_EQ(p.onlineOversampling.load(), 1) << "the global settings are back and applied";

    // Clears the user's locks only. The two flags are independent, so Decay keeps the mark it was
    // given before the reset.
    p.unlockAllParameters();
    EXPECT_FALSE(attack.locked);
    EXPECT_TRUE(decay.lockedInState) << "the state's lock mark stays";
}
