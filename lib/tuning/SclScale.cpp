/*
 * Reads a scale from text into a list of cents and answers pitch queries for any degree. load
 * fetches the text and passes it to parse, which steps through description, count and pitches and
 * hands pitch tokens to parsePitch. The results gather in locals and replace the members only at
 * the end, so a failed parse leaves the previous scale in use. The pitch queries rely on the list
 * never being empty: the constructor fills it and parse accepts no count below 1.
 */
#include "tuning/SclScale.h"

#include "tuning/TextFile.h"
#include "tuning/TextNumbers.h"

#include <cmath>

namespace tuning
{

SclScale::SclScale() : description("12 equal steps per octave")
{
    // The unison is not stored, so index 0 holds degree 1 and the last entry, 1200 cents, doubles
    // as the period.
    for (int i = 1; i <= 12; ++i)
        cents.push_back(100.0 * i);
}

double SclScale::degreeCents(int degree) const noexcept
{
    if (degree <= 0)
        return 0.0;
    if (degree > degreeCount())
        return periodCents();
    return cents[static_cast<std::size_t>(degree - 1)];
}

double SclScale::pitchCents(long long degree) const noexcept
{
    const long long n = degreeCount();
    long long periods = degree / n;
    // Division truncates towards zero, so a negative degree leaves a negative rest that must be
    // moved up one period. With 12 degrees, -1 gives periods 0 and rest -1, corrected to -1 and
    // 11: -1200 + 1100 = -100 cents in the default scale.
    long long rest = degree % n;
    if (rest < 0)
    {
        rest += n;
        --periods;
    }
    return static_cast<double>(periods) * periodCents() + degreeCents(static_cast<int>(rest));
}

bool SclScale::parsePitch(std::string_view token, double& result) noexcept
{
    // The dot alone decides the unit: "2.0" is two cents, while "2" is the ratio 2/1, or 1200
    // cents.
    if (token.find('.') != std::string_view::npos)
    {
        double c = 0.0;
        if (!text::parseDecimal(token, c) || std::abs(c) > maxAbsCents)
            return false;
        result = c;
        return true;
    }

    const auto slash = token.find('/');
    double numerator = 0.0;
    double denominator = 1.0;
    // Without a slash, find gives npos and substr takes the whole token, leaving the denominator
    // at 1.
    if (!text::parseDigits(token.substr(0, slash), numerator))
        return false;
    if (slash != std::string_view::npos && !text::parseDigits(token.substr(slash + 1), denominator))
        return false;
    // parseDigits accepts "0", whose logarithm would be minus infinity, so zero terms are refused
    // here.
    if (!(numerator > 0.0) || !(denominator > 0.0))
        return false;
    // Logs taken apart, so no quotient of huge terms can overflow.
    const double c = 1200.0 * (std::log2(numerator) - std::log2(denominator));
    if (!std::isfinite(c) || std::abs(c) > maxAbsCents)
        return false;
    result = c;
    return true;
}

bool SclScale::parse(std::string_view source, std::string& error)
{
    enum class Expect
    {
        description,
        count,
        pitches,
    };
    Expect expect = Expect::description;
    std::string newDescription;
    std::vector<double> newCents;
    long long count = 0;
    int lineNumber = 0;

    for (const auto rawLine : TextFile::splitLines(source))
    {
        ++lineNumber;
        const auto line = text::trim(rawLine);
        // Comments are skipped in any state, but the blank-line test waits until after the
        // description, which may itself be blank. Swapping the two would take the count line as
        // the description.
        if (!line.empty() && line.front() == '!')
            continue;

        if (expect == Expect::description)
        {
            newDescription.assign(line);
            expect = Expect::count;
            continue;
        }
        if (line.empty())
            continue;

        const auto token = text::firstToken(line);
        if (expect == Expect::count)
        {
            if (!text::parseInteger(token, count))
            {
                error = "Line " + std::to_string(lineNumber) + ": the number of notes is not a whole number.";
                return false;
            }
            if (count < 1 || count > maxDegrees)
            {
                error = "Line " + std::to_string(lineNumber) +
                        ": the number of notes must lie between 1 and " + std::to_string(maxDegrees) + ".";
                return false;
            }
            expect = Expect::pitches;
            continue;
        }

        double c = 0.0;
        if (!parsePitch(token, c))
        {
            const auto shown = std::string(token.substr(0, 40));
            // Cents in the right form that no pitch may reach.
            if (token.find('.') != std::string_view::npos && text::isDecimal(token))
                error = "Line " + std::to_string(lineNumber) + ": the pitch " + shown +
                        " cents is out of range: it must lie between -" +
                        std::to_string(static_cast<long long>(maxAbsCents)) + " and " +
                        std::to_string(static_cast<long long>(maxAbsCents)) + " cents.";
            else
                error = "Line " + std::to_string(lineNumber) + ": \"" + shown +
                        "\" is not a pitch (cents with a '.', or a positive ratio).";
            return false;
        }
        newCents.push_back(c);
        // Reading stops at the announced count, so lines after the last pitch are not examined,
        // whatever they hold.
        if (static_cast<long long>(newCents.size()) == count)
            break;
    }

    // The pitches state is entered only with a count of at least 1, so passing this test and the
    // next one guarantees a non-empty list.
    if (expect != Expect::pitches)
    {
        error = "The file holds no number of notes.";
        return false;
    }
    if (static_cast<long long>(newCents.size()) < count)
    {
        error = "The file ends after " + std::to_string(newCents.size()) + " of its " +
                std::to_string(count) + " notes.";
        return false;
    }

    // Nothing can be refused from here on, so the old scale is replaced as a whole.
    description = std::move(newDescription);
    cents = std::move(newCents);
    error.clear();
    return true;
}

bool SclScale::load(const std::string& path, std::string& error)
{
    std::string contents;
    return TextFile::readOrExplain(path, "a scale", contents, error) && parse(contents, error);
}

} // namespace tuning
