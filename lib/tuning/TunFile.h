#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tuning
{

// A tuning in the .tun text format: sections in brackets, "key = value" lines, ';' comments, names compared
// without regard to case. Read here: [Tuning], whose "note 0".."note 127" give each key in cents above
// 8.1757989156437073 Hz (key 0 of equal temperament at A = 440 Hz), and [Exact Tuning], with the same keys
// plus "BaseFreq", the frequency the cents count from. [Exact Tuning] wins when both are present; keys a
// section leaves out keep 100 cents per key. Other sections are skipped.
//
// A file cut short is refused: one whose last section is a table that lists its keys in order from note 0
// and stops before note 127. A table that lists only some keys, out of that order, is a choice.
class TunFile
{
public:
    static constexpr int numNotes = 128;
    static constexpr double defaultBaseHz = 8.1757989156437073336;
    static constexpr double maxAbsCents = 1.0e6;
    static constexpr double maxBaseHz = 1.0e6;

    TunFile();

    bool parse(std::string_view text, std::string& error);
    // Open failures give "Error opening the file."
    bool load(const std::string& path, std::string& error);

    double getBaseHz() const noexcept { return baseHz; }
    // Cents of each key above the base frequency.
    const std::array<double, numNotes>& getCents() const noexcept { return cents; }

private:
    double baseHz = defaultBaseHz;
    std::array<double, numNotes> cents{};
};

} // namespace tuning
