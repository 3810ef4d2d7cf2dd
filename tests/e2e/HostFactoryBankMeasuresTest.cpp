// The measures the factory bank's checks stand on, on signals whose answer is known: a tone in tune and one
// 30 cents off, a panned mono signal and a stereo one, a note start with and without a click, gates in
// sixteenths and in triplets, a release that fades and one that comes back; and the words of descriptions
// and the gain after a limiter read from sources.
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
} // namespace

TEST(BankMeasures, HarmonicityFindsATonesPitchAndHowFarOffItSits)
{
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

TEST(BankMeasures, DescriptionsNameRhythmsSpacePitchlessSoundsAndVelocity)
{
    using Words = std::vector<std::pair<juce::String, double>>;
    const struct
    {
        const char* description;
        Words rhythm;
        bool space, exempt, brightens;
    } cases[] = {
        {"A synced square gate chops a pad into sixteenths while a saw LFO sweeps its filter over two bars.",
         {{"sixteenth", 0.25}, {"bar", 4.0}},
         false,
         false,
         false},
        {"A plucked saw through a snapping ladder envelope and a tuned comb, echoing in dotted eighths.",
         {{"dotted eighth", 0.75}},
         true,
         false,
         false},
        {"A bent, crushed oscillator whose filter steps in eighth notes with the host's tempo.",
         {{"eighth", 0.5}},
         false,
         false,
         false},
        {"Ring-modulated sines struck through a ladder band-pass: found-metal hits.", {}, false, true, false},
        {"Pitch-dropping sine toms in a short plate.", {}, false, true, false},
        {"A clean sine-and-triangle sub that velocity brightens; sits under any mix.",
         {},
         false,
         false,
         true},
        {"The logistic-map oscillator, shifted up and spread by the diffuser.", {}, true, false, false},
        {"Warm barrel organ tones in a small room.", {}, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(BankCheck::rhythmWords(c.description), c.rhythm);
        EXPECT_EQ(BankCheck::promisesSpace(c.description), c.space);
        EXPECT_EQ(BankCheck::pitchExempt(c.description), c.exempt);
        EXPECT_EQ(BankCheck::promisesVelocityBrightness(c.description), c.brightens);
    }
}

TEST(BankMeasures, NoGainAfterTheLastLimiterRaisesTheLevel)
{
    const juce::XmlElement preset("ZARNSETTINGS");
    const auto check = [&](const char* text)
    {
        const BankCheck c(BankSource::parse(text, "Test"), preset, [] { return nullptr; });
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
        {"fx mixUtility\n  slider Gain 0.9\nfx limiter\nfx chorus\n  gain 0.7", true, true, "no gain"},
        {"set OutGain 0.7\nfx limiter\nfx limiter off\nfx mixUtility\n  slider Gain 0.7", true, true,
         "no gain"},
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
// The song sources are what their names say, the same on every call: 8 to 20 s, velocities reaching 127, and
// each its own kind (drums on channel 10 with bends and the mod wheel, many voices at once, the pedal).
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
    ASSERT_EQ(songs.size(), 4u);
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
}
} // namespace zezi::e2e
