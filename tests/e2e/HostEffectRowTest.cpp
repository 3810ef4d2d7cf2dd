// The DUZOR row through the real VST3 module: a row restored from a state is heard, and a switched-off
// effect still applies its output fader.
#include "E2ERowState.h"
#include "E2ESignal.h"
#include "PluginFixture.h"

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blocks = 94; // about a second at 512 samples

class HostEffectRow : public PluginFixture
{
protected:
    std::unique_ptr<juce::XmlElement> stateWithRow(const juce::String& frames)
    {
        return withEffectRow(saveState(), frames);
    }

    // The level of a held note, after the row's fades and the envelope's attack.
    double noteLevel(const juce::XmlElement& state)
    {
        startSession(rate, 512, false);
        loadState(state);
        playNote(60, 0.0, 2.0, 110);
        const auto audio = renderBlocks(blocks);
        EXPECT_TRUE(allFinite(audio));
        return signal::rms(signal::slice(audio, 0, rate, 0.5, 0.95));
    }
};
} // namespace

TEST_F(HostEffectRow, ARestoredFilterIsHeardAndABypassedEffectKeepsItsFader)
{
    const auto open = stateWithRow("");
    const auto dark = stateWithRow("<effect_0 type=\"basicFilter\"><sliders>"
                                   "<slider name=\"Cutoff\" value=\"0.05\"/></sliders></effect_0>");
    const auto loud = stateWithRow("<effect_0 type=\"ladderFilter\" disabled=\"1\" normalizedGain=\"1.0\"/>");
    const auto unity = stateWithRow("<effect_0 type=\"combFilter\" disabled=\"1\" normalizedGain=\"0.8\"/>");

    const double reference = noteLevel(*open);
    ASSERT_GT(reference, 0.001) << "the note sounds through an empty row";
    EXPECT_LT(noteLevel(*dark), reference * 0.2) << "a low-pass at about 20 Hz takes most of the note away";
    EXPECT_NEAR(noteLevel(*loud) / reference, std::pow(10.0, 9.0 / 20.0), 0.1)
        << "switched off, the fader at the top still adds 9 dB";
    EXPECT_NEAR(noteLevel(*unity) / reference, 1.0, 0.03) << "and at 0.8 it is unity";

    const auto saved = loadState(*dark);
    const auto* effects = saved->getChildByName("effectRow_0")->getChildByName("effects");
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->getNumChildElements(), 1);
    EXPECT_EQ(effects->getChildElement(0)->getStringAttribute("type"), "basicFilter");
}
} // namespace zezi::e2e
