/*
 * Checks the readers of three tuning text formats (scales, keyboard mappings and tuning tables)
 * and the bounded file reader beneath them. Most tests hand text straight to parse and then ask
 * the object for cents, degrees or keys; the rest go through load or TextFile::read with factory
 * files or scratch files. The refusal tests run tables of broken inputs, each on a new object, and
 * expect false together with a filled error string. Several expectations compare whole error
 * messages, so a change of wording in a reader has to be made here too.
 */
#include "tuning/KbmMapping.h"
#include "tuning/SclScale.h"
#include "tuning/TextFile.h"
#include "tuning/TunFile.h"

#include "TuningTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace tuning;

namespace
{

// One input that a reader must refuse. The text is a std::string and not a C string, so that the
// binary cases can carry zero bytes.
struct BrokenCase
{
    // Streamed into every expectation of the loop, since the line number alone would not tell
    // which case failed.
    const char* what;
    std::string text;
};

// The ratio 3/2 in cents, about 701.955.
const double fifth = 1200.0 * std::log2(1.5);

} // namespace

TEST(SclScale, ReadsCentsRatiosCommentsAndTheDegreeCount)
{
    // Each line tries one liberty of the format. The first line that is no comment is the
    // description even when blank, while a blank line among the pitches is skipped: -50.5 is still
    // degree 3. Words after a number are ignored, and a pitch with a dot is cents while one
    // without is a ratio, so the bare 2 means 2/1.
    const std::string text = "! made by hand\r\n"
                             "!\r\n"
                             "\r\n" // a blank description
                             "  4   notes follow\r\n"
                             "! between pitches\r\n"
                             " 100.0 cents, with words after\r\n"
                             "3/2 fifth\r\n"
                             "\r\n"
                             "-50.5\r\n"
                             "2\r\n"
                             "7/4 beyond the count is ignored\r\n";
    SclScale s;
    std::string error;
    ASSERT_TRUE(s.parse(text, error)) << error;
    EXPECT_EQ(s.getDescription(), "");
    ASSERT_EQ(s.degreeCount(), 4);
    EXPECT_DOUBLE_EQ(s.degreeCents(1), 100.0);
    EXPECT_NEAR(s.degreeCents(2), fifth, 1e-9);
    EXPECT_DOUBLE_EQ(s.degreeCents(3), -50.5);
    // The last counted pitch is the period: 2/1 gives 1200 cents.
    EXPECT_DOUBLE_EQ(s.periodCents(), 1200.0);
    // Degrees beyond the period, and below the unison, add whole periods.
    EXPECT_NEAR(s.pitchCents(6), 1200.0 + fifth, 1e-9);
    // The division by the degree count rounds down, not toward zero: -2 is one period down plus
    // degree 2, so -1200 + 701.955 = -498.045 cents.
    EXPECT_NEAR(s.pitchCents(-2), -1200.0 + fifth, 1e-9);
    // An exact multiple of the count lands on the unison of its period: -4 is period -1, degree 0.
    EXPECT_DOUBLE_EQ(s.pitchCents(-4), -1200.0);
}

TEST(SclScale, FactoryScalesRead)
{
    // The file name is streamed into each check, and the ASSERT stops at the first file that does
    // not load, because the counts after it would only describe the untouched scale.
    for (const auto& [file, degrees] : std::vector<std::pair<std::string, int>>{
             {"Equal 19.scl", 19}, {"Equal 24.scl", 24}, {"Equal 31.scl", 31}, {"Just 5-limit.scl", 12}})
    {
        SclScale s;
        std::string error;
        ASSERT_TRUE(s.load(tuningtest::factoryFile(file), error)) << file << ": " << error;
        EXPECT_EQ(s.degreeCount(), degrees) << file;
        EXPECT_NEAR(s.periodCents(), 1200.0, 1e-9) << file;
    }
}

TEST(SclScale, BrokenFilesAreRefusedAndLeaveTheScale)
{
    // About 1e400, past the largest double (about 1.8e308), so turning it into a number overflows
    // instead of giving a merely large value.
    const std::string digits400(400, '9');
    // Each text breaks the format in one place, so a refusal can be traced to one rule. The binary
    // case passes its length of 8 explicitly: built from the literal alone, the string would end
    // at the first zero byte and repeat the empty case.
    const std::vector<BrokenCase> cases{
        {"empty", ""},
        {"comments only", "! a\n! b\n"},
        {"description only", "A scale\n"},
        {"count not a number", "A scale\ntwelve\n100.0\n"},
        {"count zero", "A scale\n0\n"},
        {"count negative", "A scale\n-3\n100.0\n"},
        {"count huge", "A scale\n99999999999\n100.0\n"},
        {"count beyond every integer", "A scale\n" + digits400 + "\n100.0\n"},
        {"fewer pitches than counted", "A scale\n5\n100.0\n200.0\n"},
        {"word for a pitch", "A scale\n2\nfifth\n2/1\n"},
        {"negative ratio", "A scale\n2\n-3/2\n2/1\n"},
        {"zero denominator", "A scale\n2\n3/0\n2/1\n"},
        {"zero ratio", "A scale\n2\n0/1\n2/1\n"},
        {"ratio with a sign inside", "A scale\n2\n3/-2\n2/1\n"},
        {"ratio term beyond a double", "A scale\n1\n" + digits400 + "/1\n"},
        {"nan", "A scale\n1\nnan\n"},
        {"inf with a dot", "A scale\n1\ninf.\n"},
        {"two dots", "A scale\n1\n100.0.0\n"},
        {"cents out of bounds", "A scale\n1\n5000000.0\n"},
        {"binary", std::string("\0\x01\x02\xff\n\0\0\n", 8)},
    };
    for (const auto& c : cases)
    {
        // A new scale for each case, so nothing read by an earlier one can hide a change.
        SclScale s;
        std::string error;
        EXPECT_FALSE(s.parse(c.text, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A new scale has 12 degrees. None of the texts gives the number 12 as its count, so a
        // count stored before the refusal would show here.
        EXPECT_EQ(s.degreeCount(), 12) << c.what << ": a failed read keeps the scale";
    }
}

TEST(KbmMapping, ReadsEveryFieldAndUnmappedKeys)
{
    // The header is seven values in a fixed order, then up to as many entries as the size says.
    // Here the size is 5 with three entries given, so positions 0 and 2 are mapped, 1 is an 'x',
    // and 3 and 4 are missing.
    const std::string text = "! size, range, middle, reference, frequency, octave degree\n"
                             "5\n10\n100\n60\n62\n  300.5 Hz\n7\n"
                             "! entries\n0\nx\n2\n"; // the last two entries left out
    KbmMapping m;
    std::string error;
    ASSERT_TRUE(m.parse(text, error)) << error;
    EXPECT_EQ(m.patternSize, 5);
    EXPECT_EQ(m.firstKey, 10);
    EXPECT_EQ(m.lastKey, 100);
    EXPECT_EQ(m.middleKey, 60);
    EXPECT_EQ(m.referenceKey, 62);
    EXPECT_DOUBLE_EQ(m.referenceHz, 300.5);
    EXPECT_EQ(m.octaveDegree, 7);

    // Receives the degree. It is compared only after a call that returned true, as an unmapped key
    // has no degree to give.
    long long d = 0;
    // The middle key is position 0 of the pattern. The 12 is the scale's degree count, which does
    // not matter here because the mapping gives its own octave degree, 7.
    ASSERT_TRUE(m.patternDegree(60, 12, d));
    EXPECT_EQ(d, 0);
    EXPECT_FALSE(m.patternDegree(61, 12, d)) << "'x'";
    ASSERT_TRUE(m.patternDegree(62, 12, d));
    EXPECT_EQ(d, 2);
    EXPECT_FALSE(m.patternDegree(63, 12, d)) << "left out";
    // 65 - 60 = 5 is one whole pattern up at position 0, so the degree is 0 + 7.
    ASSERT_TRUE(m.patternDegree(65, 12, d));
    EXPECT_EQ(d, 7) << "next pattern: one formal octave up";
    // 57 - 60 = -3 rounds down to pattern -1 at position 2, so the degree is 2 - 7 = -5. Rounding
    // toward zero would look for a negative position.
    ASSERT_TRUE(m.patternDegree(57, 12, d));
    EXPECT_EQ(d, 2 - 7) << "pattern below the middle key";
    // The key range includes its ends: 10 is the first key itself, and 101 is one past the last
    // key, 100.
    EXPECT_TRUE(m.isRetuned(10));
    EXPECT_FALSE(m.isRetuned(101));
}

TEST(KbmMapping, LinearMappingAndOctaveDegreeZeroFollowTheScale)
{
    KbmMapping linear;
    std::string error;
    // Size 0 means there is no pattern, and each key is one degree: 75 - 60 = 15, whatever the
    // scale's count of 19.
    ASSERT_TRUE(linear.parse("0\n0\n127\n60\n69\n440\n0\n", error)) << error;
    long long d = 0;
    ASSERT_TRUE(linear.patternDegree(75, 19, d));
    EXPECT_EQ(d, 15);

    KbmMapping pattern;
    // Two keys per pattern, so key 62 starts the next one at position 0 and its degree is 0 plus
    // one octave of the scale, 19.
    ASSERT_TRUE(pattern.parse("2\n0\n127\n60\n60\n261.6\n0\n0\n1\n", error)) << error;
    ASSERT_TRUE(pattern.patternDegree(62, 19, d));
    EXPECT_EQ(d, 19) << "octave degree 0 stands for the scale's degree count";
}

TEST(KbmMapping, BrokenMappingsAreRefusedAndLeaveTheMapping)
{
    // The fields run size, first key, last key, middle key, reference key, frequency, octave
    // degree, then entries. In the last two cases every field is valid alone, but the reference
    // key falls on an 'x' (61 - 60 = 1) or on a missing entry (62 - 60 = 2), so the frequency
    // would belong to a key without a degree.
    const std::vector<BrokenCase> cases{
        {"empty", ""},
        {"ends before the octave degree", "12\n0\n127\n60\n69\n440.0\n"},
        {"negative size", "-1\n0\n127\n60\n69\n440\n12\n"},
        {"size too large", "100000\n0\n127\n60\n69\n440\n12\n"},
        {"key 128", "0\n0\n128\n60\n69\n440\n12\n"},
        {"negative key", "0\n-1\n127\n60\n69\n440\n12\n"},
        {"first above last", "0\n100\n20\n60\n69\n440\n12\n"},
        {"middle key a word", "0\n0\n127\nC4\n69\n440\n12\n"},
        {"zero frequency", "0\n0\n127\n60\n69\n0\n12\n"},
        {"negative frequency", "0\n0\n127\n60\n69\n-440\n12\n"},
        {"nan frequency", "0\n0\n127\n60\n69\nnan\n12\n"},
        {"huge frequency", "0\n0\n127\n60\n69\n1e300\n12\n"},
        {"negative octave degree", "0\n0\n127\n60\n69\n440\n-12\n"},
        {"entry a word", "2\n0\n127\n60\n60\n440\n12\n0\ny\n"},
        {"negative entry", "2\n0\n127\n60\n60\n440\n12\n0\n-1\n"},
        {"reference key unmapped", "2\n0\n127\n60\n61\n440\n12\n0\nx\n"},
        {"reference key left out", "3\n0\n127\n60\n62\n440\n12\n0\n1\n"},
    };
    for (const auto& c : cases)
    {
        KbmMapping m;
        std::string error;
        EXPECT_FALSE(m.parse(c.text, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(m.middleKey, 60) << c.what << ": a failed read keeps the mapping";
        // Many of the texts give 69 here, so a reader that stored fields before it had checked
        // them all would be caught by this line.
        EXPECT_EQ(m.referenceKey, 60) << c.what;
    }
}

TEST(TunFile, ReadsTuningAndExactTuningSections)
{
    TunFile plain;
    std::string error;
    // Section and key names match in any case, spaces around the '=' are free, and a ';' also
    // starts a comment after a value. Lines in sections that hold no tuning, such as the one with
    // two '=' signs, are passed over.
    ASSERT_TRUE(plain.parse("; comment\n[Info]\nName = anything = at all\n"
                            "[TUNING]\nnote 69 = 6950 ; a quarter tone up\nNote  0=-100\n",
                            error))
        << error;
    EXPECT_DOUBLE_EQ(plain.getBaseHz(), TunFile::defaultBaseHz);
    EXPECT_DOUBLE_EQ(plain.getCents()[69], 6950.0);
    EXPECT_DOUBLE_EQ(plain.getCents()[0], -100.0);
    EXPECT_DOUBLE_EQ(plain.getCents()[70], 7000.0) << "keys left out keep 100 cents per key";

    TunFile both;
    // Key 1 and the base frequency come from the exact section though the plain one follows it.
    // The line without a '=' is accepted only because its section is not a tuning section.
    ASSERT_TRUE(both.parse("[Exact Tuning]\nbasefreq = 10.5\nnote 1 = 12.25\n"
                           "[Tuning]\nnote 1 = 99\n[Scale Begin]\nnot a key line\n[Scale End]\n",
                           error))
        << error;
    EXPECT_DOUBLE_EQ(both.getBaseHz(), 10.5) << "[Exact Tuning] wins, wherever it stands";
    EXPECT_DOUBLE_EQ(both.getCents()[1], 12.25);
    EXPECT_DOUBLE_EQ(both.getCents()[2], 200.0);
}

TEST(TunFile, BrokenTuningsAreRefused)
{
    // The last three cases are well formed line by line and are refused for where they end: a
    // table that counts up from note 0 but stops before note 127, or a section with no keys. In
    // the final case the first table is followed by another section, so it is the second one that
    // counts as cut.
    const std::vector<BrokenCase> cases{
        {"empty", ""},
        {"no tuning section", "[Info]\nName = x\n"},
        {"text that is no tuning", "hello world\n"},
        {"unclosed section", "[Tuning\nnote 1 = 100\n"},
        {"line without a value", "[Tuning]\nnote 1\n"},
        {"key 128", "[Tuning]\nnote 128 = 100\n"},
        {"negative key", "[Tuning]\nnote -1 = 100\n"},
        {"value a word", "[Tuning]\nnote 1 = high\n"},
        {"value nan", "[Exact Tuning]\nnote 1 = nan\n"},
        {"value inf", "[Exact Tuning]\nnote 1 = inf\n"},
        {"value out of bounds", "[Exact Tuning]\nnote 1 = 1e9\n"},
        {"base frequency zero", "[Exact Tuning]\nBaseFreq = 0\n"},
        {"base frequency negative", "[Exact Tuning]\nBaseFreq = -8.1\n"},
        {"base frequency huge", "[Exact Tuning]\nBaseFreq = 1e300\n"},
        {"binary", std::string("\0\xff\x01\x02\n\x7f", 6)},
        {"ends inside its table", "[Tuning]\nnote 0 = 0\nnote 1 = 100\nnote 2 = 200\n"},
        {"ends after a section's name", "[Exact Tuning]\n"},
        {"ends inside its second table", "[Tuning]\nnote 0 = 0\n[Info]\n[Exact Tuning]\nnote 0 = 0\n"},
    };
    for (const auto& c : cases)
    {
        TunFile t;
        std::string error;
        EXPECT_FALSE(t.parse(c.text, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// A value the reader refuses says why: a number beyond the bounds gets the bounds, a word is no number.
TEST(TuningFiles, RefusedValuesAreExplained)
{
    // Unlike BrokenCase this holds the exact message, and it covers two readers in one table.
    struct Case
    {
        const char* what;
        bool scale; // a .scl file, else a .tun file
        std::string text;
        std::string message;
    };
    const std::string digits400(400, '9');
    // Line numbers start at 1 and include comments and section names. A number out of range is
    // quoted as it was written, such as -1e7, but only its first 40 characters, so 400 digits do
    // not flood the message. A base frequency of zero gets the same message as a word, not the one
    // about the range.
    const std::vector<Case> cases{
        {"cents above the range", false, "[Tuning]\n; a comment\nnote 0 = 2000000\n",
         "Line 3: the value of note 0, 2000000 cents, is out of range: it must lie between -1000000 and "
         "1000000 cents."},
        {"cents below the range", false, "[Exact Tuning]\nnote 5 = -1e7\n",
         "Line 2: the value of note 5, -1e7 cents, is out of range: it must lie between -1000000 and 1000000 "
         "cents."},
        {"cents beyond every double", false, "[Tuning]\nnote 1 = " + digits400 + "\n",
         "Line 2: the value of note 1, " + digits400.substr(0, 40) +
             "... cents, is out of range: it must lie between -1000000 and 1000000 cents."},
        {"cents a word", false, "[Tuning]\nnote 1 = high\n",
         "Line 2: the value of note 1 is not a number of cents."},
        {"cents nan", false, "[Tuning]\nnote 1 = nan\n",
         "Line 2: the value of note 1 is not a number of cents."},
        {"cents with two dots", false, "[Tuning]\nnote 1 = 1.0.0\n",
         "Line 2: the value of note 1 is not a number of cents."},
        {"base frequency above the range", false, "[Exact Tuning]\nBaseFreq = 1e300\n",
         "Line 2: the base frequency, 1e300 Hz, is out of range: it must lie above 0 and at most 1000000 "
         "Hz."},
        {"base frequency zero", false, "[Exact Tuning]\nBaseFreq = 0\n",
         "Line 2: the base frequency must be a positive number of Hz."},
        {"base frequency a word", false, "[Exact Tuning]\nBaseFreq = low\n",
         "Line 2: the base frequency must be a positive number of Hz."},
        {"scale pitch above the range", true, "A scale\n1\n5000000.0\n",
         "Line 3: the pitch 5000000.0 cents is out of range: it must lie between -1000000 and 1000000 "
         "cents."},
        {"scale pitch a word", true, "A scale\n1\nfifth\n",
         "Line 3: \"fifth\" is not a pitch (cents with a '.', or a positive ratio)."},
    };
    for (const auto& c : cases)
    {
        std::string error;
        if (c.scale)
            EXPECT_FALSE(SclScale().parse(c.text, error)) << c.what;
        else
            EXPECT_FALSE(TunFile().parse(c.text, error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}

// A file cut anywhere inside a table that lists its keys in order is refused, and says so; a table that
// lists only the keys it changes is not taken for one.
TEST(TunFile, FilesCutShortAreRefused)
{
    for (const char* file : {"Equal 12 at 432 Hz.tun", "Equal 19.tun", "Just 5-limit on C.tun"})
    {
        std::string whole;
        ASSERT_EQ(TextFile::read(tuningtest::factoryFile(file), whole), TextFile::Status::ok) << file;
        TunFile t;
        std::string error;
        ASSERT_TRUE(t.parse(whole, error)) << file << ": " << error;
        // Half the size is an arbitrary byte, so this cut may fall within a line, unlike those
        // below.
        EXPECT_FALSE(t.parse(whole.substr(0, whole.size() / 2), error)) << file << " cut in half";

        // Cut after each whole line that gives a key short of the last.
        int cuts = 0;
        for (size_t end = whole.find('\n'); end != std::string::npos; end = whole.find('\n', end + 1))
        {
            // On the first line rfind finds nothing and returns npos; adding 1 wraps it to 0, the
            // start of the text.
            const size_t start = whole.rfind('\n', end - 1) + 1;
            const auto line = whole.substr(start, end - start);
            // rfind with position 0 tests only the beginning of the line. Key 127 is left out
            // because a table cut after it is complete.
            if (line.rfind("note ", 0) != 0 || line.rfind("note 127 ", 0) == 0)
                continue;
            ++cuts;
            // The newline is kept, so the last line is whole and only the missing keys can give
            // the cut away.
            EXPECT_FALSE(t.parse(whole.substr(0, end + 1), error)) << file << " cut after: " << line;
            EXPECT_NE(error.find("before note 127"), std::string::npos) << file << ": " << error;
        }
        // Keys 0 to 126 make 127 cuts for one table. Without this check, a file whose lines did
        // not match would pass with nothing tested.
        EXPECT_GE(cuts, 127) << file;
    }

    TunFile sparse;
    std::string error;
    // The keys are in order but do not start at 0, so the table is taken as a list of changes. The
    // next text does start at 0, but a section after it shows that the table ended there on
    // purpose.
    EXPECT_TRUE(sparse.parse("[Tuning]\nnote 60 = 6050\nnote 61 = 6150\n", error)) << error;
    EXPECT_TRUE(sparse.parse("[Exact Tuning]\nnote 0 = 0\nnote 1 = 100\n[Info]\nName = two keys\n", error))
        << "a section that another follows: " << error;
}

TEST(TextFile, ReadsOnlyRegularFilesWithinTheBound)
{
    std::string contents;
    EXPECT_EQ(TextFile::read(tuningtest::scratch("missing.tun").string(), contents),
              TextFile::Status::cannotOpen);
    EXPECT_EQ(TextFile::read("", contents), TextFile::Status::cannotOpen);
    std::filesystem::create_directories(tuningtest::scratch("folder.tun"));
    EXPECT_EQ(TextFile::read(tuningtest::scratch("folder.tun").string(), contents),
              TextFile::Status::cannotOpen);
    // A device and a pipe without a writer would never end or never open: both are refused at once.
    EXPECT_EQ(TextFile::read("/dev/zero", contents), TextFile::Status::cannotOpen);
    const auto fifo = tuningtest::scratch("pipe.scl");
    // A pipe left by an earlier run would make mkfifo fail, since it does not replace an existing
    // file.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(TextFile::read(fifo.string(), contents), TextFile::Status::cannotOpen);

    const auto big = tuningtest::writeScratch("big.scl", std::string(2000, 'x'));
    // The bound is inclusive: 2000 bytes are refused at 1999 and read in full at 2000.
    EXPECT_EQ(TextFile::read(big, contents, 1999), TextFile::Status::tooLarge);
    EXPECT_TRUE(contents.empty());
    EXPECT_EQ(TextFile::read(big, contents, 2000), TextFile::Status::ok);
    EXPECT_EQ(contents.size(), 2000u);

    SclScale s;
    std::string error;
    EXPECT_FALSE(s.load(tuningtest::scratch("missing.scl").string(), error));
    EXPECT_EQ(error, "Error opening the file.");
}

TEST(TextFile, EachLoaderNamesItsKindWhenAFileIsTooLargeOrUnopenable)
{
    // One byte over the default bound. The content is a single comment line to the scale reader,
    // so the expected message can only come from the size check.
    const auto big = tuningtest::writeScratch("huge.txt", std::string(TextFile::defaultMaxBytes + 1, '!'));
    const auto missing = tuningtest::scratch("missing.txt").string();
    struct Loader
    {
        const char* tooLarge;
        // A plain function pointer is enough because the lambdas below capture nothing; each call
        // loads into a new object.
        bool (*load)(const std::string&, std::string&);
    };
    const Loader loaders[] = {
        {"The file is too large for a scale.",
         [](const std::string& path, std::string& error)
         {
             return SclScale().load(path, error);
         }},
        {"The file is too large for a keyboard mapping.",
         [](const std::string& path, std::string& error)
         {
             return KbmMapping().load(path, error);
         }},
        {"The file is too large for a tuning.",
         [](const std::string& path, std::string& error)
         {
             return TunFile().load(path, error);
         }},
    };
    for (const auto& loader : loaders)
    {
        std::string error;
        EXPECT_FALSE(loader.load(big, error));
        EXPECT_EQ(error, loader.tooLarge);
        // The error string still holds the first message, so this load has to replace it and not
        // add to it.
        EXPECT_FALSE(loader.load(missing, error));
        EXPECT_EQ(error, "Error opening the file.") << loader.tooLarge;
    }
}

TEST(TextFile, SplitsEveryLineEnding)
{
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows, and the 'a' would become part of it. The mark must not reach the first line,
    // and "\r\n" must count as one ending, not two.
    const auto lines = TextFile::splitLines("\xEF\xBB\xBF"
                                            "a\r\nb\rc\nd");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(lines[3], "d");
    // The lines are "a", "" and "b"; the final newline does not start a fourth.
    EXPECT_EQ(TextFile::splitLines("a\n\nb\n").size(), 3u) << "blank lines are lines";
}
