#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tuning
{

// A scale in the .scl text format: comment lines start with '!'; the first other line is a description
// (it may be blank), the next the number of notes, then one pitch per line, which is in cents when it holds
// a '.', else a ratio "p/q" or a whole number. The unison 1/1 is implied; the last pitch is the period
// (usually the octave). Whatever follows a pitch on its line is ignored.
class SclScale
{
public:
    // Bounds for a readable scale; pitches beyond maxAbsCents are refused as nonsense.
    static constexpr int maxDegrees = 65536;
    static constexpr double maxAbsCents = 1.0e6;

    // A scale is only ever made by a successful parse or load; the default is twelve equal steps.
    SclScale();

    bool parse(std::string_view text, std::string& error);
    // Open failures give "Error opening the file."
    bool load(const std::string& path, std::string& error);

    int degreeCount() const noexcept { return static_cast<int>(cents.size()); }
    // Degree 0 is the unison; degree degreeCount() is the period.
    double degreeCents(int degree) const noexcept;
    double periodCents() const noexcept { return cents.back(); }
    // The pitch of any degree, whole periods added for degrees beyond the period or below zero.
    double pitchCents(long long degree) const noexcept;
    const std::string& getDescription() const noexcept { return description; }

    static bool parsePitch(std::string_view token, double& cents) noexcept;

private:
    std::string description;
    std::vector<double> cents; // degrees 1..n; never empty
};

} // namespace tuning
