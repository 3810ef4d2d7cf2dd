// All Sound Off (controller 120) through the VST3 and the VST 2 module, as a host's panic sends it: a held
// note with a long release is silent within a few milliseconds, on the channel the message names, where
// All Notes Off (123) only lets it begin its release.
#include "PluginFixture.h"

#include "Vst2Compatibility.h"

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int messageAt = 24000;         // 0.5 s in, well into the note's sustain
constexpr int silentFrom = 240;          // 5 ms after the message
constexpr float silence = 3.1622777e-5f; // -90 dBFS

float peakOf(const juce::AudioBuffer<float>& audio, int start, int length)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = std::max(peak, audio.getMagnitude(ch, start, length));
    return peak;
}
} // namespace

TEST(HostAllSoundOff, SilencesTheNotesOfItsChannelAtOnceThroughBothModules)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        bool silent;
    };
    const Case cases[] = {
        {"All Sound Off on the note's channel", juce::MidiMessage::allSoundOff(1), true},
        {"All Sound Off on another channel", juce::MidiMessage::allSoundOff(2), false},
        {"All Notes Off: the release runs", juce::MidiMessage::allNotesOff(1), false},
    };
    std::vector<std::pair<const char*, juce::File>> modules{{"VST3", PluginFixture::vst3Module()}};
    if (zezi::host::Vst2Compatibility::speakerArrangementsHaveRoom())
        modules.emplace_back("VST 2", PluginFixture::vst2Module());

    for (const auto& [format, module] : modules)
    {
        zezi::host::PluginHost plugin(module, rate);
        // A release of seconds, so that only a cut is silent this soon.
        auto state = plugin.saveState();
        ASSERT_NE(state, nullptr);
        state->setAttribute("Release", 0.6);
        state->setAttribute("Sustain", 1.0);
        plugin.loadStateAndSettle(*state);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(format) + ": " + c.what);
            zezi::host::RenderSession session(plugin.instance(), rate, 512, false);
            session.schedule(juce::MidiMessage::noteOn(1, 57, static_cast<juce::uint8>(100)), 0);
            session.schedule(c.message, messageAt);
            const auto audio = session.renderSamples(messageAt + 4800);
            ASSERT_GT(peakOf(audio, messageAt - 4800, 4800), 0.01f) << "the note sounds before the message";
            const float after = peakOf(audio, messageAt + silentFrom, 4800 - silentFrom);
            if (c.silent)
                EXPECT_LT(after, silence);
            else
                EXPECT_GT(after, 0.01f);
        }
    }
}
} // namespace zezi::e2e
