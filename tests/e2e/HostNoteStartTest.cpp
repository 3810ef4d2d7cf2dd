// A note starts with its own modulation, through the real VST3 module: a cutoff that the MIDI Input's note
// or velocity moves starts where the note puts it, on a voice's first note as on a repeated one; a cutoff
// that the Master ADSR sweeps fast does not click on the biquad filters; Tine Garden starts its notes
// without a step.
#include "E2ESignal.h"
#include "HostModulatorFixture.h"
#include "MessagePump.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr int midiInFrame = 1, masterFrame = 2;

double toDb(double power)
{
    return 10.0 * std::log10(std::max(power, 1.0e-30));
}

// Both channels' sum above `hz`: a fourth-order Butterworth high-pass (two second-order sections).
std::vector<double> highPassed(const juce::AudioBuffer<float>& audio, double rate, double hz)
{
    std::vector<double> x((size_t)audio.getNumSamples());
    for (int i = 0; i < audio.getNumSamples(); ++i)
        x[(size_t)i] = 0.5 * ((double)audio.getSample(0, i) + audio.getSample(1, i));
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    for (const double q : {0.5411961, 1.3065630})
    {
        const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w), a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (auto& v : x)
        {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
    }
    return x;
}

// Mean power of x over [from, from + count), in dB.
double levelDb(const std::vector<double>& x, int from, int count)
{
    double sum = 0.0;
    for (int i = from; i < from + count; ++i)
        sum += x[(size_t)i] * x[(size_t)i];
    return toDb(sum / count);
}

// The loudest millisecond of x over [from, to), in dB.
double loudestMillisecondDb(const std::vector<double>& x, double rate, int from, int to)
{
    const int ms = (int)(rate / 1000.0);
    double loudest = -300.0;
    for (int i = from; i + ms <= to; i += ms / 4)
        loudest = std::max(loudest, levelDb(x, i, ms));
    return loudest;
}

class HostNoteStart : public HostModulatorFixture
{
protected:
    struct Note
    {
        double at;
        int velocity;
    };
    static constexpr double baseCutoff = 0.2, depth = 0.5;

    // The bright default oscillator at a fixed start phase through the low-pass at `cutoff`, with short
    // attack and release, so that each note below starts on the same, silent voice; with output > -1 the
    // MIDI Input's output of that index (0 the note, 1 the velocity) moves the cutoff at `depth`.
    static juce::XmlElement noteState(double cutoff, int output, const char* quality)
    {
        juce::XmlElement state(*initialState);
        state.getChildByName("modulation")->deleteAllChildElementsWithTagName("connections");
        for (const auto& [key, value] : Attributes{{"RandUniPhz", "0"},
                                                   {"FiltMode", "LP12"},
                                                   {"Cutoff", juce::String(cutoff, 8)},
                                                   {"Attack", "0.1"},
                                                   {"Release", "0.1"},
                                                   {"OnlineQuality", quality}})
            state.setAttribute(key, value);
        auto* midiIn = frameElement(state, midiInFrame);
        slider(*midiIn, "AMP", 1.0);
        setOutputs(*midiIn, 9, depth);
        if (output >= 0)
            addConnection(state, "Cutoff", midiInFrame, output);
        return state;
    }

    // `seconds` of a new instance with the state, whose voices have played nothing before.
    static juce::AudioBuffer<float> renderFresh(const juce::XmlElement& state,
                                                const std::vector<Event>& events, double seconds)
    {
        zezi::host::PluginHost fresh(vst3Module());
        fresh.loadStateAndSettle(state);
        // The voice and MIDI modes follow a restore on the message thread's next timer tick.
        zezi::host::MessagePump::runFor(100);
        zezi::host::RenderSession session(fresh.instance(), rate, 480, false);
        for (const auto& e : events)
            session.schedule(e.message, (juce::int64)std::llround(e.seconds * rate));
        return session.renderSamples((juce::int64)std::llround(seconds * rate));
    }
};
} // namespace

// A cutoff that the MIDI Input's note or velocity moves, against the same notes with the cutoff set where
// the modulation puts it for the last one: the energy above 1.5 kHz in that note's first 5 ms. A voice
// that read its cutoff before the note's modulation started began its first note at the unmodulated
// cutoff, and a note after a harder or softer one at that note's, 20 dB off.
TEST_F(HostNoteStart, ACutoffModulatedByTheNoteStartsWhereTheNotePutsIt)
{
    struct Case
    {
        const char* what;
        int output; // of the MIDI Input: 0 the note, 1 the velocity
        const char* quality;
        std::vector<Note> notes; // the last one is measured
    };
    const Case cases[] = {
        {"a voice's first note, key-tracked", 0, "1x", {{0.2, 100}}},
        {"a soft note after a hard one", 1, "1x", {{0.2, 127}, {0.8, 20}}},
        {"a hard note after a soft one, oversampled", 1, "4x", {{0.2, 20}, {0.8, 127}}},
    };
    constexpr int note = 48;
    constexpr double held = 0.2;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Event> events;
        for (const auto& n : c.notes)
        {
            events.push_back({n.at, on(1, note, n.velocity)});
            events.push_back({n.at + held, off(1, note)});
        }
        const auto& last = c.notes.back();
        const double modulation =
            depth * (c.output == 0 ? note / 127.0
                                   : juce::MPEValue::from7BitInt(last.velocity).as14BitInt() / 16383.0);
        const auto levels = [&](const juce::XmlElement& state)
        {
            const auto audio = renderFresh(state, events, last.at + 0.4);
            EXPECT_TRUE(allFinite(audio));
            const auto high = highPassed(audio, rate, 1500.0);
            const int start = (int)std::lround(last.at * rate), window = (int)(0.005 * rate);
            return std::pair{levelDb(high, start, window), levelDb(high, start + (int)(0.15 * rate), window)};
        };
        const auto [probe, probeSettled] = levels(noteState(baseCutoff, c.output, c.quality));
        const auto [reference, referenceSettled] = levels(noteState(baseCutoff + modulation, -1, c.quality));
        EXPECT_NEAR(probeSettled, referenceSettled, 0.2) << "settled, the cutoffs agree";
        EXPECT_NEAR(probe, reference, 1.0) << "the first 5 ms above 1.5 kHz";
        RecordProperty(c.what,
                       (juce::String(probe, 1) + " dB against " + juce::String(reference, 1)).toStdString());
    }
}

// The Master ADSR cabled to the cutoff of a biquad filter, its attack 10 ms, sweeps the cutoff from 0.3 up
// while a sine plays: whatever the sweep does to the sine, nothing reaches above 2 kHz but what the note
// has without the cable (its own attack). A level dip that fell at once, inside the recursion, muted the
// low cutoff for an instant: a click 40 dB above that.
TEST_F(HostNoteStart, AnEnvelopeSweepingABiquadCutoffDoesNotClick)
{
    constexpr double noteOn = 0.1;
    for (const char* mode : {"LP12", "HP12", "BP12"})
    {
        SCOPED_TRACE(mode);
        double loudest[2] = {};
        for (const bool cabled : {false, true})
        {
            auto state = sineState();
            for (const auto& [key, value] :
                 Attributes{{"FiltMode", mode}, {"Cutoff", "0.3"}, {"Attack", "0.08"}, {"Release", "0.1"}})
                state.setAttribute(key, value);
            auto* master = frameElement(state, masterFrame);
            slider(*master, "AMP", 1.0);
            setOutputs(*master, 1, 1.0);
            if (cabled)
                addConnection(state, "Cutoff", masterFrame, 0);
            const auto audio =
                renderFresh(state, {{noteOn, on(1, 69, 100)}, {noteOn + 0.5, off(1, 69)}}, 1.0);
            ASSERT_TRUE(allFinite(audio));
            const auto high = highPassed(audio, rate, 2000.0);
            loudest[cabled ? 1 : 0] =
                loudestMillisecondDb(high, rate, (int)(noteOn * rate), (int)((noteOn + 0.4) * rate));
        }
        RecordProperty(
            mode, (juce::String(loudest[1], 1) + " dB against " + juce::String(loudest[0], 1)).toStdString());
        EXPECT_LT(loudest[1], loudest[0] + 6.0)
            << "above 2 kHz, the loudest millisecond with the cable (" << loudest[1]
            << " dB) against without (" << loudest[0] << " dB)";
    }
}

namespace
{
// A step in a waveform: a sample-to-sample difference far from the mean of its two neighbours', relative
// to the note's peak. A smooth waveform's differences change little from one sample to the next (a sine at
// 5 kHz by 0.2 of its peak at 48 kHz); a jump of the level or the timbre between two samples is the step
// itself.
std::vector<double> stepSizes(const juce::AudioBuffer<float>& audio, int from, int to)
{
    std::vector<double> x;
    for (int i = from - 2; i < to + 2; ++i)
        x.push_back(0.5 * ((double)audio.getSample(0, i) + audio.getSample(1, i)));
    double peak = 0.0;
    for (const double v : x)
        peak = std::max(peak, std::abs(v));
    std::vector<double> steps;
    for (size_t i = 2; i + 2 < x.size(); ++i)
    {
        const double d = x[i] - x[i - 1], before = x[i - 1] - x[i - 2], after = x[i + 1] - x[i];
        steps.push_back(peak > 0.0 ? std::abs(d - 0.5 * (before + after)) / peak : 0.0);
    }
    return steps;
}

// The largest step of [from, to) of the steps of a span starting at `start`.
double largestStep(const std::vector<double>& steps, int from, int to)
{
    return *std::max_element(steps.begin() + from, steps.begin() + to);
}
} // namespace

// Tine Garden's velocity opens its low-pass and rings its carrier's feedback. A note whose voice read its
// parameters before its modulation started stepped 2 ms in, when the first periodic read brought the
// velocity: on a voice's first note (whose sums start at velocity 0) and on a note after a harder or
// softer one. Each case plays on a new instance; the last note is the one looked at: no step in its first
// 12 ms (its attack's first millisecond aside) larger than twice the largest of the rest of its first
// 300 ms (or than a hundredth of its peak, for a note whose rest is smooth).
TEST_F(HostNoteStart, TineGardenStartsItsNotesWithoutAStep)
{
    const auto preset =
        juce::File(ZEZI_BANK_DIR).getChildFile("ZEZI/Presets/Keys").getChildFile("Tine Garden.qmp");
    const auto state = juce::XmlDocument::parse(preset);
    ASSERT_NE(state, nullptr);
    struct Case
    {
        const char* what;
        std::vector<int> velocities; // notes 1.5 s apart, each released after 0.4 s: each on the first voice
        int note;
    };
    const Case cases[] = {{"a first note at velocity 64", {64}, 60},
                          {"a first note at velocity 100", {100}, 67},
                          {"a soft note after a hard one", {127, 64}, 60},
                          {"a hard note after a soft one", {40, 127}, 72}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Event> events;
        double at = 0.1;
        for (const int velocity : c.velocities)
        {
            events.push_back({at, on(1, c.note, velocity)});
            events.push_back({at + 0.4, off(1, c.note)});
            at += 1.5;
        }
        const double last = at - 1.5;
        const auto audio = renderFresh(*state, events, last + 0.4);
        ASSERT_TRUE(allFinite(audio));
        const int start = (int)std::lround(last * rate);
        const auto steps = stepSizes(audio, start, start + (int)(0.3 * rate));
        const double atStart = largestStep(steps, (int)(0.001 * rate), (int)(0.012 * rate));
        const double later = largestStep(steps, (int)(0.012 * rate), (int)steps.size());
        RecordProperty(c.what,
                       (juce::String(atStart, 4) + " against " + juce::String(later, 4)).toStdString());
        EXPECT_LT(atStart, std::max(2.0 * later, 0.01))
            << "the note's start steps by " << atStart << " of its peak; the rest of it by " << later
            << " at most";
    }
}
namespace
{
// The power at f of a Hann-windowed x (Goertzel).
double powerAt(const std::vector<float>& x, double f, double rate)
{
    const double c = 2.0 * std::cos(2.0 * juce::MathConstants<double>::pi * f / rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / x.size());
        const double s0 = hann * x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// In 12 ms of a sine from `from` seconds: the strongest power within 30 Hz of `offset` Hz above its
// frequency against the tone's own, in dB. A pitch that steps every 100 samples (480 Hz at 48 kHz) while
// it moves puts a sideband there.
double sidebandDb(const juce::AudioBuffer<float>& audio, double rate, double from, double offset)
{
    const auto x = signal::slice(audio, 0, rate, from, from + 0.012);
    const double f = signal::zeroCrossingFrequency(x, rate);
    double tone = 0.0, side = 0.0;
    for (const double d : {-20.0, -10.0, 0.0, 10.0, 20.0})
        tone = std::max(tone, powerAt(x, f + d, rate));
    for (const double d : {-30.0, -15.0, 0.0, 15.0, 30.0})
        side = std::max(side, powerAt(x, f + offset + d, rate));
    return toDb(side) - toDb(tone);
}
} // namespace

// A sine gliding an octave in legato (90 ms): while the pitch moves, the tone has no sideband 480 Hz above
// it beyond what the measurement shows on the held tone. Oscillators that took a moving pitch only at the
// parameter reads, every 100 samples, stepped it there, 11 dB above that.
TEST_F(HostNoteStart, AGlideDoesNotStepAtTheParameterReads)
{
    auto state = sineState();
    for (const auto& [key, value] :
         Attributes{{"Attack", "0.1"}, {"Release", "0.1"}, {"NumberOfVoices", "Legato"}, {"Legato", "0.3"}})
        state.setAttribute(key, value);
    const auto audio =
        renderFresh(state, {{0.2, on(1, 57)}, {0.6, on(1, 69)}, {0.8, off(1, 57)}, {1.0, off(1, 69)}}, 1.2);
    ASSERT_TRUE(allFinite(audio));
    constexpr double readSteps = 480.0;
    const double held = sidebandDb(audio, rate, 0.25, readSteps);
    const double moving = sidebandDb(audio, rate, 0.6, readSteps);
    RecordProperty("glide", (juce::String(moving, 1) + " dB against " + juce::String(held, 1)).toStdString());
    EXPECT_LT(moving, held + 3.0) << "480 Hz above the gliding tone: " << moving << " dB, held: " << held
                                  << " dB";
}
} // namespace zezi::e2e
