// The modulation effects through the real VST3 module, on a held 440 Hz sine: the Tremolo's square gate,
// the ring modulator's two sidebands, the frequency shifter's direction, and their states round trip.
#include "E2ERowState.h"
#include "E2ESignal.h"
#include "PluginFixture.h"

#include <map>

namespace zezi::e2e
{
namespace
{
// Checks modulation effects by comparing a render through an effect row with the same sine through
// an empty row, or by reading saved controls back. stateWithRow edits the running module and saves
// it; playA4 then starts a session, loads the state it is given and returns one second of the left
// channel. The sideband tests divide amplitudes at single frequencies by the dry level, so the
// voice's own loudness drops out. The round trip uses controlsOf to flatten a state into a map
// that can be compared whole.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// 440 Hz moved by 250 Hz lands at 190 Hz or 690 Hz, for the ring modulator and the frequency
// shifter alike.
constexpr double below = 440.0 - 250.0;
constexpr double above = 440.0 + 250.0;

class HostModulationEffects : public PluginFixture
{
protected:
    // The saved state of a sine patch with its row replaced by the given frames.
    std::unique_ptr<juce::XmlElement> stateWithRow(const juce::String& frames)
    {
        // Both parameters go in before saveState, so the saved state already carries them when its
        // row is replaced.
        setParameter("Osc 1 Ctrl 1", 0.0f);
        setParameter("Osc 1 Ctrl 2", 0.0f);
        return withRow(saveState(), frames);
    }

    // The left channel from 0.5 s to 1.5 s of A4 held through the row of the state.
    std::vector<float> playA4(const juce::XmlElement& state)
    {
        // The state is loaded inside the new session and before the note, so the whole note runs
        // through the row under test.
        startSession(rate, blockSize, false);
        loadState(state);
        playNote(69, 0.0, 2.0, 110);
        // 1.6 s at 48 kHz is 150 blocks of 512, enough for a slice ending at 1.5 s. The note is
        // held for 2 s, so its release stays out of the slice.
        const auto audio = renderBlocks(static_cast<int>(1.6 * rate / blockSize));
        EXPECT_TRUE(allFinite(audio));
        return signal::slice(audio, 0, rate, 0.5, 1.5);
    }

    // Every control of every effect in a state: "type/key" to the saved value.
    static std::map<juce::String, double> controlsOf(const juce::XmlElement& state)
    {
        std::map<juce::String, double> values;
        // The state must hold effectRow_0 with an effects child; an effect without one of the
        // three lists just adds nothing for it.
        const auto* effects = state.getChildByName("effectRow_0")->getChildByName("effects");
        // Two effects of one type would share keys and the later would win, so a row to be
        // compared should use each type once.
        for (auto* e : effects->getChildIterator())
            for (const char* list : {"sliders", "buttons", "combos"})
                if (auto* l = e->getChildByName(list))
                    for (auto* c : l->getChildIterator())
                        values[e->getStringAttribute("type") + "/" + c->getStringAttribute("name")] =
                            c->getDoubleAttribute("value");
        return values;
    }
};
} // namespace

TEST_F(HostModulationEffects, RingModulatorMovesTheSineToTwoSidebands)
{
    // One second holds whole numbers of cycles at 190, 250, 440 and 690 Hz, which keeps the four
    // tones easy to tell apart.
    const auto dry = playA4(*stateWithRow(""));
    const double level = signal::amplitudeAt(dry, 440.0, rate);
    ASSERT_GT(level, 0.01) << "the sine sounds through an empty row";

    // A new ring modulator: carrier 250 Hz (High at 0.5), the plain product.
    const auto wet = playA4(*stateWithRow("<effect_0 type=\"ringMod\"/>"));
    // sin a * sin b = (cos(a - b) - cos(a + b)) / 2, so a full-level product puts half the dry
    // amplitude at 190 Hz and half at 690 Hz.
    EXPECT_NEAR(signal::amplitudeAt(wet, below, rate) / level, 0.5, 0.03);
    EXPECT_NEAR(signal::amplitudeAt(wet, above, rate) / level, 0.5, 0.03);
    EXPECT_LT(signal::amplitudeAt(wet, 440.0, rate) / level, 0.01) << "no carrier of the input is left";
    // An offset on the sine would show here as the bare carrier, just as an offset on the carrier
    // would show at 440 Hz.
    EXPECT_LT(signal::amplitudeAt(wet, 250.0, rate) / level, 0.01);
}

TEST_F(HostModulationEffects, FrequencyShifterMovesUpOrDownBySign)
{
    const double level = signal::amplitudeAt(playA4(*stateWithRow("")), 440.0, rate);
    // The ratios below divide by this level, so a silent dry render has to stop the test.
    ASSERT_GT(level, 0.01);
    struct Case
    {
        const char* knob;
        double wanted, unwanted;
    };
    // High range: 0.75 is +250 Hz, 0.25 is -250 Hz.
    for (const auto& c : {Case{"0.75", above, below}, Case{"0.25", below, above}})
    {
        const auto out =
            playA4(*stateWithRow(juce::String("<effect_0 type=\"freqShift\"><sliders>") +
                                 "<slider name=\"Freq\" value=\"" + c.knob + "\"/></sliders></effect_0>"));
        const double wanted = signal::amplitudeAt(out, c.wanted, rate);
        // A shifter keeps nearly the whole level in one sideband, where a plain product leaves 0.5
        // in each; 0.8 tells them apart.
        EXPECT_GT(wanted / level, 0.8) << c.knob;
        EXPECT_LT(signal::amplitudeAt(out, c.unwanted, rate), wanted * 0.05) << c.knob << ": one sideband";
        EXPECT_LT(signal::amplitudeAt(out, 440.0, rate), wanted * 0.05) << c.knob;
    }
}

TEST_F(HostModulationEffects, TremoloSquareOpensAndShutsTenTimesASecond)
{
    // Low range at RATE 1.0: 10 Hz; wave 3: Square.
    const auto out =
        playA4(*stateWithRow("<effect_0 type=\"tremolo\"><sliders>"
                             "<slider name=\"Freq\" value=\"1.0\"/></sliders><combos>"
                             "<combo name=\"Range\" value=\"0\"/><combo name=\"Wave\" value=\"3\"/>"
                             "</combos></effect_0>"));
    // The peak of each 2.5 ms window: longer than one period of the sine.
    constexpr size_t window = 120;
    std::vector<float> envelope;
    for (size_t i = 0; i + window <= out.size(); i += window)
        envelope.push_back(signal::peak({out.begin() + (long)i, out.begin() + (long)(i + window)}));
    // The note's own envelope moves slowly: each window is judged against the loudest of its cycle.
    constexpr int windowsPerCycle = 40;
    // Looks 20 windows to either side, one 100 ms cycle in all, so it normally takes in an open
    // half. The clamps keep it inside the envelope, and window i itself is in the range, so the
    // range is not empty.
    auto openLevel = [&](int i)
    {
        const int from = std::max(0, i - windowsPerCycle / 2);
        const int to = std::min((int)envelope.size(), i + windowsPerCycle / 2);
        return *std::max_element(envelope.begin() + from, envelope.begin() + to);
    };
    // Window 0 sees only itself and the 19 windows after it, so this makes sure they reach an open
    // part before anything is divided by their peak.
    ASSERT_GT(openLevel(0), 0.01f);
    int opened = 0, shut = 0, openings = 0;
    bool wasShut = false;
    for (int i = 0; i < (int)envelope.size(); ++i)
    {
        const float e = envelope[(size_t)i] / openLevel(i);
        opened += e > 0.9f ? 1 : 0;
        shut += e < 0.02f ? 1 : 0;
        // An opening counts only on reaching 0.5 after a fall below 0.02. Windows in between leave
        // wasShut alone, so a slow edge or ripple is not counted twice, and a slice that begins
        // open does not count as an opening.
        if (e > 0.5f && wasShut)
            ++openings;
        if (e < 0.02f)
            wasShut = true;
        else if (e > 0.5f)
            wasShut = false;
    }
    const double n = (double)envelope.size();
    // 48000 samples make 400 windows, 200 per half cycle; 0.35 asks for more than 140, leaving
    // room for the edges.
    EXPECT_GT(opened / n, 0.35) << "open for most of half of each cycle";
    EXPECT_GT(shut / n, 0.35) << "silent for most of the other half";
    EXPECT_NEAR(openings, 10, 1) << "ten cycles in the second";
}

TEST_F(HostModulationEffects, EveryModulationEffectKeepsItsSettingsThroughAStateRoundTrip)
{
    // Each frame saves only a few controls, so the ones left out come back with the module's own
    // starting values and can be checked too.
    const juce::String frames =
        "<effect_0 type=\"flange\"><sliders><slider name=\"DELAY\" value=\"0.4\"/>"
        "<slider name=\"Feedback\" value=\"0.2\"/></sliders><combos><combo name=\"Range\" value=\"3\"/>"
        "</combos><buttons><button name=\"MIDI\" value=\"1\"/></buttons></effect_0>"
        "<effect_1 type=\"phaser\"><sliders><slider name=\"STAGES\" value=\"1\"/></sliders>"
        "<buttons><button name=\"I\" value=\"1\"/></buttons></effect_1>"
        "<effect_2 type=\"vibrato\"><sliders><slider name=\"DEPTH\" value=\"0.9\"/></sliders></effect_2>"
        "<effect_3 type=\"rotary\"><sliders><slider name=\"Cutoff\" value=\"0.6\"/></sliders></effect_3>"
        "<effect_4 type=\"tremolo\"><combos><combo name=\"Wave\" value=\"2\"/></combos></effect_4>"
        "<effect_5 type=\"ringMod\"><sliders><slider name=\"Analog\" value=\"0.7\"/></sliders></effect_5>"
        "<effect_6 type=\"freqShift\"><sliders><slider name=\"Freq\" value=\"0.1\"/></sliders></effect_6>";
    const auto first = loadState(*stateWithRow(frames));
    const auto values = controlsOf(*first);
    EXPECT_NEAR(values.at("flange/DELAY"), 0.4, 1e-6);
    EXPECT_NEAR(values.at("flange/Range"), 3, 1e-6);
    EXPECT_NEAR(values.at("flange/MIDI"), 1, 1e-6);
    EXPECT_NEAR(values.at("flange/DryWet"), 0.5, 1e-6) << "the flanger starts half wet";
    EXPECT_NEAR(values.at("phaser/STAGES"), 1, 1e-6);
    EXPECT_NEAR(values.at("phaser/I"), 1, 1e-6);
    EXPECT_NEAR(values.at("rotary/Cutoff"), 0.6, 1e-6);
    EXPECT_NEAR(values.at("tremolo/Wave"), 2, 1e-6);
    EXPECT_NEAR(values.at("tremolo/Range"), 1, 1e-6) << "a Tremolo without a saved range starts Synced";
    // Neither this frame nor the freqShift one saves a Range, so 2, the High range, is the
    // starting value.
    EXPECT_NEAR(values.at("ringMod/Range"), 2, 1e-6);
    EXPECT_NEAR(values.at("freqShift/Range"), 2, 1e-6);
    EXPECT_NEAR(values.at("freqShift/Freq"), 0.1, 1e-6);
    EXPECT_NEAR(values.at("ringMod/Analog"), 0.7, 1e-6);
    EXPECT_NEAR(values.at("vibrato/DEPTH"), 0.9, 1e-6);

    // The input is now the module's own complete output, so the maps must match exactly, with no
    // tolerance.
    const auto second = loadState(*first);
    EXPECT_EQ(controlsOf(*second), values) << "a saved row reads back as it was";

    startSession(rate, blockSize, false);
    playNote(60, 0.0, 1.0, 110);
    // 140 whole blocks, just under 1.5 s: the note ends at 1 s, so the finiteness check also
    // covers what follows its release.
    const auto audio = renderBlocks(static_cast<int>(1.5 * rate / blockSize));
    EXPECT_TRUE(allFinite(audio));
    EXPECT_GT(peak(audio, 0, audio.getNumSamples()), 0.001f) << "the chain of seven sounds";
}
} // namespace zezi::e2e
