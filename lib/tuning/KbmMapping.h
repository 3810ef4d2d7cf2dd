#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tuning
{

// A keyboard mapping in the .kbm text format: after '!' comment lines, one value per line: the size of
// the repeating pattern (0 for a linear mapping, each key the next degree), the first and last keys that
// are retuned, the middle key (where degree 0 of the pattern sits), the reference key and its frequency,
// the degree that counts as the formal octave of the pattern (0: the scale's period), then one entry per
// key of the pattern: a degree, or 'x' for a key left unmapped. Trailing entries may be left out and are
// unmapped.
class KbmMapping
{
public:
    static constexpr int maxPatternSize = 4096;
    static constexpr long long maxDegree = 1000000;
    static constexpr double maxReferenceHz = 1.0e6;

    // Linear over keys 0..127, degree 0 on key 60, key 60 at 261.6255653005986 Hz (equal temperament's
    // middle C for A = 440 Hz).
    KbmMapping() = default;

    bool parse(std::string_view text, std::string& error);
    // Open failures give "Error opening the file."
    bool load(const std::string& path, std::string& error);

    // The pattern degree of a key counted from the middle key, ignoring the retuned range: false when its
    // entry is unmapped. octaveDegree 0 stands for the scale's own degree count, given here.
    bool patternDegree(int key, int scaleDegreeCount, long long& degree) const noexcept;
    bool isRetuned(int key) const noexcept { return key >= firstKey && key <= lastKey; }

    int patternSize = 0;
    int firstKey = 0;
    int lastKey = 127;
    int middleKey = 60;
    int referenceKey = 60;
    double referenceHz = 261.6255653005986;
    long long octaveDegree = 0;
    std::vector<long long> entries; // -1 for unmapped; may be shorter than patternSize
};

} // namespace tuning
