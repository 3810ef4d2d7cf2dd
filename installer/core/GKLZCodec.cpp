/*
 * Packs and unpacks blocks made of an 8-byte header, the tag and a big-endian size, followed by
 * groups of a flag byte and up to eight tokens. A clear flag bit marks a literal byte, a set one a
 * two-byte match or the single zero byte that ends a group early. encode() finds matches through
 * hash chains over earlier positions and hands its tokens to GroupWriter. decode() reads the same
 * layout back and checks every length and distance against both buffers before it copies.
 */
#include "GKLZCodec.h"

#include "GKBytes.h"
#include "GKData.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kHashBits = 15;
// Bounds the candidates tried at one position, so repetitive input with long chains stays fast at
// the cost of a missed longer match.
constexpr int kMaxChain = 96;

// Reads three bytes, so callers must make sure they exist. The shift keeps the top 15 bits, which
// makes the result a valid index into the 32768 chain heads.
uint32_t hash3(const uint8_t* p)
{
    const uint32_t v = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Gives bits per byte from 0 to 8: one repeated value gives 0, two equally frequent values give 1,
// all 256 equally frequent give 8.
double byteEntropy(const uint8_t* bytes, uint64_t size)
{
    if (size == 0)
        return 0.0;
    std::array<uint64_t, 256> counts{};
    for (uint64_t i = 0; i < size; ++i)
        ++counts[bytes[i]];
    double h = 0.0;
    for (const uint64_t c : counts)
    {
        if (c == 0)
            continue;
        const double p = double(c) / double(size);
        h -= p * std::log2(p);
    }
    return h;
}

// Collects tokens into groups of eight behind their flag byte.
class GroupWriter
{
public:
    explicit GroupWriter(std::vector<uint8_t>& out) : out(out) {}

    void literal(uint8_t byte)
    {
        startToken(false);
        out.push_back(byte);
    }

    // Length 5 at distance 300 becomes 0x13 0x2C: 300 is 1 * 256 + 44, and 5 - 2 is 3. Lengths
    // must be 3 to 17; from 3 up the first byte is never zero and so cannot be taken for the end
    // mark.
    void match(int length, int distance)
    {
        startToken(true);
        out.push_back(uint8_t(((distance >> 8) << 4) | (length - 2)));
        out.push_back(uint8_t(distance & 0xFF));
    }

    void end()
    {
        startToken(true);
        out.push_back(0);
    }

private:
    // Must run before the token's bytes are added, since it may first add a flag byte. The count
    // starts at 8 so that the very first token opens a group.
    void startToken(bool flagged)
    {
        if (tokens == 8)
        {
            // Kept as an index because the vector may move its bytes as it grows.
            flagIndex = out.size();
            out.push_back(0);
            tokens = 0;
        }
        if (flagged)
            out[flagIndex] = uint8_t(out[flagIndex] | (0x80 >> tokens));
        ++tokens;
    }

    std::vector<uint8_t>& out;
    size_t flagIndex = 0;
    int tokens = 8;
};
} // namespace

uint64_t GKLZCodec::maxExpandedSize(uint64_t groupBytes)
{
    // Every output byte comes from a literal (one input byte) or from a match (two input bytes for at
    // most 17 output bytes), so no block yields more than 8.5 bytes per input byte.
    if (groupBytes > (UINT64_MAX / uint64_t(kMaxMatch)) - 1)
        return UINT64_MAX;
    // Adding 1 rounds the half up: 2 bytes allow 17, 3 bytes allow 26. Flag bytes are counted as
    // if they produced output, so the bound is generous but never too low.
    return (groupBytes * uint64_t(kMaxMatch) + 1) / 2;
}

bool GKLZCodec::decode(const GKData* input, GKData* output) const
{
    if (input == nullptr || output == nullptr || input->getSize() <= 8)
        return false;
    const uint8_t* in = input->getData();
    if (!gk::hasTag(in, "gk77"))
        return false;
    const uint64_t end = input->getSize();
    const int64_t stored = gk::readInt32BE(in + 4);
    // A stored size no block of this length could produce is refused before it is allocated.
    if (stored <= 0 || uint64_t(stored) > maxExpandedSize(end - 8))
        return false;
    if (!output->resize(uint64_t(stored), false))
        return false;

    uint8_t* out = output->getData();
    const uint64_t outSize = uint64_t(stored);
    uint64_t produced = 0;
    uint64_t pos = 8;
    while (pos < end)
    {
        const uint8_t flags = in[pos++];
        // Eight clear bits mean eight literals, copied in one go once both buffers are known to
        // have room.
        if (flags == 0)
        {
            if (end - pos < 8 || outSize - produced < 8)
                return false;
            std::memcpy(out + produced, in + pos, 8);
            pos += 8;
            produced += 8;
            continue;
        }
        for (int token = 0; token < 8; ++token)
        {
            // A group that stops before its eighth token must say so with an end mark; one that
            // simply runs out of input is refused.
            if (pos >= end)
                return false;
            if ((flags & (0x80 >> token)) == 0)
            {
                if (produced >= outSize)
                    return false;
                out[produced++] = in[pos++];
                continue;
            }
            const uint8_t c1 = in[pos++];
            // Ends this group only; the outer loop goes on if bytes remain.
            if (c1 == 0)
                break;
            if (pos >= end)
                return false;
            const uint8_t c2 = in[pos++];
            const uint64_t length = uint64_t(c1 & 15) + 2;
            const uint64_t distance = uint64_t(c1 >> 4) * 256 + c2;
            // A distance beyond what has been produced would read before the buffer. produced
            // never exceeds outSize, so the subtraction cannot wrap.
            if (distance == 0 || distance > produced || length > outSize - produced)
                return false;
            // Forward byte copy: a distance shorter than the length repeats the last bytes.
            for (uint64_t i = 0; i < length; ++i)
                out[produced + i] = out[produced + i - distance];
            produced += length;
        }
    }
    return true;
}

bool GKLZCodec::encode(const GKData* input, GKData* output, ProgressCallback progress, void* userData,
                       float searchFactor) const
{
    if (input == nullptr || output == nullptr)
        return false;
    const uint64_t size = input->getSize();
    // The header's size field and the positions in the chains are signed 32-bit values.
    if (size > uint64_t(INT32_MAX))
        return false;
    const uint8_t* in = input->getData();

    const double factor = searchFactor > 0.0f ? double(searchFactor) : 0.0;
    // With a factor of 1, input of 8 bits per byte shrinks the window from 4095 to 1506, while
    // input of one repeated byte keeps all of it.
    const auto window = int(double(kMaxDistance) * std::exp(-byteEntropy(in, size) * factor / 8.0));

    std::vector<uint8_t> out;
    // Room for the worst case, all literals: a flag byte for every eight, the header and the end
    // mark.
    out.reserve(size_t(size + size / 8 + 16));
    out.resize(8);
    std::memcpy(out.data(), "gk77", 4);
    gk::writeInt32BE(out.data() + 4, int32_t(size));
    GroupWriter groups(out);

    std::vector<int32_t> head(size_t(1) << kHashBits, -1);
    // A ring of 4096 links, one more than the longest distance, so the links of positions still in
    // reach are not yet overwritten.
    std::vector<int32_t> previous(size_t(kMaxDistance) + 1, -1);
    auto insert = [&](uint64_t at)
    {
        if (at + kMinMatch > size)
            return;
        const uint32_t h = hash3(in + at);
        previous[at % previous.size()] = head[h];
        head[h] = int32_t(at);
    };

    const uint64_t progressStep = size / 10;
    uint64_t sinceProgress = 0;
    uint64_t pos = 0;
    while (pos < size)
    {
        int bestLength = 0;
        int bestDistance = 0;
        if (window >= kMinMatch && pos + kMinMatch <= size)
        {
            const int maxLength = int(std::min<uint64_t>(kMaxMatch, size - pos));
            int32_t candidate = head[hash3(in + pos)];
            for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain)
            {
                const auto distance = int(pos - uint64_t(candidate));
                // Candidates get older along the chain, so the rest would be too far away as well.
                if (distance > window)
                    break;
                // The source must lie wholly before the destination: the length never exceeds the distance.
                const int limit = std::min(maxLength, distance);
                // In a run of one repeated byte the first match therefore comes at position 3,
                // with length 3 and distance 3.
                int length = 0;
                while (length < limit && in[candidate + length] == in[pos + length])
                    ++length;
                // Only a strictly longer match wins, so among equals the nearest stays.
                if (length > bestLength)
                {
                    bestLength = length;
                    bestDistance = distance;
                    if (length == maxLength)
                        break;
                }
                const int32_t older = previous[uint64_t(candidate) % previous.size()];
                // Links must lead backwards; this also ends the walk at a reused slot instead of
                // letting it circle.
                if (older >= candidate)
                    break;
                candidate = older;
            }
        }

        uint64_t advance = 1;
        if (bestLength >= kMinMatch)
        {
            groups.match(bestLength, bestDistance);
            advance = uint64_t(bestLength);
        }
        else
        {
            groups.literal(in[pos]);
        }
        // Positions inside a match are entered too, so later matches can start there. Entering
        // them after the search keeps a position from finding itself.
        for (uint64_t i = 0; i < advance; ++i)
            insert(pos + i);
        pos += advance;

        sinceProgress += advance;
        // Inputs under 10 bytes have a step of 0 and report nothing. Subtracting the step, not
        // clearing the count, carries the surplus over.
        if (progress != nullptr && progressStep > 0 && sinceProgress >= progressStep)
        {
            progress(float(double(pos) / double(size)), userData);
            sinceProgress -= progressStep;
        }
    }
    groups.end();

    // The block was built in its own vector, so the output is first changed here, after the last
    // read of the input.
    output->clear();
    if (!output->resize(out.size(), false))
        return false;
    std::memcpy(output->getData(), out.data(), out.size());
    return pos == size;
}
