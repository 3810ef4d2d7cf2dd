// The factory bank's source format: what a sound designer writes becomes the state handed to the plug-in, and
// a fault in a source is refused with its line instead of building a different sound.
#include "BankSource.h"

#include <gtest/gtest.h>

namespace zezi::e2e
{
using zezi::bank::BankSource;

// Each row pairs a source text with a piece of the error it must cause. The line number is checked
// only in rows whose message spells out "line N:"; the others pin the wording alone.
TEST(BankSource, RefusesWhatCannotBeAPresetAndNamesTheLine)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"category Bass\nfrobnicate 3", "line 2: unknown statement \"frobnicate\""},
        {"category Drones", "unknown category \"Drones\""},
        {"slider Cutoff 0.5", "line 1: \"slider\" belongs below a \"mod\" or \"fx\" line"},
        {"mod 3 sine\n  slider FREQ fast", "line 2: \"fast\" is not a number"},
        {"mod 3 sine\n  slider FREQ 1e", "line 2: \"1e\" is not a number"},
        {"mod 3 sine\n  out nan", "\"nan\" is not a number"},
        {"mod 16 sine", "is not a whole number from 0 to 15"},
        {"mod 3 sine\n  out 1.5", "an output's depth lies in -1..1"},
        {"cable 3 Cutoff", "a cable starts at FRAME.OUTPUT"},
        {"name ../../escape", "cannot be a file name"},
        {"name Sub/Folder", "cannot be a file name"},
        {"tuning ../secret.tun", "a tuning is a file name of the factory tunings"},
        {"loudness -12 -20 upside down", "the loudness band is empty"},
        {"claims wide glows", "line 1: unknown claim \"glows\""},
        {"claims", "\"claims\" needs 1 values"},
        // Off its key only with the reason a musician reads.
        {"unpitched", "\"unpitched\" needs 1 values"},
        {"detuned", "\"detuned\" needs 1 values"},
        {"unpitched hits\ndetuned a shifted copy", "line 2: a patch is either unpitched or detuned, once"},
    };
    for (const auto& c : cases)
    {
        // All rows share the same assertions, so the trace is what tells which source text failed.
        SCOPED_TRACE(c.text);
        try
        {
            // Only parse runs here, without a default state, so these faults have to be found from
            // the text alone.
            BankSource::parse(c.text, "Test");
            // Reached only when parse returns normally. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& e)
        {
            // A substring search lets a row leave out the line prefix: "out nan" asks just for
            // "\"nan\" is not a number", wherever the message places it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(BankSource, AppliesItsSettingsFramesCablesAndEffectsToTheDefaultState)
{
    // The defaults hold something to overwrite (Cutoff), to drop (CutoffScaled, calvex) and to
    // keep (the outputs of mod_1), and they stop at frame 1, so that naming frame 3 has to extend
    // the list.
    const auto defaults =
        juce::parseXML("<ZARNSETTINGS presetName=\"Default\" Cutoff=\"1.0\" CutoffScaled=\"20000\">"
                       "<modulation><mods><mod_0 type=\"macro\"/><mod_1 type=\"midiin\">"
                       "<outputs><out_0 scale=\"1.0\" macroIndex=\"0\"/></outputs></mod_1></mods>"
                       "<connections/></modulation>"
                       "<effectRow_0><effects><effect_0 type=\"calvex\"/></effects></effectRow_0>"
                       "<tuning/></ZARNSETTINGS>");
    // The three cables cover the three kinds of target: a main parameter, a slider of a modulation
    // frame and a slider of an effect.
    const auto source = BankSource::parse("name Glass Test\ncategory Keys\nset Cutoff 0.4\n"
                                          "mod 1 midiin\n  slider AMP 1.0\n"
                                          "mod 3 adsrmod\n  slider Attack 0.1\n  out 0.5\n"
                                          "cable 3.0 Cutoff\ncable 1.4 mod 3 Attack\ncable 3.0 fx 0 DryWet\n"
                                          "fx chorus off\n  slider DryWet 0.3\n  gain 0.7\n",
                                          "Fallback");
    const auto state = source.applyTo(*defaults);
    // The name statement wins over the "Fallback" given to parse.
    EXPECT_EQ(state->getStringAttribute("presetName"), "Glass Test");
    EXPECT_EQ(state->getStringAttribute("Cutoff"), "0.4");
    EXPECT_FALSE(state->hasAttribute("CutoffScaled")) << "the plug-in writes the scaled value itself";

    const auto* mods = state->getChildByName("modulation")->getChildByName("mods");
    // Frames 0 and 1 come from the defaults and 3 from the source, so 2 has to be filled in: four
    // in all. The assertion is fatal because child 3 is dereferenced below.
    ASSERT_EQ(mods->getNumChildElements(), 4) << "frames are added up to the one the source names";
    const auto* midi = mods->getChildElement(1);
    EXPECT_NE(midi->getChildByName("outputs"), nullptr) << "a frame of the same type keeps its outputs";
    EXPECT_EQ(
        midi->getChildByName("sliders")->getChildByAttribute("name", "AMP")->getStringAttribute("value"),
        "1.0");
    const auto* envelope = mods->getChildElement(3);
    EXPECT_EQ(envelope->getStringAttribute("type"), "adsrmod");
    // The source's depth lies in -1..1 and the saved scale differs from it: 0.5 becomes (0.5 + 1)
    // / 2 = 0.75, which a double holds exactly, so a plain comparison will do.
    EXPECT_EQ(envelope->getChildByName("outputs")->getChildElement(0)->getDoubleAttribute("scale"), 0.75);

    const auto* cables = state->getChildByName("modulation")->getChildByName("connections");
    ASSERT_EQ(cables->getNumChildElements(), 3);
    // A cable to a main parameter is recognised by having no target frame.
    EXPECT_FALSE(cables->getChildElement(0)->hasAttribute("inputModIndex"));
    // In "cable 1.4 mod 3 Attack" the 3 is the target frame and the 4 is the output of source
    // frame 1, so swapped indices would show here.
    EXPECT_EQ(cables->getChildElement(1)->getIntAttribute("inputModIndex"), 3);
    EXPECT_EQ(cables->getChildElement(1)->getIntAttribute("outIndex"), 4);
    EXPECT_EQ(cables->getChildElement(2)->getIntAttribute("inputEffectIndex"), 0);

    const auto* effects = state->getChildByName("effectRow_0")->getChildByName("effects");
    ASSERT_EQ(effects->getNumChildElements(), 1) << "the source's effects replace the default row";
    EXPECT_EQ(effects->getChildElement(0)->getStringAttribute("type"), "chorus");
    // The "off" after the effect's type ends up as this attribute.
    EXPECT_TRUE(effects->getChildElement(0)->getBoolAttribute("disabled"));
    EXPECT_EQ(effects->getChildElement(0)->getStringAttribute("normalizedGain"), "0.7");

    // A key the default state lacks is refused. Parsing and applying stand in one expression, so
    // the test leaves open which of them throws.
    EXPECT_THROW(BankSource::parse("set NoSuchKey 1", "Bad").applyTo(*defaults), std::runtime_error);
}
// Checks both directions: the nine words together set all nine flags, and one word alone sets its
// own flag and no other.
TEST(BankSource, ReadsEveryClaimItsChecksKnow)
{
    const auto claims =
        BankSource::parse("claims rises wide sustains wanders evolves opens pressure-brightens "
                          "pressure-keeps-level tuned",
                          "Test")
            .claims;
    EXPECT_TRUE(claims.rises && claims.wide && claims.sustains && claims.wanders && claims.evolves &&
                claims.opens && claims.pressureBrightens && claims.pressureKeepsLevel && claims.tuned);
    const auto one = BankSource::parse("claims opens", "Test").claims;
    EXPECT_TRUE(one.opens);
    // One stray flag among these eight is enough to fail, which catches a flag that starts out
    // true or is set by the wrong word.
    EXPECT_FALSE(one.rises || one.wide || one.sustains || one.wanders || one.evolves ||
                 one.pressureBrightens || one.pressureKeepsLevel || one.tuned);
}
} // namespace zezi::e2e
