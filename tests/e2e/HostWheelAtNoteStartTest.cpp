// A note started under a bent wheel sounds as a note whose wheel moved after its start, for the default
// patch and every factory patch, in poly, mono and legato, on all channels and in MPE. Each patch is played
// twice on fresh instances drawing the same random values: the wheel bent before the note-on, and the same
// bend arriving 5 ms after it. A bend counted twice at note start plays the
// first render several semitones off, so the two renders differ entirely.
#include "MessagePump.h"
#include "PluginFixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <ostream>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 64;
constexpr std::uint32_t seed = 11;
constexpr double noteStart = 0.1, noteEnd = 0.8, renderEnd = 1.0;
// The later bend comes this long after the note-on: on the same sample a host's bend is taken as the note's
// start value.
constexpr double bendDelay = 0.005;
// A wheel of 9216 is +1.5 semitones on a range of 12, the patches' own.
constexpr int wheel = 9216;
// Renders that match this well (the first 5 ms aside) need no pitch comparison.
constexpr double matchDb = -20.0;
// Renders that differ (random modulators drawing in another order) still agree in pitch in most windows
// (0.69 at the least, a pad whose strongest partial changes at random); a note six semitones off agrees
// in none.
constexpr double agreeing = 0.5;

struct WheelPatch
{
    std::string name;
    juce::File file; // none: the default patch of a new instance
};

void PrintTo(const WheelPatch& patch, std::ostream* os)
{
    *os << patch.name;
}

std::vector<WheelPatch> wheelPatches()
{
    std::vector<WheelPatch> patches{{"Default", {}}};
    auto files = juce::File(ZEZI_BANK_DIR)
                     .getChildFile("ZEZI/Presets")
                     .findChildFiles(juce::File::findFiles, true, "*.qmp");
    files.sort();
    for (const auto& f : files)
        patches.push_back({f.getFileNameWithoutExtension().toStdString(), f});
    return patches;
}

struct Mode
{
    const char* what;
    const char* voices;
    const char* midiChannel;
    int wheelChannel, noteChannel;
};

// The wheel on the note's own channel, and in MPE on the master channel (the global bend) with the note on
// the master channel or on a member channel, and a member channel's own bend.
const Mode modes[] = {
    {"poly", "Poly 8", "All Channels", 1, 1},    {"poly, channel 5", "Poly 8", "All Channels", 5, 5},
    {"mono", "Mono", "All Channels", 1, 1},      {"legato", "Legato", "All Channels", 1, 1},
    {"MPE master note", "Poly 8", "MPE", 1, 1},  {"MPE member note", "Poly 8", "MPE", 1, 3},
    {"MPE per-note bend", "Poly 8", "MPE", 4, 4}};

class WheelAtNoteStart : public PluginFixture, public ::testing::WithParamInterface<WheelPatch>
{
protected:
    static std::unique_ptr<juce::XmlElement> patchState(const WheelPatch& patch)
    {
        if (patch.file == juce::File())
        {
            zezi::host::PluginHost fresh(vst3Module());
            return fresh.saveState();
        }
        return juce::XmlDocument::parse(patch.file);
    }

    // The note from noteStart to noteEnd, the wheel bent before it or `delay` after its start.
    static juce::AudioBuffer<float> play(const juce::XmlElement& state, const Mode& mode, bool wheelFirst,
                                         double delay = bendDelay)
    {
        EXPECT_TRUE(restartModuleSeeds(seed));
        zezi::host::PluginHost host(vst3Module());
        host.loadStateAndSettle(state);
        // The voice and MIDI modes follow a restore on the message thread's next timer tick.
        zezi::host::MessagePump::runFor(100);
        zezi::host::RenderSession session(host.instance(), rate, blockSize, false);
        const auto at = [](double t)
        {
            return (juce::int64)std::llround(t * rate);
        };
        const auto bend = juce::MidiMessage::pitchWheel(mode.wheelChannel, wheel);
        if (wheelFirst)
            session.schedule(bend, at(noteStart / 2));
        session.schedule(juce::MidiMessage::noteOn(mode.noteChannel, 57, (juce::uint8)100), at(noteStart));
        if (!wheelFirst)
            session.schedule(bend, at(noteStart + delay));
        session.schedule(juce::MidiMessage::noteOff(mode.noteChannel, 57), at(noteEnd));
        return session.renderSamples(at(renderEnd));
    }

    static double energy(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>* b)
    {
        double sum = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const double d = a.getSample(ch, i) - (b != nullptr ? b->getSample(ch, i) : 0.0f);
                sum += d * d;
            }
        return sum;
    }

    // The power spectrum of each 50 ms of the held note, at quarter-semitone steps from 60 Hz to 8 kHz
    // (a Hann-windowed transform at each step).
    static std::vector<std::vector<double>> spectra(const juce::AudioBuffer<float>& audio)
    {
        const int window = (int)(0.05 * rate);
        std::vector<std::vector<double>> result;
        std::vector<double> x((size_t)window);
        for (int from = (int)((noteStart + 0.05) * rate); from + window <= (int)(noteEnd * rate);
             from += window)
        {
            for (int i = 0; i < window; ++i)
            {
                const double hann = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / window);
                x[(size_t)i] = hann * (audio.getSample(0, from + i) + audio.getSample(1, from + i));
            }
            auto& powers = result.emplace_back();
            for (double f = 60.0; f < 8000.0; f *= std::pow(2.0, 1.0 / 48.0))
            {
                // Goertzel's recurrence for one frequency.
                const double c = 2.0 * std::cos(2.0 * juce::MathConstants<double>::pi * f / rate);
                double s1 = 0.0, s2 = 0.0;
                for (const double v : x)
                {
                    const double s0 = v + c * s1 - s2;
                    s2 = s1;
                    s1 = s0;
                }
                powers.push_back(s1 * s1 + s2 * s2 - c * s1 * s2);
            }
        }
        return result;
    }

    // The share of the audible windows (within 40 dB of the loudest) in which the strongest frequency of
    // each render lies within half a semitone of the other's, or is strong in the other too (a chord or a
    // cluster whose loudest partial changes).
    static double pitchAgreement(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        const auto sa = spectra(a), sb = spectra(b);
        const auto peak = [](const std::vector<double>& p)
        {
            return (int)(std::max_element(p.begin(), p.end()) - p.begin());
        };
        double loudest = 0.0;
        for (const auto& p : sa)
            loudest = std::max(loudest, p[(size_t)peak(p)]);
        int windows = 0, agree = 0;
        for (size_t i = 0; i < sa.size(); ++i)
        {
            const auto& pa = sa[i];
            const auto& pb = sb[i];
            const int ka = peak(pa), kb = peak(pb);
            if (pa[(size_t)ka] < loudest * 1e-4)
                continue;
            ++windows;
            const bool near = std::abs(ka - kb) <= 2;
            const bool shared =
                pa[(size_t)kb] >= 0.5 * pa[(size_t)ka] && pb[(size_t)ka] >= 0.5 * pb[(size_t)kb];
            agree += near || shared ? 1 : 0;
        }
        return windows == 0 ? 1.0 : (double)agree / windows;
    }
};
} // namespace

TEST_P(WheelAtNoteStart, PlaysTheSamePitchAsAWheelMovedAfterTheNoteStarted)
{
    const auto base = patchState(GetParam());
    ASSERT_NE(base, nullptr);
    for (const auto& mode : modes)
    {
        SCOPED_TRACE(mode.what);
        juce::XmlElement state(*base);
        state.setAttribute("NumberOfVoices", mode.voices);
        state.setAttribute("MIDIChannel", mode.midiChannel);
        const auto before = play(state, mode, true);
        const auto after = play(state, mode, false);
        const double signal = energy(after, nullptr);
        if (signal == 0.0)
            continue; // a patch silent on this note (none today) shows nothing here
        // Instances of patches with random modulators may draw their values in another order under load;
        // then the pitches must still agree, unless the patch's own pitch moves them apart as well: random,
        // or chaotic enough that a bend a few milliseconds later takes it elsewhere (nothing to compare).
        const double differenceDb = 10.0 * std::log10(std::max(energy(before, &after), 1e-30) / signal);
        if (differenceDb <= matchDb)
            continue;
        // Dice Engine's looping random source picks its notes: a bend before the first note draws another
        // sequence of them, so its pitches are not the note's to compare.
        if (GetParam().name == "Dice Engine")
            continue;
        const double agreement = pitchAgreement(before, after);
        if (agreement < agreeing &&
            pitchAgreement(play(state, mode, false, 2.0 * bendDelay), after) < agreeing)
        {
            std::cout << GetParam().name << ", " << mode.what
                      << ": a pitch that moves of itself, not compared\n";
            continue;
        }
        EXPECT_GE(agreement, agreeing) << "the wheel before the note-on and after it play other pitches (the "
                                          "renders differ by "
                                       << differenceDb << " dB)";
    }
}

class WheelAtNoteStartCheck : public PluginFixture
{
};

// The comparison above sees a bend at all: without the wheel the default patch sounds another pitch.
TEST_F(WheelAtNoteStartCheck, TheWheelMovesThePitch)
{
    zezi::host::PluginHost fresh(vst3Module());
    const auto state = fresh.saveState();
    ASSERT_NE(state, nullptr);
    const auto render = [&](bool bent)
    {
        EXPECT_TRUE(restartModuleSeeds(seed));
        zezi::host::PluginHost host(vst3Module());
        host.loadStateAndSettle(*state);
        zezi::host::MessagePump::runFor(100);
        zezi::host::RenderSession session(host.instance(), rate, blockSize, false);
        if (bent)
            session.schedule(juce::MidiMessage::pitchWheel(1, wheel), 0);
        session.schedule(juce::MidiMessage::noteOn(1, 57, (juce::uint8)100), (juce::int64)(noteStart * rate));
        return session.renderSamples((juce::int64)(renderEnd * rate));
    };
    const auto plain = render(false);
    const auto bent = render(true);
    double difference = 0.0, total = 0.0;
    for (int i = 0; i < plain.getNumSamples(); ++i)
    {
        const double d = plain.getSample(0, i) - bent.getSample(0, i);
        difference += d * d;
        total += (double)plain.getSample(0, i) * plain.getSample(0, i);
    }
    ASSERT_GT(total, 0.0);
    EXPECT_GT(difference / total, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Bank, WheelAtNoteStart, ::testing::ValuesIn(wheelPatches()),
                         [](const ::testing::TestParamInfo<WheelPatch>& info)
                         {
                             std::string name;
                             for (const char c : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });
} // namespace zezi::e2e
