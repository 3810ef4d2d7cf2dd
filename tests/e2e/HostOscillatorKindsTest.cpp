// All 26 oscillator kinds through the real VST3 module, each chosen by the "Osc 1 Mode" item text that
// the host shows, oscillator 2 off and the voice filter off: finite, bounded output at the defaults and at
// the control extremes, mono and stereo, sounding at the defaults, and at the expected fundamental where
// the kind has one.
#include "E2ESignal.h"
#include "HostNoteFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace zezi::e2e
{
namespace
{
using signal::noteFrequency;

constexpr double rate = 48000.0;
constexpr int note = 69;

// Normalised values of "Sub 1 Tune" (two octaves either way) and "Osc 1 Ctrl 1" to "Osc 1 Ctrl 3".
struct Controls
{
    float sub = 0.5f; // 0: SUB two octaves down, 0.25 one down, 0.5 with the main pitch, 1 two up
    float c1 = 0.5f, c2 = 0.5f, c3 = 0.5f;
};

constexpr Controls defaults{};
constexpr Controls allLow{0.0f, 0.0f, 0.0f, 0.0f};
constexpr Controls allHigh{1.0f, 1.0f, 1.0f, 1.0f};

struct KindCase
{
    const char* mode;
    // No sample may exceed this at any setting: the kind's own largest output (a swarm in phase sums to
    // twice its divisor, Harmonic's leaky saw swings to about 1.8, Dust's grains ring near unity RMS).
    float bound;
    Controls pitchControls;
    // The fundamental at pitchControls as a multiple of the note's frequency; 0 for the noise kinds, and for
    // Circuit Bent, whose own test below measures it on keys its sample clock lines up with.
    double ratio;
    // Relative tolerance of the measured fundamental.
    double tolerance;
};

// Where the fundamental comes from:
//  FM kinds: at the defaults the carrier is reflected off the harmonic series; with SUB two octaves down
//   and no index it is the plain carrier.
//  Swarm kinds: at the defaults pairs 1/64 of the pitch apart beat far below it; with SUB two octaves up
//   and P1-P3 at 0 they fall on the main pitch. Superliminal likewise with SUB two octaves down.
//  Ringo: a third sine at half the pitch flips the product's sign every cycle.
//  VOSIM: its envelope runs at half the pitch.
//  Pulsar: no chance of silence and no mask, so every window sounds.
//  XOR Squares: the SUB pulse an octave down flips the XOR every main cycle.
//  Chaos: no chaos, two steady sines.
const KindCase kinds[] = {
    {"The Forms", 1.5f, defaults, 1.0, 0.002},
    {"Ringo", 1.001f, defaults, 0.5, 0.002},
    {"Wavefold", 1.001f, defaults, 1.0, 0.002},
    {"Harmonic", 2.5f, defaults, 1.0, 0.002},
    {"2-Op Feedback", 1.01f, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0, 0.002},
    {"3-Op Split", 1.01f, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0, 0.002},
    {"4-Op Parallel", 1.01f, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0, 0.002},
    {"Supersine", 2.05f, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0, 0.002},
    {"Supersaw", 2.05f, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0, 0.002},
    {"Supersquare", 2.05f, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0, 0.002},
    {"Smokestack", 1.3f, defaults, 1.0, 0.002},
    {"Superliminal", 3.05f, {0.0f, 0.0f, 0.0f, 0.0f}, 1.0, 0.002},
    {"VOSIM", 1.001f, defaults, 0.5, 0.002},
    {"Pulsar", 1.001f, {0.5f, 0.5f, 0.0f, 0.0f}, 1.0, 0.002},
    {"SumSyn", 1.001f, defaults, 1.0, 0.002},
    {"Subliminal", 2.05f, defaults, 1.0, 0.002},
    {"Circuit Bent", 1.001f, defaults, 0.0, 0.0},
    {"XOR Squares", 0.5f, {0.25f, 1.0f, 0.25f, 0.5f}, 0.5, 0.002},
    {"Chaos", 1.001f, {0.5f, 0.0f, 0.5f, 0.0f}, 1.0, 0.002},
    {"Simple Sine", 1.01f, defaults, 1.0, 0.001},
    {"Simple Triangle", 1.01f, defaults, 1.0, 0.001},
    {"Simple Saw", 0.8f, defaults, 1.0, 0.001},
    {"Simple Square", 0.8f, defaults, 1.0, 0.001},
    {"Noise", 2.0f, defaults, 0.0, 0.0},
    {"Dust", 10.0f, defaults, 0.0, 0.0},
    {"Crackle", 8.0f, defaults, 0.0, 0.0},
};

static_assert(std::size(kinds) == 26);

struct Setting
{
    const char* name;
    Controls controls;
    bool stereo;
    int note;
};

// The defaults, every control at each end, mono and stereo, low and high in pitch.
const Setting boundSettings[] = {
    {"defaults", defaults, false, note},
    {"all low, stereo", allLow, true, 33},
    {"all high, stereo", allHigh, true, 105},
    {"all high, mono", allHigh, false, 45},
};

class HostOscillatorKinds : public HostNoteFixture
{
protected:
    // One note of 1.5 s with oscillator 1 of this kind; the whole render, both channels.
    juce::AudioBuffer<float> playKind(size_t index, const Controls& c, bool stereo, int midiNote)
    {
        selectItem("Osc 1 Mode", kinds[index].mode, static_cast<int>(std::size(kinds)));
        setParameter("Sub 1 Tune", c.sub);
        setParameter("Osc 1 Ctrl 1", c.c1);
        setParameter("Osc 1 Ctrl 2", c.c2);
        setParameter("Osc 1 Ctrl 3", c.c3);
        setParameter("Osc 1 Stereo", stereo ? 1.0f : 0.0f);
        return play(1.5, {{0.0, on(1, midiNote)}}, rate);
    }

    static size_t kindIndex(const std::string& mode)
    {
        return static_cast<size_t>(std::find_if(std::begin(kinds), std::end(kinds),
                                                [&](const KindCase& k) { return k.mode == mode; }) -
                                   std::begin(kinds));
    }
};
} // namespace

TEST_F(HostOscillatorKinds, EveryKindIsFiniteBoundedAndSoundsAtItsFundamental)
{
    applyState({{"FEnable", "0"}}); // voice filter off; oscillator 2 is off by default
    // What the voice makes of a kind's full scale (velocity, envelope, pan), read from the simple sine's
    // peak. The bounds below are the kinds' own taken through it, twice over: the output's DC blocker can
    // swing a signal that carries an offset (a product of sines, a unipolar pulse) by up to twice its range.
    const auto sineIndex = static_cast<size_t>(
        std::find_if(std::begin(kinds), std::end(kinds),
                     [](const KindCase& k) { return std::string(k.mode) == "Simple Sine"; }) -
        std::begin(kinds));
    const auto sine = playKind(sineIndex, defaults, false, note);
    const float voiceGain = peak(sine, 0, sine.getNumSamples());
    ASSERT_GT(voiceGain, 0.1f);

    for (size_t index = 0; index < std::size(kinds); ++index)
    {
        const auto& kind = kinds[index];
        SCOPED_TRACE(kind.mode);
        for (const auto& s : boundSettings)
        {
            SCOPED_TRACE(s.name);
            const auto audio = playKind(index, s.controls, s.stereo, s.note);
            ASSERT_TRUE(allFinite(audio));
            EXPECT_LE(peak(audio, 0, audio.getNumSamples()), 2.0f * voiceGain * kind.bound);
            if (std::string(s.name) == "defaults")
            {
                EXPECT_GT(signal::rms(signal::slice(audio, 0, rate, 0.5, 1.5)), 1.0e-3) << "silent";
                EXPECT_GT(signal::rms(signal::slice(audio, 1, rate, 0.5, 1.5)), 1.0e-3) << "silent";
            }
        }

        if (kind.ratio == 0.0)
            continue;
        const auto audio = playKind(index, kind.pitchControls, false, note);
        const double expected = noteFrequency(note) * kind.ratio;
        const auto x = signal::slice(audio, 0, rate, 0.6, 1.4);
        EXPECT_NEAR(signal::fundamental(x, rate, 0.4 * expected), expected, expected * kind.tolerance)
            << "sub " << kind.pitchControls.sub << ", controls " << kind.pitchControls.c1 << " "
            << kind.pitchControls.c2 << " " << kind.pitchControls.c3;
    }
}

// Circuit Bent's sample clock lowers the sample rate, never the pitch: whatever BLEND (which also moves the
// clock), CRUSH and SHAPE, mono or stereo, the oscillator plays its key. The keys are A3 and A2, whose
// periods hold close to a whole number of the clock's two-sample steps: on others the held steps move
// the waveform's edges by a sample from cycle to cycle, and the measurement's best lag with them. The same
// measurement finds no pitch in the Noise kind.
TEST_F(HostOscillatorKinds, CircuitBentPlaysAtItsKeyAtEverySetting)
{
    applyState({{"FEnable", "0"}});
    struct Case
    {
        Controls controls; // SUB stays with the main pitch
        bool stereo;
    };
    const Case cases[] = {
        {{0.5f, 0.0f, 1.0f, 0.0f}, false}, // BLEND 0: the clock at half the rate
        {{0.5f, 0.0f, 0.5f, 0.5f}, false}, {{0.5f, 0.5f, 0.5f, 0.5f}, false},
        {{0.5f, 1.0f, 1.0f, 0.0f}, false}, {{0.5f, 1.0f, 0.0f, 1.0f}, false},
        {{0.5f, 0.3f, 0.3f, 0.2f}, true},  {{0.5f, 0.4f, 0.6f, 0.3f}, true},
        {{0.5f, 0.0f, 0.0f, 1.0f}, true},
    };
    for (const int midiNote : {57, 45})
    {
        const double expected = noteFrequency(midiNote);
        for (const auto& c : cases)
        {
            const auto audio = playKind(kindIndex("Circuit Bent"), c.controls, c.stereo, midiNote);
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto x = signal::slice(audio, channel, rate, 0.6, 1.4);
                EXPECT_NEAR(signal::fundamental(x, rate, 0.4 * expected), expected, expected * 0.002)
                    << "note " << midiNote << ", channel " << channel << ", controls " << c.controls.c1 << " "
                    << c.controls.c2 << " " << c.controls.c3 << (c.stereo ? ", stereo" : "");
            }
        }
    }

    const auto noise = playKind(kindIndex("Noise"), defaults, false, 57);
    const double found = signal::fundamental(signal::slice(noise, 0, rate, 0.6, 1.4), rate, 0.4 * 220.0);
    EXPECT_GT(std::fabs(found - 220.0), 220.0 * 0.002) << "the measurement hears a pitch in noise";
}
} // namespace zezi::e2e
