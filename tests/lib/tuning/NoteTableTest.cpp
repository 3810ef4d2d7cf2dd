/*
 * Checks the 128-key frequency table built from equal temperament, from a scale with a keyboard
 * mapping, or from a .tun file. Text is parsed into SclScale, KbmMapping or TunFile first, and
 * NoteTable then turns the result into frequencies held between minHz and maxHz. Being bounded is
 * not the same as being playable: a separate check names the first key that falls outside the
 * audible band. Known tunings are compared with worked-out values, while extreme and randomly
 * damaged texts need only be refused or give a bounded table.
 */
#include "tuning/KbmMapping.h"
#include "tuning/NoteTable.h"
#include "tuning/SclScale.h"
#include "tuning/TextFile.h"
#include "tuning/TunFile.h"

#include "TuningTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace tuning;

namespace
{

// Loads a factory scale and reports a failure with its parser message. EXPECT is used since the
// fatal ASSERT macros cannot be used in a function that returns a value, so after a failure the
// caller still gets the object.
SclScale scale(const std::string& file)
{
    SclScale s;
    std::string error;
    EXPECT_TRUE(s.load(tuningtest::factoryFile(file), error)) << file << ": " << error;
    return s;
}

KbmMapping mapping(const std::string& file)
{
    KbmMapping m;
    std::string error;
    EXPECT_TRUE(m.load(tuningtest::factoryFile(file), error)) << file << ": " << error;
    return m;
}

TunFile tun(const std::string& file)
{
    TunFile t;
    std::string error;
    EXPECT_TRUE(t.load(tuningtest::factoryFile(file), error)) << file << ": " << error;
    return t;
}

// Requires a finite frequency within the limits, both ends included, for each key. It stops at the
// first key that fails.
void expectBounded(const NoteTable& t, const std::string& what)
{
    for (int n = 0; n < NoteTable::numNotes; ++n)
    {
        const double f = t.frequency(n);
        ASSERT_TRUE(std::isfinite(f)) << what << " key " << n;
        ASSERT_GE(f, NoteTable::minHz) << what << " key " << n;
        ASSERT_LE(f, NoteTable::maxHz) << what << " key " << n;
    }
}

// Key 60 in equal temperament, nine semitones below 440 Hz: 440 * 2^(-9/12).
const double middleC = 261.6255653005986;

} // namespace

TEST(NoteTable, EqualTemperamentAt440)
{
    const NoteTable t;
    EXPECT_DOUBLE_EQ(t.frequency(69), 440.0);
    EXPECT_DOUBLE_EQ(t.frequency(81), 880.0);
    EXPECT_NEAR(t.frequency(0), 8.1757989156, 1e-9);
    EXPECT_NEAR(t.frequency(127), 12543.853951, 1e-5);
    // The reference can be any key: with key 60 at 256 Hz, key 72 is an octave above.
    EXPECT_NEAR(NoteTable::equalTemperament(60, 256.0).frequency(72), 512.0, 1e-9);
}

TEST(NoteTable, EqualDivisionScalesWithTheDefaultMappingStartOnMiddleC)
{
    for (const int steps : {19, 24, 31})
    {
        const auto t = NoteTable::fromScale(scale("Equal " + std::to_string(steps) + ".scl"), KbmMapping{});
        EXPECT_NEAR(t.frequency(60), middleC, 1e-9) << steps;
        EXPECT_NEAR(t.frequency(61), middleC * std::exp2(1.0 / steps), 1e-6) << steps;
        // One key is one scale step, so the octave lies as many keys away as the scale has steps.
        // With 19 steps, key 79 sounds at twice middle C.
        EXPECT_NEAR(t.frequency(60 + steps), 2.0 * middleC, 1e-6) << steps;
        EXPECT_NEAR(t.frequency(60 - steps), 0.5 * middleC, 1e-6) << steps;
        EXPECT_TRUE(t.isMapped(0) && t.isMapped(127)) << steps;
    }
}

TEST(NoteTable, JustScaleFollowsItsKeyboardMapping)
{
    const auto just = scale("Just 5-limit.scl");
    const auto onA = NoteTable::fromScale(just, mapping("Middle C, A 440.kbm"));
    // The mapping fixes key 69 at 440 Hz. That key is the scale's 5/3, so middle C becomes 440 *
    // 3/5 = 264 Hz, and the other keys follow as 5/4 (330) and 3/2 (396).
    EXPECT_NEAR(onA.frequency(69), 440.0, 1e-9);
    EXPECT_NEAR(onA.frequency(60), 264.0, 1e-9);
    EXPECT_NEAR(onA.frequency(64), 330.0, 1e-9);
    EXPECT_NEAR(onA.frequency(67), 396.0, 1e-9);
    EXPECT_NEAR(onA.frequency(72), 528.0, 1e-9);
    EXPECT_NEAR(onA.frequency(57), 220.0, 1e-9);
    EXPECT_NEAR(onA.frequency(66), 264.0 * 45.0 / 32.0, 1e-9);

    // The default mapping ties key 60 to equal-tempered middle C instead, which puts key 69 near
    // 436 Hz and not at 440.
    const auto onC = NoteTable::fromScale(just, KbmMapping{});
    EXPECT_NEAR(onC.frequency(60), middleC, 1e-9);
    EXPECT_NEAR(onC.frequency(67), middleC * 1.5, 1e-9);
}

TEST(NoteTable, KeysOutsideTheRangeOrUnmappedKeepEqualStepsFromTheReference)
{
    // The lines of the mapping are, in order: pattern size 4, first key 48, last key 72, middle
    // key 60, reference key 60, 300 Hz, 3 degrees to the formal octave, then the pattern 0, 1, x,
    // 2.
    KbmMapping m;
    std::string error;
    // Keys 48..72 retuned; the pattern maps three keys of four.
    ASSERT_TRUE(m.parse("4\n48\n72\n60\n60\n300\n3\n0\n1\nx\n2\n", error)) << error;
    const auto s = scale("Equal 19.scl");
    const auto t = NoteTable::fromScale(s, m);
    EXPECT_NEAR(t.frequency(60), 300.0, 1e-9);
    EXPECT_NEAR(t.frequency(61), 300.0 * std::exp2(1.0 / 19), 1e-6);
    // Key 62 falls on the x. It takes two semitones from the reference key, about 336.74 Hz, and
    // not a step of the 19-tone scale.
    EXPECT_FALSE(t.isMapped(62));
    EXPECT_NEAR(t.frequency(62), 300.0 * std::exp2(2.0 / 12), 1e-9);
    EXPECT_NEAR(t.frequency(64), 300.0 * std::exp2(3.0 / 19), 1e-6) << "next pattern, formal octave degree 3";
    // Key 40 lies below the first retuned key, so it sounds 20 semitones under 300 Hz, about 94.49
    // Hz.
    EXPECT_FALSE(t.isMapped(40));
    EXPECT_NEAR(t.frequency(40), 300.0 * std::exp2(-20.0 / 12), 1e-9);
}

TEST(NoteTable, TunFilesGiveTheirFrequencies)
{
    const auto a432 = NoteTable::fromTun(tun("Equal 12 at 432 Hz.tun"));
    EXPECT_NEAR(a432.frequency(69), 432.0, 1e-6);
    EXPECT_NEAR(a432.frequency(81), 864.0, 1e-6);

    // Its [Tuning] section holds whole cents; [Exact Tuning] must be the one read.
    const auto just = NoteTable::fromTun(tun("Just 5-limit on C.tun"));
    EXPECT_NEAR(just.frequency(69), 440.0, 1e-4);
    EXPECT_NEAR(just.frequency(60), 264.0, 1e-4);
    // A just major third is 386.31 cents. Reading it as 386 would be about 0.06 Hz off here, far
    // more than the tolerance.
    EXPECT_NEAR(just.frequency(64), 330.0, 1e-4);
}

// A factory patch saves a scale's table under the scale's name; the menu lists only .tun files, so the same
// tuning ships as a .tun that must give the table the scale gives with the default mapping.
TEST(NoteTable, FactoryTunFilesMadeFromScalesGiveTheScalesTables)
{
    const std::pair<const char*, const char*> pairs[] = {{"Equal 19.tun", "Equal 19.scl"}};
    for (const auto& [tunFile, sclFile] : pairs)
    {
        const auto fromTun = NoteTable::fromTun(tun(tunFile));
        const auto fromScl = NoteTable::fromScale(scale(sclFile), KbmMapping{});
        // The tolerance is relative to the frequency, so low and high keys are held to the same
        // precision.
        for (int n = 0; n < NoteTable::numNotes; ++n)
            ASSERT_NEAR(fromTun.frequency(n), fromScl.frequency(n), fromScl.frequency(n) * 1e-9)
                << tunFile << " note " << n;
    }
}

TEST(NoteTable, ExtremeFilesStayFiniteAndBounded)
{
    // 999999 cents is over 833 octaves. A couple of repeats of such an interval pass the range of
    // a double, so the table must cope with infinity and zero on the way to its limits.
    SclScale wide;
    std::string error;
    ASSERT_TRUE(wide.parse("wide\n2\n999999.0\n-999999.0\n", error)) << error;
    // The pattern has a single key and its formal octave is degree 1000000, so neighbouring keys
    // lie a million degrees apart.
    KbmMapping far;
    ASSERT_TRUE(far.parse("1\n0\n127\n0\n127\n1000000\n1000000\n0\n", error)) << error;
    expectBounded(NoteTable::fromScale(wide, far), "wide scale");
    expectBounded(NoteTable::fromScale(wide, KbmMapping{}), "wide scale, default mapping");

    TunFile t;
    ASSERT_TRUE(t.parse("[Exact Tuning]\nBaseFreq = 1e-300\nnote 0 = -1000000\nnote 127 = 1000000\n", error))
        << error;
    expectBounded(NoteTable::fromTun(t), "extreme tun");
}

// A tuning plays only when every key lies between 1 Hz and 30 kHz; the table names the first key that
// does not, and why.
TEST(NoteTable, OnlyKeysInsideTheBandThatCanBeHeardPlay)
{
    // Both ends of the band belong to it: 1 Hz and 30000 Hz play, 0.999 and 30000.5 do not.
    const struct
    {
        double hz;
        bool playable;
    } values[] = {{1.0, true},       {8.1757989156, true}, {12543.853951, true},  {30000.0, true},
                  {0.999, false},    {30000.5, false},     {0.0, false},          {-440.0, false},
                  {1.0e-300, false}, {1.0e300, false},     {std::nan(""), false}, {INFINITY, false},
                  {-INFINITY, false}};
    for (const auto& v : values)
    {
        EXPECT_EQ(NoteTable::isPlayable(v.hz), v.playable) << v.hz;
        // An empty description means playable, so the two functions must agree on each value.
        EXPECT_EQ(NoteTable::describeUnplayable(60, v.hz).empty(), v.playable) << v.hz;
    }
    EXPECT_EQ(NoteTable::describeUnplayable(60, 0.5), "note 60 would sound below 1 Hz");
    EXPECT_EQ(NoteTable::describeUnplayable(60, 4.0e4), "note 60 would sound above 30000 Hz");
    EXPECT_EQ(NoteTable::describeUnplayable(7, -1.0), "note 7 has a frequency of zero or below");
    EXPECT_EQ(NoteTable::describeUnplayable(7, std::nan("")), "note 7 has no frequency");
    // Beyond the 88 keys the band does not hold; a frequency the table did not cut to its limits does.
    EXPECT_EQ(NoteTable::describeUnplayable(7, 0.5), "");
    EXPECT_EQ(NoteTable::describeUnplayable(120, 4.0e4), "");
    EXPECT_EQ(NoteTable::describeUnplayable(120, 0.0), "note 120 has a frequency of zero or below");
    EXPECT_EQ(NoteTable::describeUnplayable(120, NoteTable::maxHz), "note 120 would sound above 30000 Hz");
    EXPECT_EQ(NoteTable::describeUnplayable(3, NoteTable::minHz), "note 3 would sound below 1 Hz");

    // Real tunings reach the ends of the keyboard and play: equal temperament at 440 Hz (8.18 Hz to
    // 12.5 kHz) and an octave higher (to 25 kHz), nineteen steps from middle C, just intonation.
    const std::pair<const char*, NoteTable> playable[] = {
        {"12-TET at 440 Hz", NoteTable::equalTemperament()},
        {"12-TET at 880 Hz", NoteTable::equalTemperament(69, 880.0)},
        {"Equal 19.tun", NoteTable::fromTun(tun("Equal 19.tun"))},
        {"Equal 19.scl", NoteTable::fromScale(scale("Equal 19.scl"), KbmMapping{})},
        {"Just 5-limit on C.tun", NoteTable::fromTun(tun("Just 5-limit on C.tun"))},
    };
    for (const auto& [what, table] : playable)
        EXPECT_EQ(table.findUnplayableKey(), "") << what;

    // Builds a table straight from .tun text. A text that fails to parse is reported, and the
    // table is still made from whatever the object holds.
    const auto fromText = [](const std::string& text)
    {
        TunFile t;
        std::string error;
        EXPECT_TRUE(t.parse(text, error)) << error;
        return NoteTable::fromTun(t);
    };
    // Notes that are not listed keep 100 cents a step. In the last case key 0 is 1000 Hz, so key
    // 58 is about 28509 Hz and key 59, at about 30204 Hz, is the first one too high.
    const std::pair<std::string, std::string> unplayable[] = {
        {"[Exact Tuning]\nBaseFreq = 1e-300\nnote 5 = 0\n", "note 0 would sound below 1 Hz"},
        {"[Tuning]\nnote 5 = 1000000\n", "note 5 would sound above 30000 Hz"},
        {"[Tuning]\nnote 3 = -1000000\n", "note 3 would sound below 1 Hz"},
        {"[Exact Tuning]\nBaseFreq = 1000\nnote 5 = 0\n", "note 59 would sound above 30000 Hz"},
    };
    for (const auto& [text, problem] : unplayable)
        EXPECT_EQ(fromText(text).findUnplayableKey(), problem) << text;

    // Thirteen steps to a tritave from middle C: its highest keys lie beyond hearing, its keyboard does not.
    std::string tritave = "[Exact Tuning]\n";
    // A step is 1901.955 / 13, about 146.3 cents, and key 60 stays at 6000 cents. Key 108, the top
    // of an 88-key keyboard, then sounds near 15.1 kHz, while key 127 reaches about 75 kHz.
    for (int n = 0; n < NoteTable::numNotes; ++n)
        tritave +=
            "note " + std::to_string(n) + " = " + std::to_string(1901.955 / 13.0 * (n - 60) + 6000.0) + "\n";
    const auto table = fromText(tritave);
    EXPECT_GT(table.frequency(127), NoteTable::highestPlayableHz);
    EXPECT_EQ(table.findUnplayableKey(), "");
}

// Mutated factory files: every parser either refuses or yields a bounded table, and never crashes.
TEST(NoteTable, MutatedFilesNeverBreakTheReaders)
{
    // The fixed seed gives the same edits on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    const std::vector<std::string> files{"Equal 31.scl", "Just 5-limit.scl", "Middle C, A 440.kbm",
                                         "Just 5-limit on C.tun"};
    // These are characters the formats give a meaning to: digits, signs, fractions, comments,
    // section brackets and line ends. Edits made from them get deeper into the parsers than random
    // bytes would.
    const std::string alphabet = "0123456789./-+ex!;[]=\n\r\t xX";
    for (const auto& file : files)
    {
        std::string original;
        ASSERT_EQ(TextFile::read(tuningtest::factoryFile(file), original), TextFile::Status::ok);
        for (int round = 0; round < 400; ++round)
        {
            std::string text = original;
            const int edits = 1 + static_cast<int>(random() % 8);
            // Erasing can leave the text empty. The loop must stop then, as the modulo by
            // text.size() would divide by zero.
            for (int e = 0; e < edits && !text.empty(); ++e)
            {
                const size_t at = random() % text.size();
                switch (random() % 4)
                {
                case 0:
                    text[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    // A count that runs past the end is cut short by erase, so it needs no check
                    // here.
                    text.erase(at, 1 + random() % 16);
                    break;
                case 2:
                    // This can insert any byte, including a zero byte and values outside ASCII.
                    text.insert(at, 1, static_cast<char>(random() % 256));
                    break;
                default:
                    // Inserts a number of up to 16 digits to strain number parsing. The product
                    // stays below 4.3e15, so it fits in 64 bits.
                    text.insert(at, std::to_string(static_cast<std::int64_t>(random()) * 1000003));
                    break;
                }
            }
            std::string error;
            // The objects are new in each round, so nothing left from an earlier text can affect
            // the result.
            SclScale s;
            KbmMapping m;
            TunFile t;
            // Each text goes to all three parsers, whatever file it came from, so they also meet
            // input in a foreign format.
            const bool sclRead = s.parse(text, error);
            const bool kbmRead = m.parse(text, error);
            // A refused mapping may have been partly filled, so the default one takes its place.
            if (sclRead)
                expectBounded(NoteTable::fromScale(s, kbmRead ? m : KbmMapping{}), file + " as .scl");
            if (t.parse(text, error))
                expectBounded(NoteTable::fromTun(t), file + " as .tun");
        }
    }
}
