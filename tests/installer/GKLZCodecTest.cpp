/*
 * Holds the codec to its stream format from both sides: handmade blocks fix what the decoder
 * accepts and what they expand to, and encoded data is walked token by token, then decoded back to
 * the input. After an 8-byte header, the stream is a run of groups, each a flag byte and up to
 * eight tokens, with flags read from the highest bit down. A clear bit means a literal byte; a set
 * bit means a two-byte match, or an end token if its first byte is 0.
 */
#include "GKBytes.h"
#include "GKLZCodec.h"
#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace installer_test;

namespace
{
// Puts the tag and the big-endian stored size in front of hand-written groups. The size isn't
// checked against the groups, so a case can pair good groups with a zero, negative or oversized
// value.
std::vector<uint8_t> block(int32_t storedSize, const std::vector<uint8_t>& groups)
{
    std::vector<uint8_t> bytes(8 + groups.size());
    std::memcpy(bytes.data(), "gk77", 4);
    gk::writeInt32BE(bytes.data() + 4, storedSize);
    std::copy(groups.begin(), groups.end(), bytes.begin() + 8);
    return bytes;
}

// Uses a new GKData on each call, because the decoder refuses an output that already has the
// stored size. Bytes are copied out on failure too, so callers must look at the result first.
bool decode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out)
{
    const GKData input = toData(bytes);
    GKData output;
    const bool ok = GKLZCodec().decode(&input, &output);
    out.assign(output.getData(), output.getData() + output.getSize());
    return ok;
}

std::vector<uint8_t> encode(const std::vector<uint8_t>& data, float searchFactor = 0.0f)
{
    const GKData input = toData(data);
    GKData output;
    EXPECT_TRUE(GKLZCodec().encode(&input, &output, nullptr, nullptr, searchFactor));
    return std::vector<uint8_t>(output.getData(), output.getData() + output.getSize());
}

// Checks the tokens the encoder wrote: lengths 3 to 17, sources wholly behind their destination and
// a final group closed by an end token.
void expectEncoderForm(const std::vector<uint8_t>& bytes)
{
    size_t pos = 8;
    bool ended = false;
    while (pos < bytes.size())
    {
        // The encoder must stop at its end token, although the decoder accepts a further group
        // after one.
        ASSERT_FALSE(ended) << "bytes after the end token";
        const uint8_t flags = bytes[pos++];
        for (int token = 0; token < 8 && pos < bytes.size(); ++token)
        {
            if ((flags & (0x80 >> token)) == 0)
            {
                ++pos;
                continue;
            }
            const uint8_t c1 = bytes[pos++];
            if (c1 == 0)
            {
                ended = true;
                break;
            }
            // The low nibble is the length minus 2, the high nibble the top four bits of the
            // distance. 0x12 0x34 gives length 2 + 2 = 4 and distance 1 * 256 + 52 = 308; the
            // largest values are 17 and 4095.
            const int length = (c1 & 15) + 2;
            const int distance = (c1 >> 4) * 256 + bytes[pos++];
            EXPECT_GE(length, 3);
            // A distance below the length would make the match read bytes it has just written. The
            // decoder takes such matches, but the encoder is held to the narrower form.
            EXPECT_GE(distance, length);
            EXPECT_LE(distance, 4095);
        }
    }
    EXPECT_TRUE(ended);
}
} // namespace

TEST(GKLZCodec, DecodesTheFormatsEdgeVectors)
{
    std::vector<uint8_t> literals(312);
    std::vector<uint8_t> groups;
    for (size_t i = 0; i < literals.size(); ++i)
    {
        // A zero flag byte opens each run of eight literals, so the 312 bytes make 39 full groups
        // and the match that follows starts a group of its own.
        if (i % 8 == 0)
            groups.push_back(0);
        literals[i] = uint8_t(i * 7 + 1);
        groups.push_back(literals[i]);
    }
    std::vector<uint8_t> withMatch = groups;
    withMatch.insert(withMatch.end(), {0xC0, 0x12, 0x34, 0x00}); // match of 4 from 308 back, then end
    std::vector<uint8_t> matched = literals;
    matched.insert(matched.end(), literals.begin() + 4, literals.begin() + 8);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool valid;
        std::vector<uint8_t> expected;
    };
    // Flag bits place the special token in each case. 0x60 is 0110 0000: literal 'a', then match
    // 0x02 0x01 of length 4 and distance 1, then the end token, which makes five 'a' from one. In
    // "match before the start", 0x11 0x02 asks for distance 258 when one byte has been written. A
    // block that yields too little is still valid if its groups are whole, and the rest reads as
    // zeros; one that yields too much is refused.
    const std::vector<Case> cases = {
        {"header only, size 0", block(0, {}), false, {}},
        {"header only, size 5", block(5, {}), false, {}},
        {"stored size 0", block(0, {0, 1, 2, 3, 4, 5, 6, 7, 8}), false, {}},
        {"negative stored size", block(-8, {0, 1, 2, 3, 4, 5, 6, 7, 8}), false, {}},
        {"size beyond what the block can hold", block(INT32_MAX, {0, 1, 2, 3, 4, 5, 6, 7, 8}), false, {}},
        {"eight literals", block(8, {0, 1, 2, 3, 4, 5, 6, 7, 8}), true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"end token then a new group", block(2, {0x80, 0x00, 0x20, 'A', 'B', 0x00}), true, {'A', 'B'}},
        {"match 0x12 0x34 is 4 bytes from 308 back", block(316, withMatch), true, matched},
        {"short last group without end token", block(3, {0x01, 'a', 'b', 'c'}), false, {}},
        {"flag byte alone at the end", block(8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0x40}), false, {}},
        {"eight-literal group cut short", block(8, {0, 1, 2, 3}), false, {}},
        {"match cut after c1", block(8, {0x40, 'a', 0x12}), false, {}},
        {"fewer bytes than stored: zero tail",
         block(10, {0, 1, 2, 3, 4, 5, 6, 7, 8}),
         true,
         {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},
        {"match before the start", block(5, {0x40, 'a', 0x11, 0x02, 0x00}), false, {}},
        {"match of distance 0", block(5, {0x40, 'a', 0x02, 0x00, 0x00}), false, {}},
        {"literal past the stored size", block(1, {0x20, 'a', 'b', 0x00}), false, {}},
        {"match past the stored size", block(3, {0x30, 'a', 'b', 0x01, 0x02, 0x00}), false, {}},
        {"overlapping match repeats forward",
         block(5, {0x60, 'a', 0x02, 0x01, 0x00}),
         true,
         {'a', 'a', 'a', 'a', 'a'}},
        {"wrong magic",
         []
         {
             auto b = block(8, {0, 1, 2, 3, 4, 5, 6, 7, 8});
             b[3] = '8';
             return b;
         }(),
         false,
         {}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> out;
        EXPECT_EQ(decode(c.bytes, out), c.valid) << c.what;
        if (c.valid)
        {
            EXPECT_EQ(out, c.expected) << c.what;
        }
    }
}

TEST(GKLZCodec, DecodeNeedsBuffersAndAFreshOutput)
{
    const GKData input = toData(block(8, {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    GKData output;
    EXPECT_FALSE(GKLZCodec().decode(nullptr, &output));
    EXPECT_FALSE(GKLZCodec().decode(&input, nullptr));
    // An output that already has the stored size cannot be resized to it.
    GKData sameSize(8);
    EXPECT_FALSE(GKLZCodec().decode(&input, &sameSize));
}

TEST(GKLZCodec, RoundTripsDataOfEveryShape)
{
    std::mt19937 random(1234);
    std::vector<std::pair<const char*, std::vector<uint8_t>>> inputs;
    // The sizes sit on the format's limits: 3 is the shortest match the encoder may write, 17 the
    // longest, and 4095 the farthest distance. The fixed seed repeats the same data on each run.
    for (const size_t size : {1, 2, 3, 4, 17, 18, 4095, 4096, 4097, 70000})
    {
        std::vector<uint8_t> noise(size);
        for (auto& b : noise)
            b = uint8_t(random());
        inputs.emplace_back("noise", noise);
    }
    std::vector<uint8_t> zeros(20000, 0);
    inputs.emplace_back("zeros", zeros);
    std::vector<uint8_t> text;
    const std::string words[] = {"oscillator ", "filter ", "envelope ", "voice ", "tuning\n"};
    while (text.size() < 50000)
    {
        const std::string& w = words[random() % 5];
        text.insert(text.end(), w.begin(), w.end());
    }
    inputs.emplace_back("text", text);
    std::vector<uint8_t> sparse(30000);
    for (size_t i = 0; i < sparse.size(); ++i)
        sparse[i] = (random() % 16 == 0) ? uint8_t(random()) : uint8_t(i / 300);
    inputs.emplace_back("sparse", sparse);

    for (const auto& [what, data] : inputs)
    {
        for (const float factor : {0.0f, 1.0f, 8.0f})
        {
            const std::vector<uint8_t> bytes = encode(data, factor);
            expectEncoderForm(bytes);
            std::vector<uint8_t> out;
            ASSERT_TRUE(decode(bytes, out)) << what << " " << data.size() << " factor " << factor;
            EXPECT_EQ(out, data) << what << " " << data.size();
        }
    }
    // Repetitive data actually shrinks.
    EXPECT_LT(encode(zeros).size(), zeros.size() / 6);
    // A group of eight 17-byte matches turns 17 bytes into 136, so the format can't shrink data
    // more than eightfold. The limits of 6 for zeros and 2 for text leave room for literals and
    // shorter matches.
    EXPECT_LT(encode(text).size(), text.size() / 2);
}

TEST(GKLZCodec, EncoderReportsProgressAndRefusesMissingBuffers)
{
    std::vector<uint8_t> data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31 % 251);
    const GKData input = toData(data);
    GKData output;
    std::vector<float> fractions;
    auto callback = [](float fraction, void* user)
    {
        static_cast<std::vector<float>*>(user)->push_back(fraction);
    };
    EXPECT_TRUE(GKLZCodec().encode(&input, &output, callback, &fractions, 0.0f));
    // Fatal, because back() below needs at least one entry. The 1000 bytes must give 8 to 10 calls
    // with strictly rising fractions.
    ASSERT_GE(fractions.size(), 8u);
    EXPECT_LE(fractions.size(), 10u);
    for (size_t i = 1; i < fractions.size(); ++i)
        EXPECT_GT(fractions[i], fractions[i - 1]);
    EXPECT_LE(fractions.back(), 1.0f);

    EXPECT_FALSE(GKLZCodec().encode(nullptr, &output, nullptr, nullptr, 0.0f));
    EXPECT_FALSE(GKLZCodec().encode(&input, nullptr, nullptr, nullptr, 0.0f));

    // An empty input still makes a well-formed block, one the decoder refuses for its size of 0.
    const GKData empty;
    EXPECT_TRUE(GKLZCodec().encode(&empty, &output, nullptr, nullptr, 0.0f));
    const std::vector<uint8_t> bytes(output.getData(), output.getData() + output.getSize());
    // Flag 0x80 marks the first token as a match and its zero byte makes it the end token, so the
    // block is 10 bytes long.
    EXPECT_EQ(bytes, block(0, {0x80, 0x00}));
    std::vector<uint8_t> out;
    EXPECT_FALSE(decode(bytes, out));
}
