// All Sound Off (controller 120) through the VST3 and the VST 2 module, as a host's panic sends it: a held
// note with a long release is silent within a few milliseconds, on the channel the message names, where
// All Notes Off (123) only lets it begin its release. Once nothing sounds any more the effect row goes
// silent too (a delay at full feedback, a reverb, a granulator that holds what it captured, and the factory
// pads' rows), faded out without a click; All Notes Off leaves the row's tails ringing.
#include "E2ERowState.h"
#include "PluginFixture.h"

#include "Vst2Compatibility.h"

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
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

// The largest difference between neighbouring samples of [start, start + length) on any channel.
float largestStep(const juce::AudioBuffer<float>& audio, int start, int length)
{
    float step = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = start + 1; i < start + length; ++i)
            step = std::max(step, std::abs(audio.getSample(ch, i) - audio.getSample(ch, i - 1)));
    return step;
}

std::vector<std::pair<const char*, juce::File>> modules()
{
    std::vector<std::pair<const char*, juce::File>> all{{"VST3", PluginFixture::vst3Module()}};
    if (zezi::host::Vst2Compatibility::speakerArrangementsHaveRoom())
        all.emplace_back("VST 2", PluginFixture::vst2Module());
    return all;
}

// A host's panic: the message on all sixteen channels at one sample.
void scheduleOnEveryChannel(zezi::host::RenderSession& session, bool allSoundOff, int at)
{
    for (int channel = 1; channel <= 16; ++channel)
        session.schedule(allSoundOff ? juce::MidiMessage::allSoundOff(channel)
                                     : juce::MidiMessage::allNotesOff(channel),
                         at);
}

// After All Sound Off at `at`: silent from 50 ms on, and on the way there (from the start of the message's
// block, where a host may deliver it) no step between neighbouring samples a quarter larger than the
// largest of up to a second before: the fade adds no click of its own.
void expectSilencedWithoutAClick(const juce::AudioBuffer<float>& audio, int at)
{
    constexpr int settle = 2400; // 50 ms
    const int from = at - at % blockSize - 1;
    const int earlier = std::min(from, static_cast<int>(rate));
    const float before = peakOf(audio, from - earlier, earlier);
    ASSERT_GT(before, 0.01f) << "it sounds before the message";
    EXPECT_LT(peakOf(audio, at + settle, audio.getNumSamples() - at - settle), silence)
        << "before the message it played at " << before;
    const float step = largestStep(audio, from, at + settle - from);
    const float ownStep = largestStep(audio, from - earlier, earlier);
    EXPECT_LE(step, 1.25f * ownStep);
    std::cout << "[ all sound off ] before " << before << ", largest step " << step << " against " << ownStep
              << std::endl;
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
            zezi::host::RenderSession session(plugin.instance(), rate, blockSize, false);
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

TEST(HostAllSoundOff, SilencesTheEffectRowWithoutAClickWhereAllNotesOffLetsItRing)
{
    // A delay at full feedback (it never stops by itself), a long reverb and a granulator that holds what it
    // captured.
    const juce::String row =
        "<effect_0 type=\"instantDelay\"><sliders><slider name=\"Feedback\" value=\"1.0\"/>"
        "</sliders></effect_0>"
        "<effect_1 type=\"deepverb\"><sliders><slider name=\"TIME\" value=\"1.0\"/>"
        "</sliders></effect_1>"
        "<effect_2 type=\"granulator\"><sliders><slider name=\"Freeze\" value=\"0.9\"/>"
        "<slider name=\"DryWet\" value=\"0.5\"/></sliders></effect_2>";
    for (const auto& [format, module] : modules())
    {
        zezi::host::PluginHost plugin(module, rate);
        auto state = plugin.saveState();
        ASSERT_NE(state, nullptr);
        state->setAttribute("Release", 0.6);
        state->setAttribute("Sustain", 1.0);
        plugin.loadStateAndSettle(*withRow(std::move(state), row));
        for (const bool allSoundOff : {true, false})
        {
            SCOPED_TRACE(std::string(format) + (allSoundOff ? ": All Sound Off" : ": All Notes Off"));
            zezi::host::RenderSession session(plugin.instance(), rate, blockSize, false);
            // Notes on two channels: the panic reaches both.
            session.schedule(juce::MidiMessage::noteOn(1, 45, static_cast<juce::uint8>(100)), 0);
            session.schedule(juce::MidiMessage::noteOn(2, 57, static_cast<juce::uint8>(100)), 0);
            scheduleOnEveryChannel(session, allSoundOff, messageAt);
            const auto audio = session.renderSamples(messageAt + 48000);
            if (allSoundOff)
                expectSilencedWithoutAClick(audio, messageAt);
            else
                EXPECT_GT(peakOf(audio, audio.getNumSamples() - 4800, 4800), 0.01f) << "the tails ring on";
        }
    }
}

TEST(HostAllSoundOff, OnOneChannelWhileAnotherPlaysLeavesTheOutputAndTheEffectRowPlaying)
{
    // The row serves every channel: fading it out and emptying it would cut the note still playing
    // through it, and its echoes.
    zezi::host::PluginHost plugin(PluginFixture::vst3Module(), rate);
    auto state = plugin.saveState();
    ASSERT_NE(state, nullptr);
    plugin.loadStateAndSettle(*withRow(std::move(state), "<effect_0 type=\"instantDelay\"><sliders>"
                                                         "<slider name=\"Feedback\" value=\"1.0\"/>"
                                                         "</sliders></effect_0>"));
    zezi::host::RenderSession session(plugin.instance(), rate, blockSize, false);
    // At a block's start, where a host may move the message anyway.
    constexpr int at = 47 * blockSize;
    session.schedule(juce::MidiMessage::noteOn(1, 57, static_cast<juce::uint8>(100)), 0);
    session.schedule(juce::MidiMessage::noteOn(2, 64, static_cast<juce::uint8>(100)), 0);
    session.schedule(juce::MidiMessage::allSoundOff(1), at);
    const auto audio = session.renderSamples(at + 48000);
    // A fade of the whole output would pass through silence: a run of samples near 0, which the notes and
    // echoes never hold for more than a sample or two.
    int longestQuiet = 0;
    for (int i = at, run = 0; i < at + 2400; ++i)
    {
        const bool quiet =
            std::abs(audio.getSample(0, i)) < 1.0e-3f && std::abs(audio.getSample(1, i)) < 1.0e-3f;
        run = quiet ? run + 1 : 0;
        longestQuiet = std::max(longestQuiet, run);
    }
    EXPECT_LT(longestQuiet, 4) << "the output plays on through the message";
    EXPECT_GT(peakOf(audio, audio.getNumSamples() - 4800, 4800), 0.01f) << "and so do the echoes";
}

TEST(HostAllSoundOff, SilencesTheFactoryPadsRowsWithoutAClick)
{
    for (const char* name : {"Amber Drift", "Velvet Hangar"})
    {
        const auto preset = juce::parseXML(juce::File(ZEZI_BANK_DIR)
                                               .getChildFile("ZEZI/Presets/Pad")
                                               .getChildFile(juce::String(name) + ".qmp"));
        ASSERT_NE(preset, nullptr) << name;
        for (const auto& [format, module] : modules())
        {
            SCOPED_TRACE(std::string(format) + ": " + name);
            zezi::host::PluginHost plugin(module, rate);
            plugin.loadStateAndSettle(*preset);
            zezi::host::RenderSession session(plugin.instance(), rate, blockSize, false);
            constexpr int at = 2 * 48000;
            for (const int note : {48, 55, 60, 64})
                session.schedule(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
            scheduleOnEveryChannel(session, true, at);
            expectSilencedWithoutAClick(session.renderSamples(at + 48000), at);
        }
    }
}
} // namespace zezi::e2e
