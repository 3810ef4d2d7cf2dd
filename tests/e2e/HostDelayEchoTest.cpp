// The delays and the reverbs through the real VST3 module: the default Instant and Tape Delays' echo at a
// quarter second (an eighth note at 120 BPM), as loud as the dry sound, and every reverb's tail finite and
// decaying.
#include "E2ESignal.h"
#include "PluginFixture.h"

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class HostDelayEcho : public PluginFixture
{
protected:
    // The saved state with its row replaced by the given frames and the unison phases fixed, so two
    // renders of one note agree.
    std::unique_ptr<juce::XmlElement> stateWithRow(const juce::String& frames)
    {
        auto xml = saveState();
        xml->setAttribute("RandUniPhz", "0.0");
        xml->setAttribute("RandUniPhzScaled", "0.0");
        if (auto* old = xml->getChildByName("effectRow_0"))
            xml->removeChildElement(old, true);
        xml->addChildElement(
            juce::parseXML("<effectRow_0><effects>" + frames + "</effects></effectRow_0>").release());
        return xml;
    }

    std::vector<float> render(const juce::XmlElement& state, double noteSeconds, int blocks)
    {
        startSession(rate, blockSize, true);
        loadState(state);
        playNote(60, 0.0, noteSeconds, 110);
        const auto audio = renderBlocks(blocks);
        EXPECT_TRUE(allFinite(audio));
        return signal::slice(audio, 0, rate, 0.0, audio.getNumSamples() / rate);
    }
};
} // namespace

TEST_F(HostDelayEcho, DefaultDelaysEchoAQuarterSecondLaterAsLoudAsTheDrySound)
{
    const int blocks = 70; // about 0.75 s
    const auto dry = render(*stateWithRow(""), 0.05, blocks);
    ASSERT_GT(signal::rms(dry), 1e-3);
    auto level = [](const std::vector<float>& x, double from, double to)
    {
        return signal::rms(
            std::vector<float>(x.begin() + (long)(from * rate), x.begin() + (long)(to * rate)));
    };
    const double dryLevel = level(dry, 0.0, 0.1);
    for (const char* type : {"instantDelay", "tapeDelay"})
    {
        const auto delayed =
            render(*stateWithRow(juce::String("<effect_0 type=\"") + type + "\"/>"), 0.05, blocks);
        ASSERT_EQ(dry.size(), delayed.size());
        // The equal-gain mix at its middle keeps dry and echo whole, and the output stage takes both to 0.95
        // so that together they stay within the row's headroom.
        std::vector<float> wet(dry.size());
        for (size_t i = 0; i < dry.size(); ++i)
            wet[i] = delayed[i] - 0.95f * dry[i];
        EXPECT_LT(level(wet, 0.0, 0.245), dryLevel * 0.02) << type << ": the dry sound, no echo yet";
        EXPECT_NEAR(level(wet, 0.25, 0.35) / dryLevel, 0.95, 0.1) << type << ": the echo as loud as the dry";
        EXPECT_LT(level(wet, 0.24, 0.249), dryLevel * 0.05) << type << ": not before 0.25 s";
    }
}

TEST_F(HostDelayEcho, EveryReverbTailIsFiniteAndDecays)
{
    for (const char* type : {"deepverb", "lofiverb", "calvex", "diffuse"})
    {
        // Deep's tail is shortened to a few seconds so that it decays within the render.
        const juce::String frame = juce::String("<effect_0 type=\"") + type +
                                   "\"><sliders><slider name=\"TIME\" value=\"0.1\"/></sliders></effect_0>";
        const auto audio = render(*stateWithRow(frame), 0.1, 400); // about 4.3 s
        ASSERT_TRUE(signal::allFinite(audio)) << type;
        const auto early = signal::rms(
            std::vector<float>(audio.begin() + (int)(0.3 * rate), audio.begin() + (int)(1.0 * rate)));
        const auto late = signal::rms(
            std::vector<float>(audio.begin() + (int)(3.5 * rate), audio.begin() + (int)(4.2 * rate)));
        EXPECT_GT(early, 1e-4) << type;
        EXPECT_LT(late, early * 0.5) << type;
    }
}
} // namespace zezi::e2e
