// The measures the factory bank's checks stand on, on signals whose answer is known: a tone in tune and one
// 30 cents off, the pitch check on a note on its key, noise and a tone 15 cents off, a panned mono signal and
// a stereo one, a note start with and without a click, gates in sixteenths and in triplets, a release that
// fades and one that comes back, a step at a note's start and a drive's curve stepping under a triad, noise
// against a tone, a dense passage through a limiter; and the words of descriptions and what follows a limiter
// read from sources.
#include "BankCheck.h"
#include "BankMeasure.h"
#include "BankPhrase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <random>

namespace zezi::e2e
{
using zezi::bank::BankCheck;
using zezi::bank::BankSource;
namespace measure = zezi::bank::BankMeasure;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Two channels of `seconds`, each sample from f(channel, time in seconds).
juce::AudioBuffer<float> signal(double seconds, const std::function<double(int, double)>& f)
{
    juce::AudioBuffer<float> audio(2, (int)std::lround(seconds * rate));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample(c, i, (float)f(c, i / rate));
    return audio;
}

// Five harmonics of f0 falling in level, as a held note of a plain oscillator.
double harmonics(double f0, double t)
{
    double x = 0.0;
    for (int k = 1; k <= 5; ++k)
        x += 0.2 / k * std::sin(2.0 * pi * k * f0 * t);
    return x;
}
// Gaussian noise of that RMS, one value per sample, the same on every run.
std::vector<double> whiteNoise(double seconds, double rms)
{
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, rms);
    std::vector<double> x((size_t)std::lround(seconds * rate) + 1);
    for (auto& v : x)
        v = noise(random);
    return x;
}

// White noise through a -3 dB per octave filter (three one-pole sections spread over the audio band).
std::vector<double> pinkNoise(const std::vector<double>& white)
{
    std::vector<double> x(white.size());
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    for (size_t i = 0; i < white.size(); ++i)
    {
        b0 = 0.99765 * b0 + white[i] * 0.0990460;
        b1 = 0.96300 * b1 + white[i] * 0.2965164;
        b2 = 0.57000 * b2 + white[i] * 1.0526913;
        x[i] = 0.5 * (b0 + b1 + b2 + white[i] * 0.1848);
    }
    return x;
}

// Seven band-limited saws (harmonics up to 8 kHz) spread evenly over `cents` around f0.
double sawStack(double f0, double cents, double t)
{
    double x = 0.0;
    for (int v = 0; v < 7; ++v)
    {
        const double f = f0 * std::pow(2.0, cents * (v / 6.0 - 0.5) / 1200.0);
        for (int k = 1; k * f < 8000.0; ++k)
            x += 0.05 / k * std::sin(2.0 * pi * k * f * t + v);
    }
    return x;
}
} // namespace

TEST(BankMeasures, HarmonicityFindsATonesPitchAndHowFarOffItSitsAndNoneInNoise)
{
    const auto white = whiteNoise(3.0, 0.1);
    const auto pink = pinkNoise(white);
    const auto sampleAt = [](double t)
    {
        return (size_t)std::lround(t * rate);
    };
    const struct
    {
        const char* what;
        std::function<double(double)> tone;
        double minFraction, maxFraction, cents;
    } cases[] = {
        {"in tune", [](double t) { return harmonics(220.0, t); }, 0.99, 1.0, 0.0},
        {"30 cents sharp", [](double t) { return harmonics(220.0 * std::pow(2.0, 30.0 / 1200.0), t); }, 0.99,
         1.0, 30.0},
        {"20 cents flat", [](double t) { return harmonics(220.0 * std::pow(2.0, -20.0 / 1200.0), t); }, 0.99,
         1.0, -20.0},
        // Partials at (n + 0.53) times the note lie between the harmonics.
        {"between the harmonics",
         [](double t)
         {
             double x = 0.0;
             for (int n = 1; n <= 4; ++n)
                 x += 0.2 / n * std::sin(2.0 * pi * (n + 0.53) * 220.0 * t);
             return x;
         },
         0.0, 0.1, 0.0},
        // Noise is as dense between the harmonics as on them: none of it is harmonic, however high the
        // harmonics' 50-cent windows reach.
        {"white noise", [&](double t) { return white[sampleAt(t)]; }, 0.0, 0.05, 0.0},
        {"pink noise", [&](double t) { return pink[sampleAt(t)]; }, 0.0, 0.05, 0.0},
        // Seven saws spread over 30 cents, as a unison stack or a chorus spreads a note.
        {"a detuned saw stack", [](double t) { return sawStack(220.0, 30.0, t); }, 0.8, 1.0, 0.0},
        // The tone with noise 20 dB below it.
        {"a tone in quiet noise", [&](double t) { return harmonics(220.0, t) + 0.1 * white[sampleAt(t)]; },
         0.9, 1.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto audio = signal(3.0, [&](int, double t) { return c.tone(t); });
        const auto h = measure::harmonicity(audio, (int)(0.5 * rate), (int)(2.0 * rate), rate, 220.0);
        EXPECT_GE(h.fraction, c.minFraction);
        EXPECT_LE(h.fraction, c.maxFraction);
        if (c.minFraction > 0.5)
        {
            EXPECT_NEAR(h.cents, c.cents, 1.0);
        }
    }
}

TEST(BankMeasures, WidthIgnoresPanLevelAndAutoPanButFindsDifferentChannels)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.1);
    std::vector<double> a(2 * 48000), b(2 * 48000);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = noise(random);
        b[i] = noise(random);
    }
    const auto at = [](double t)
    {
        return (size_t)std::lround(t * rate) % (2 * 48000);
    };
    // One signal, louder on the left: the raw measure calls it wide, the equalised one mono.
    const auto panned = signal(2.0, [&](int c, double t) { return (c == 0 ? 0.9 : 0.3) * a[at(t)]; });
    EXPECT_GT(measure::sideToMidDb(panned), -10.0);
    EXPECT_LT(measure::equalisedSideToMidDb(panned, rate), -60.0);
    // The signal moving between the channels at 4 Hz, as an auto-pan or a stereo tremolo moves it: still one
    // signal.
    const auto moving = signal(2.0,
                               [&](int c, double t)
                               {
                                   const double pan = 0.5 + 0.45 * std::sin(2.0 * pi * 4.0 * t);
                                   return (c == 0 ? pan : 1.0 - pan) * a[at(t)];
                               });
    EXPECT_GT(measure::sideToMidDb(moving), -12.0);
    EXPECT_LT(measure::equalisedSideToMidDb(moving, rate), -25.0);
    // Half of each channel its own: clearly wide.
    const auto stereo =
        signal(2.0, [&](int c, double t) { return a[at(t)] + 0.7 * (c == 0 ? b[at(t)] : -b[at(t)]); });
    EXPECT_GT(measure::equalisedSideToMidDb(stereo, rate), -6.0);
    const auto silent = signal(1.0, [](int, double) { return 0.0; });
    EXPECT_EQ(measure::equalisedSideToMidDb(silent, rate), -std::numeric_limits<double>::infinity());
}

TEST(BankMeasures, StartClickFindsAStepButNotASmoothAttack)
{
    const double start = 0.1;
    const auto note = [&](bool click)
    {
        return signal(0.5,
                      [&](int, double t)
                      {
                          if (t < start)
                              return 0.0;
                          const double u = t - start;
                          double x = 0.5 * std::sin(2.0 * pi * 55.0 * u) * std::min(1.0, u / 0.005);
                          // A step of -11 dBFS 4 ms in, as two voices' hard start would give.
                          if (click && u >= 0.004)
                              x += 0.28 * std::exp(-(u - 0.004) / 0.002);
                          return x;
                      });
    };
    const auto clean = measure::startClick(note(false), (int)(start * rate), rate);
    const auto clicked = measure::startClick(note(true), (int)(start * rate), rate);
    EXPECT_LT(clean.burstDb, BankCheck::clickBurstDb);
    EXPECT_GT(clicked.burstDb, BankCheck::clickBurstDb);
    EXPECT_NEAR(clicked.burstAtSeconds, 0.004, 0.0015);
    EXPECT_GT(clicked.largestStep, 0.2);
}

TEST(BankMeasures, StepClickFindsAStepInAPolyNotesStartButNotABrightPlucksEdges)
{
    constexpr double start = 0.1, f0 = 220.0;
    // A struck tone (a 1 ms attack, a 0.3 s decay) with a step at 2 ms of `step` times its peak, fading
    // over 3 ms: a filter whose cutoff collapses at the note's start.
    const auto struck = [&](double step)
    {
        return signal(0.5,
                      [&](int, double t)
                      {
                          if (t < start)
                              return 0.0;
                          const double u = t - start;
                          const double level = std::min(1.0, u / 0.001) * std::exp(-u / 0.3);
                          return level * harmonics(f0, u) +
                                 (u >= 0.002 ? step * 0.45 * std::exp(-(u - 0.002) / 0.003) : 0.0);
                      });
    };
    // A naive saw plucked through a closing filter: a hard edge in every cycle, brightest at the start.
    const auto pluck = signal(0.5,
                              [&](int, double t)
                              {
                                  if (t < start)
                                      return 0.0;
                                  const double u = t - start;
                                  const double saw = 2.0 * std::fmod(u * f0, 1.0) - 1.0;
                                  return 0.4 * std::exp(-u / 0.05) * saw + 0.1 * std::sin(2.0 * pi * f0 * u);
                              });
    const int at = (int)(start * rate);
    const auto clean = measure::stepClick(struck(0.0), at, rate, f0);
    EXPECT_LT(clean.prominence, BankCheck::clickProminence);
    for (const double step : {0.45, 0.1})
    {
        SCOPED_TRACE("a step of " + juce::String(step) + " of the peak");
        const auto clicked = measure::stepClick(struck(step), at, rate, f0);
        EXPECT_GT(clicked.prominence, BankCheck::clickProminence);
        EXPECT_GT(clicked.ofPeak, BankCheck::clickOfPeak);
        EXPECT_NEAR(clicked.atSeconds, 0.002, 0.0005);
    }
    EXPECT_LT(measure::stepClick(pluck, at, rate, f0).prominence, BankCheck::clickProminence);
}

TEST(BankMeasures, SharpStepsFindACurvesStepThatATriadCrossesButNotASawsEdges)
{
    const double triad[] = {261.63, 329.63, 392.0};
    // A drive whose curve steps down from 0.75 to 0.55 of the input where the input crosses 0.4, and one that
    // is smooth (tanh).
    const auto stepped = [](double x)
    {
        return std::abs(x) < 0.4 ? 0.75 * x : 0.55 * x;
    };
    const auto smooth = [](double x)
    {
        return 0.6 * std::tanh(x);
    };
    const auto render =
        [&](const std::vector<double>& notes, const std::function<double(double)>& curve, bool saws)
    {
        return signal(2.0,
                      [&](int, double t)
                      {
                          double x = 0.0;
                          for (const double f : notes)
                              x += saws ? 0.2 * (2.0 * std::fmod(t * f, 1.0) - 1.0)
                                        : 0.22 * std::sin(2.0 * pi * f * t);
                          return curve(x);
                      });
    };
    // Steps per second the triad makes beyond its notes alone, measured as the check measures them.
    const auto added = [&](const std::function<double(double)>& curve, bool saws)
    {
        const auto chord = render({triad[0], triad[1], triad[2]}, curve, saws);
        const double threshold =
            BankCheck::crackleStep * measure::samplePeak(chord, 0, chord.getNumSamples());
        const auto steps = [&](const juce::AudioBuffer<float>& audio)
        {
            return measure::sharpSteps(audio, 0, audio.getNumSamples(), threshold, rate,
                                       BankCheck::crackleOverMedian);
        };
        double alone = 0.0;
        for (const double f : triad)
            alone += steps(render({f}, curve, saws));
        return steps(chord) - alone;
    };
    EXPECT_GT(added(stepped, false), 10.0 * BankCheck::crackleRate) << "sines through the stepped curve";
    EXPECT_LE(added(smooth, false), BankCheck::crackleRate) << "sines through tanh";
    EXPECT_LE(added(smooth, true), BankCheck::crackleRate) << "naive saws through tanh";
}

// A dense passage: six-note chords every 0.25 s, each note a decaying tone at (velocity / 127)^2, and the
// same through a limiter (instant attack, 100 ms release) at -30 dBFS, which both velocities drive.
TEST(BankMeasures, DenseVelocityFailsAPassageALimiterFlattens)
{
    const auto passage = [](int velocity, bool limited)
    {
        const double level = 0.5 * std::pow(velocity / 127.0, 2.0);
        auto audio = signal(6.0,
                            [&](int, double t)
                            {
                                const double u = std::fmod(t, 0.25);
                                double x = 0.0;
                                for (int n = 0; n < 6; ++n)
                                    x += std::sin(2.0 * pi * 110.0 *
                                                  std::pow(2.0, (4 * n + (int)(t / 0.25) % 5) / 12.0) * t);
                                return level * std::exp(-u / 0.2) * x;
                            });
        if (limited)
        {
            const double ceiling = 0.03, fall = std::exp(-1.0 / (0.1 * rate));
            double envelope = 0.0;
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                envelope = std::max(std::abs((double)audio.getSample(0, i)), envelope * fall);
                const double gain = envelope > ceiling ? ceiling / envelope : 1.0;
                for (int c = 0; c < 2; ++c)
                    audio.setSample(c, i, (float)(audio.getSample(c, i) * gain));
            }
        }
        return audio;
    };
    const auto open = BankCheck::denseVelocity(passage(30, false), passage(127, false), false);
    EXPECT_TRUE(open.pass) << open.figure;
    const auto flattened = BankCheck::denseVelocity(passage(30, true), passage(127, true), false);
    EXPECT_FALSE(flattened.pass) << flattened.figure;
}

// Music in A minor and in D major, its notes' harmonics, with a resonance: one fixed on A#6 (as a comb tuned
// to a fixed note rings whatever is played) is found in both; one that follows the notes (A6 in A minor, D7
// in D major) lies on the keys; a tone off both keys in one key only does not stay put; one 25 dB down is
// found but quiet, one 35 dB down not at all.
TEST(BankMeasures, FixedToneFindsAToneOffBothKeysThatRingsInBothButNoneThatFollowsTheNotes)
{
    const auto hz = [](int key)
    {
        return 440.0 * std::pow(2.0, (key - 69) / 12.0);
    };
    // Four harmonics of each note: a fifth harmonic (F#'s is an A#) would lie off the keys itself.
    const auto music = [&](std::vector<int> keys, double resonanceHz, double resonanceDb)
    {
        return signal(2.0,
                      [&](int, double t)
                      {
                          double x =
                              0.2 * std::pow(10.0, resonanceDb / 20.0) * std::sin(2.0 * pi * resonanceHz * t);
                          for (const int key : keys)
                              for (int k = 1; k <= 4; ++k)
                                  x += 0.2 / k * std::sin(2.0 * pi * k * hz(key) * t);
                          return x;
                      });
    };
    const std::vector<int> aMinor{57, 60, 64}, dMajor{62, 66, 69};
    // The keys of A natural minor and D major in every octave: all but A# and D#.
    std::vector<double> onTheNotes;
    for (int key = 0; key < 128; ++key)
        if (key % 12 != 10 && key % 12 != 3)
            onTheNotes.push_back(hz(key));
    const double aSharp6 = hz(94) * std::pow(2.0, -14.0 / 1200.0);
    const struct
    {
        const char* what;
        double firstHz, secondHz, levelDb;
        bool found;
    } cases[] = {
        {"fixed on A#6", aSharp6, aSharp6, -10.0, true},
        {"following the notes", hz(93), hz(98), -10.0, false},
        {"off the keys in one key only", aSharp6, hz(98), -10.0, false},
        {"fixed, 25 dB down", aSharp6, aSharp6, -25.0, true},
        {"fixed, 35 dB down", aSharp6, aSharp6, -35.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto tone = measure::fixedTone(music(aMinor, c.firstHz, c.levelDb),
                                             music(dMajor, c.secondHz, c.levelDb), onTheNotes, rate);
        if (c.found)
        {
            EXPECT_NEAR(tone.hz, aSharp6, 1.0);
            // Against the loudest peak, a fundamental at 0.2 of full level.
            EXPECT_NEAR(tone.levelDb, c.levelDb, 1.0);
        }
        else
        {
            EXPECT_EQ(tone.levelDb, -std::numeric_limits<double>::infinity()) << tone.hz;
        }
    }
}

TEST(BankMeasures, OnsetPeriodIsTheGatesStepAndTellsSixteenthsFromTriplets)
{
    for (const double bpm : {100.0, 140.0})
    {
        const double sixteenth = 60.0 / bpm / 4.0, triplet = 60.0 / bpm / 3.0;
        for (const double step : {sixteenth, triplet})
        {
            SCOPED_TRACE(juce::String(bpm) + " BPM, step " + juce::String(step));
            // A pad chopped by a square gate (open for half of each step) with smooth edges.
            const auto gated = signal(8.0,
                                      [&](int, double t)
                                      {
                                          const double phase = std::fmod(t, step) / step;
                                          const double gate =
                                              phase < 0.5 ? std::min(1.0, phase * step / 0.003)
                                                          : std::max(0.0, 1.0 - (phase - 0.5) * step / 0.003);
                                          return 0.3 * gate * harmonics(130.8, t);
                                      });
            const double found = measure::onsetPeriod(gated, rate);
            EXPECT_NEAR(found, step, 0.02 * step);
            EXPECT_EQ(BankCheck::periodMatches(found, sixteenth), step == sixteenth);
        }
    }
}

TEST(BankMeasures, ReleaseRiseFindsANoteThatComesBackButNotAnEcho)
{
    const double off = 1.0;
    // A held tone at -30 dBFS released at `off` into a 0.1 s decay, plus what follows it.
    const auto release = [&](const std::function<double(double)>& after)
    {
        return signal(6.0,
                      [&](int, double t)
                      {
                          const double level = t < off ? 0.045 : 0.045 * std::exp(-(t - off) / 0.1);
                          return level * std::sin(2.0 * pi * 220.0 * t) + (t >= off ? after(t - off) : 0.0);
                      });
    };
    const struct
    {
        const char* what;
        std::function<double(double)> after;
        bool comesBack;
        double at;
    } cases[] = {
        {"a plain decay", [](double) { return 0.0; }, false, 0.0},
        // A grain burst at -35 dBFS three seconds after the note-off.
        {"a burst",
         [](double u) { return u > 3.0 && u < 3.1 ? 0.025 * std::sin(2.0 * pi * 900.0 * u) : 0.0; }, true,
         3.0},
        // Grains swelling back from silence to -41 dBFS over 0.8 s from 1.5 s on.
        {"a swell",
         [](double u)
         {
             return u > 1.5 && u < 2.5
                        ? 0.0125 * std::min(1.0, (u - 1.5) / 0.8) * std::sin(2.0 * pi * 700.0 * u)
                        : 0.0;
         },
         true, 2.3},
    };
    // The plain decay through an echo of 0.3 s whose repeats fall by 8 dB each: steps down, no restart.
    auto echo = release([](double) { return 0.0; });
    const int delay = (int)(0.3 * rate);
    for (int c = 0; c < 2; ++c)
        for (int i = delay; i < echo.getNumSamples(); ++i)
            echo.setSample(c, i, echo.getSample(c, i) + 0.4f * echo.getSample(c, i - delay));
    EXPECT_LE(measure::releaseRise(echo, (int)(off * rate), rate).riseDb, BankCheck::fadeRiseDb) << "an echo";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto rise = measure::releaseRise(release(c.after), (int)(off * rate), rate);
        EXPECT_EQ(rise.riseDb > BankCheck::fadeRiseDb, c.comesBack) << rise.riseDb << " dB";
        if (c.comesBack)
        {
            EXPECT_NEAR(rise.atSeconds, c.at, 0.06);
        }
    }
}

TEST(BankMeasures, DominantFrequenciesFollowAGlidingTone)
{
    // A tone gliding up a whole tone over 4 s, phase-continuous.
    const auto glide = signal(4.0,
                              [](int, double t)
                              {
                                  const double rise = std::log(std::pow(2.0, 2.0 / 12.0)) / 4.0;
                                  return 0.3 * std::sin(2.0 * pi * 220.0 * (std::exp(rise * t) - 1.0) / rise);
                              });
    const auto track = measure::dominantFrequencies(glide, 0, (int)(4.0 * rate), rate, 0.1);
    ASSERT_EQ(track.size(), 40u);
    EXPECT_NEAR(track.front(), 220.0 * std::pow(2.0, 0.05 / 4.0 * 2.0 / 12.0), 2.0);
    EXPECT_NEAR(1200.0 * std::log2(track.back() / track.front()), 195.0, 15.0);
}

TEST(BankMeasures, TruePeakOfAStretchCountsPeaksBetweenSamples)
{
    // A sine at a quarter of the rate, sampled 45 degrees off its crests: the samples reach 0.707 of it.
    const auto audio = signal(0.1, [](int, double t) { return std::sin(2.0 * pi * 12000.0 * t + pi / 4.0); });
    EXPECT_NEAR(measure::oversampledPeakDb(audio, 1000, 2000), 0.0, 0.2);
    EXPECT_NEAR(measure::toDb(measure::samplePeak(audio, 1000, 2000)), -3.0, 0.1);
}

TEST(BankMeasures, DescriptionsNameRhythmsSpaceAndVelocity)
{
    using Words = std::vector<std::pair<juce::String, double>>;
    const struct
    {
        const char* description;
        Words rhythm;
        bool space, brightens;
    } cases[] = {
        {"A synced square gate chops a pad into sixteenths while a saw LFO sweeps its filter over two bars.",
         {{"sixteenth", 0.25}, {"bar", 4.0}},
         false,
         false},
        {"A plucked saw through a snapping ladder envelope and a tuned comb, echoing in dotted eighths.",
         {{"dotted eighth", 0.75}},
         true,
         false},
        {"A bent, crushed oscillator whose filter steps in eighth notes with the host's tempo.",
         {{"eighth", 0.5}},
         false,
         false},
        {"Ring-modulated sines struck through a ladder band-pass: found-metal hits.", {}, false, false},
        {"Pitch-dropping sine toms in a short plate.", {}, false, false},
        {"A clean sine-and-triangle sub that velocity brightens; sits under any mix.", {}, false, true},
        {"The logistic-map oscillator, shifted up and spread by the diffuser.", {}, true, false},
        {"Warm barrel organ tones in a small room.", {}, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(BankCheck::rhythmWords(c.description), c.rhythm);
        EXPECT_EQ(BankCheck::promisesSpace(c.description), c.space);
        EXPECT_EQ(BankCheck::promisesVelocityBrightness(c.description), c.brightens);
    }
}

TEST(BankMeasures, NothingAfterTheLastLimiterRaisesAPeak)
{
    const juce::XmlElement preset("ZARNSETTINGS");
    const auto check = [&](const char* text)
    {
        const BankCheck c(BankSource::parse(text, "Test"), preset, [](std::uint32_t) { return nullptr; });
        return c.afterTheLimiter().front();
    };
    const struct
    {
        const char* text;
        bool applies, pass;
        const char* names;
    } cases[] = {
        {"set OutGain 0.9\nfx chorus", false, true, "no limiter"},
        {"set OutGain 0.851\nfx limiter\nfx mixUtility\n  slider Gain 0.774", true, false, "OutGain 0.851"},
        {"fx limiter\nfx mixUtility\n  slider Gain 0.774", true, false, "mixUtility Gain 0.774"},
        {"fx limiter\nfx chorus\n  gain 0.9", true, false, "chorus fader 0.9"},
        // A chorus's copies add up above the limiter's ceiling, at any fader (Nylon Ghost's row).
        {"fx mixUtility\n  slider Gain 0.66\nfx limiter\nfx chorus\n  slider DryWet 0.45\nfx panner\n  combo "
         "PanLaw 2",
         true, false, "chorus can raise the peak"},
        {"fx limiter\nfx deepverb\n  gain 0.5", true, false, "deepverb can raise the peak"},
        {"fx limiter\nfx panner\n  combo PanLaw 1", true, false, "panner's law lifts"},
        {"fx mixUtility\n  slider Gain 0.9\nfx limiter\nfx panner\n  combo PanLaw 2\nfx noiseGate", true,
         true, "nothing after it"},
        {"set OutGain 0.7\nfx limiter\nfx limiter off\nfx chorus off\nfx mixUtility\n  slider Gain 0.7", true,
         true, "nothing after it"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto v = check(c.text);
        EXPECT_EQ(v.applies, c.applies);
        EXPECT_EQ(v.pass, c.pass);
        EXPECT_TRUE(v.figure.contains(c.names)) << v.figure;
    }
}

TEST(BankMeasures, KeyFrequencyIsThePresetsTuning)
{
    juce::XmlElement preset("ZARNSETTINGS");
    EXPECT_NEAR(BankCheck::keyFrequency(preset, 57), 220.0, 1.0e-9);
    EXPECT_NEAR(BankCheck::keyFrequency(preset, 45), 110.0, 1.0e-9);
    preset.setAttribute("tuningVal57", 216.0);
    EXPECT_NEAR(BankCheck::keyFrequency(preset, 57), 216.0, 1.0e-9);
}

// The pitch check on held notes whose answer is known: a plain tone and a pluck that has died away into a
// quiet noise bed (a hall's tail) half a second in pass on their key; noise, a tone 15 cents off either way
// and a tone a semitone off do not.
TEST(BankMeasures, PitchCheckPassesANoteOnItsKeyAndFailsNoiseAndATone15CentsOff)
{
    const auto white = whiteNoise(3.0, 0.1);
    const double key = 220.0;
    const auto cents = [&](double c)
    {
        return key * std::pow(2.0, c / 1200.0);
    };
    const auto pluck = [&](double f0, double t)
    {
        return std::exp(-t / 0.08) * harmonics(f0, t) + 0.005 * white[(size_t)std::lround(t * rate)];
    };
    const struct
    {
        const char* what;
        std::function<double(double)> note;
        bool pass;
    } cases[] = {
        {"on its key", [&](double t) { return harmonics(key, t); }, true},
        {"a pluck on its key", [&](double t) { return pluck(key, t); }, true},
        {"a sine 15 cents sharp", [&](double t) { return 0.3 * std::sin(2.0 * pi * cents(15.0) * t); },
         false},
        {"a sine 15 cents flat", [&](double t) { return 0.3 * std::sin(2.0 * pi * cents(-15.0) * t); },
         false},
        {"a pluck 15 cents sharp", [&](double t) { return pluck(cents(15.0), t); }, false},
        {"a semitone up", [&](double t) { return harmonics(cents(100.0), t); }, false},
        {"white noise", [&](double t) { return white[(size_t)std::lround(t * rate)]; }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto v = BankCheck::pitch(signal(2.5, [&](int, double t) { return c.note(t); }), key, "A3");
        EXPECT_EQ(v.pass, c.pass) << v.figure;
    }
}

// The headroom of a patch whose random sources put one seed's peak over the ceiling fails at that seed and
// names it; a render that is not finite fails whatever its peak; renders the same at two seeds stop there.
TEST(BankMeasures, HeadroomKeepsTheWorstSeed)
{
    using Peak = BankCheck::Peak;
    const struct
    {
        const char* what;
        std::function<Peak(std::uint32_t)> peak;
        bool pass;
        const char* names;
    } cases[] = {
        {"every seed under",
         [](std::uint32_t s) {
             return Peak{-2.0 + 0.01 * s, true, {}, s};
         },
         true, "-1.6"},
        {"one seed over",
         [](std::uint32_t s) {
             return Peak{s == 23 ? -0.1 : -2.0, true, {}, s};
         },
         false, "-0.1 dBTP worst (seed 23"},
        {"one seed not finite",
         [](std::uint32_t s) {
             return Peak{-3.0, s != 42, {}, s};
         },
         false, "not finite"},
        // The same render at the first two seeds: nothing random plays, the others are left out.
        {"no random source",
         [](std::uint32_t s) {
             return Peak{s > 11 ? 0.0 : -2.0, true, {}, 7};
         },
         true, "-2.0 dBTP worst (seed 5; by seed 5: -2.0, 11: -2.0, the same sample for sample"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto v = BankCheck::worstPeak("chord", -1.0, c.peak, BankCheck::headroomSeeds);
        EXPECT_EQ(v.pass, c.pass) << v.figure;
        EXPECT_TRUE(v.figure.contains(c.names)) << v.figure;
    }
}

// A patch is let off its key for what it is, never for a word of its description or its category.
TEST(BankMeasures, APatchIsOffItsKeyOnlyByItsSourcesWordOrItsNoiseSources)
{
    const auto preset = [](const char* osc1, bool osc2On, const char* osc2)
    {
        juce::XmlElement p("ZARNSETTINGS");
        p.setAttribute("Osc1Mode", osc1);
        p.setAttribute("O1Enable", 1.0);
        p.setAttribute("Osc2Mode", osc2);
        p.setAttribute("O2Enable", osc2On ? 1.0 : 0.0);
        return p;
    };
    const struct
    {
        const char* source;
        juce::XmlElement preset;
        const char* reason; // empty: held to its key
    } cases[] = {
        {"category Pluck\ndescription Bursts of dust, chopped and pitched by the glitch shifter.",
         preset("SumSyn", true, "Dust"), ""},
        {"category Percussion\ndescription Metal bells, a cluster of noise.", preset("Ringo", false, "Noise"),
         ""},
        {"category Texture/FX\nunpitched struck metal: its partials follow no key",
         preset("Ringo", false, "Noise"), "unpitched: struck metal"},
        {"category Pad\ndetuned a cluster a quarter tone wide", preset("Supersine", false, "Noise"),
         "detuned: a cluster"},
        {"category Texture/FX\nclaims wanders", preset("VOSIM", false, "Noise"), "wanders"},
        {"category Percussion", preset("Dust", false, "The Forms"), "noise sources"},
        {"category Percussion", preset("Noise", true, "Crackle"), "noise sources"},
        // A noise source switched off plays nothing; one pitched oscillator holds the patch to its key.
        {"category Percussion", preset("Noise", true, "Simple Triangle"), ""},
        {"category Percussion", preset("Simple Triangle", false, "Noise"), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        const auto why = BankCheck::offKeyReason(BankSource::parse(c.source, "Test"), c.preset);
        if (juce::String(c.reason).isEmpty())
        {
            EXPECT_TRUE(why.isEmpty()) << why;
        }
        else
        {
            EXPECT_TRUE(why.contains(c.reason)) << why;
        }
    }
}
// The song sources are what their names say, the same on every call: 8 to 20 s, velocities reaching 127, and
// each its own kind (drums on channel 10 with bends and the mod wheel, many voices at once, the pedal, a
// whole orchestra at once).
TEST(BankMeasures, SongSourcesAreDenseMusicOfDifferentKinds)
{
    using zezi::bank::BankPhrase;
    struct Traits
    {
        double seconds = 0.0;
        int loudest = 0, mostAtOnce = 0;
        bool drums = false, bends = false, modWheel = false, pedal = false;
        std::set<int> channels;
    };
    const auto traitsOf = [](const BankPhrase& phrase)
    {
        Traits t;
        std::map<std::pair<int, int>, int> held;
        int sounding = 0;
        for (const auto* e : phrase.events)
        {
            const auto& m = e->message;
            t.seconds = std::max(t.seconds, m.getTimeStamp());
            if (m.isNoteOn())
            {
                t.loudest = std::max(t.loudest, (int)m.getVelocity());
                t.drums = t.drums || m.getChannel() == 10;
                t.channels.insert(m.getChannel());
                sounding += held[{m.getChannel(), m.getNoteNumber()}]++ == 0 ? 1 : 0;
                t.mostAtOnce = std::max(t.mostAtOnce, sounding);
            }
            else if (m.isNoteOff() && held[{m.getChannel(), m.getNoteNumber()}] > 0)
                sounding -= --held[{m.getChannel(), m.getNoteNumber()}] == 0 ? 1 : 0;
            t.bends = t.bends || (m.isPitchWheel() && m.getPitchWheelValue() != 8192);
            t.modWheel = t.modWheel ||
                         (m.isController() && m.getControllerNumber() == 1 && m.getControllerValue() > 0);
            t.pedal = t.pedal ||
                      (m.isController() && m.getControllerNumber() == 64 && m.getControllerValue() >= 64);
        }
        return t;
    };
    const auto songs = BankPhrase::songs();
    ASSERT_EQ(songs.size(), 5u);
    for (const auto& [name, song] : songs)
    {
        SCOPED_TRACE(name);
        const auto t = traitsOf(song);
        EXPECT_GE(t.seconds, 7.5);
        EXPECT_LE(t.seconds, 20.0);
        EXPECT_EQ(t.loudest, 127);
        EXPECT_GE(song.lastNoteOff, t.seconds - 0.05) << "the render stops before the song";
        // The same events on every call.
        const auto others = BankPhrase::songs();
        const auto again = std::find_if(others.begin(), others.end(),
                                        [&](const auto& other) { return other.first == name; });
        ASSERT_EQ(again->second.events.getNumEvents(), song.events.getNumEvents());
        for (int i = 0; i < song.events.getNumEvents(); ++i)
            ASSERT_EQ(again->second.events.getEventPointer(i)->message.getDescription(),
                      song.events.getEventPointer(i)->message.getDescription());
    }
    const auto pop = traitsOf(BankPhrase::popSong());
    EXPECT_TRUE(pop.drums && pop.bends && pop.modWheel);
    EXPECT_GE(pop.channels.size(), 4u);
    const auto strings = traitsOf(BankPhrase::stringSerenade());
    EXPECT_GE(strings.mostAtOnce, 10);
    EXPECT_GE(strings.channels.size(), 5u);
    const auto piano = traitsOf(BankPhrase::pianoPiece());
    EXPECT_TRUE(piano.pedal);
    EXPECT_GE(piano.mostAtOnce, 10);
    const auto tutti = traitsOf(BankPhrase::ensembleTutti());
    EXPECT_GE(tutti.mostAtOnce, 20);
    EXPECT_GE(tutti.channels.size(), 7u);
    EXPECT_TRUE(tutti.drums);
}
} // namespace zezi::e2e
