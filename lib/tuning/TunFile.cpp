/*
 * Reads a tuning of 128 keys, in cents above a base frequency, from the [Tuning] and [Exact
 * Tuning] sections of a text file. parse collects the two sections in separate Table objects,
 * checks that neither stops short, then copies one of them into the members, preferring the exact
 * one. The members change only after all checks have passed, so a failed parse or load keeps the
 * previous tuning. Range errors are told apart from malformed values by asking text::isDecimal
 * after text::parseDecimal has failed.
 */
#include "tuning/TunFile.h"

#include "tuning/TextFile.h"
#include "tuning/TextNumbers.h"

#include <cmath>

namespace tuning
{

namespace
{

// Lines under "other", which also covers those before the first header, are skipped without any
// check of their form.
enum class Section
{
    other,
    tuning,
    exact,
};

// What one section has given so far, along with the bookkeeping that tells a file cut off halfway
// from one that lists only some keys.
struct Table
{
    const char* name;
    bool present = false;
    std::array<double, TunFile::numNotes> cents{};
    double baseHz = TunFile::defaultBaseHz;
    // Keys given so far run 0, 1, 2, ... up to nextKey - 1; false once one comes out of that order.
    bool inOrder = true;
    int nextKey = 0;
    // Another section followed this one.
    bool closed = false;

    explicit Table(const char* sectionName) : name(sectionName)
    {
        // Keys the section does not list keep these equal steps of 100 cents.
        for (int n = 0; n < TunFile::numNotes; ++n)
            cents[static_cast<std::size_t>(n)] = 100.0 * n;
    }

    void noteKey(int key) noexcept
    {
        // Keys 0, 1, 2 bring nextKey to 3. A following 5, or a repeated 2, clears inOrder for
        // good, and the table then counts as a deliberate selection that endsEarly does not
        // report.
        if (inOrder && key == nextKey)
            ++nextKey;
        else
            inOrder = false;
    }

    // The file stopped inside this table: it was its last section and listed its keys in order, short of
    // the last one.
    bool endsEarly() const noexcept { return present && !closed && inOrder && nextKey < TunFile::numNotes; }

    std::string describeEarlyEnd() const
    {
        const std::string section = std::string("[") + name + "]";
        // With no key read, nextKey - 1 would name note -1, so this case has its own wording.
        if (nextKey == 0)
            return "The file ends before the notes of its " + section +
                   " section: it may have been cut short.";
        return "The file ends after note " + std::to_string(nextKey - 1) + " of its " + section +
               " section, before note 127: it may have been cut short.";
    }
};

std::string at(int line)
{
    return "Line " + std::to_string(line) + ": ";
}

// A value as the file writes it, cut short when long.
std::string shown(std::string_view value)
{
    constexpr std::size_t longest = 40;
    return value.size() <= longest ? std::string(value) : std::string(value.substr(0, longest)) + "...";
}

std::string whole(double v)
{
    // The cast drops any fraction; it is used for the limits quoted in messages.
    return std::to_string(static_cast<long long>(v));
}

// "note" then optional blanks and a key number; false when the key is something else.
bool noteKey(std::string_view key, std::string_view& number)
{
    if (key.size() < 4 || !text::equalsIgnoringCase(key.substr(0, 4), "note"))
        return false;
    number = text::trim(key.substr(4));
    // A sign is let through so that "note -1" reaches the caller's range error. Something like
    // "notes" is no key number and is passed over as an unrelated key.
    return !number.empty() && (number.front() == '-' || number.front() == '+' ||
                               (number.front() >= '0' && number.front() <= '9'));
}

} // namespace

TunFile::TunFile()
{
    for (int n = 0; n < numNotes; ++n)
        cents[static_cast<std::size_t>(n)] = 100.0 * n;
}

bool TunFile::parse(std::string_view source, std::string& error)
{
    Table plain{"Tuning"};
    Table exact{"Exact Tuning"};
    Section section = Section::other;
    int lineNumber = 0;

    for (const auto rawLine : TextFile::splitLines(source))
    {
        ++lineNumber;
        auto line = text::trim(rawLine);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[')
        {
            const auto close = line.find(']');
            if (close == std::string_view::npos)
            {
                error = at(lineNumber) + "a section name lacks its closing bracket.";
                return false;
            }
            const auto name = text::trim(line.substr(1, close - 1));
            // The section being left is marked closed before the new name is looked at, so any
            // later header, even an unknown one, shows that the file went on past it.
            if (section != Section::other)
                (section == Section::tuning ? plain : exact).closed = true;
            if (text::equalsIgnoringCase(name, "Tuning"))
                section = Section::tuning;
            else if (text::equalsIgnoringCase(name, "Exact Tuning"))
                section = Section::exact;
            else
                section = Section::other;
            if (section != Section::other)
            {
                auto& opened = section == Section::tuning ? plain : exact;
                opened.present = true;
                // A section that is opened again carries on with the same table: earlier values
                // stay and the key order continues from where it was.
                opened.closed = false;
            }
            continue;
        }
        if (section == Section::other)
            continue;

        Table& table = section == Section::tuning ? plain : exact;
        const auto comment = line.find(';');
        // Lines that start with ';' are already gone, so this cuts only a comment that trails
        // other text.
        if (comment != std::string_view::npos)
            line = text::trim(line.substr(0, comment));
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
        {
            error = at(lineNumber) + "expected \"key = value\".";
            return false;
        }
        const auto key = text::trim(line.substr(0, equals));
        const auto valueText = text::trim(line.substr(equals + 1));

        std::string_view number;
        if (noteKey(key, number))
        {
            long long note = -1;
            // The range is checked while the number is still a long long, before it is narrowed
            // and used as an index.
            if (!text::parseInteger(number, note) || note < 0 || note >= numNotes)
            {
                error = at(lineNumber) + "the key number must lie between 0 and 127.";
                return false;
            }
            double c = 0.0;
            const bool read = text::parseDecimal(valueText, c);
            // Text of the wrong form is refused here. A value such as "1e999" has the right form
            // but fits no double, so it falls through to the range message below.
            if (!read && !text::isDecimal(valueText))
            {
                error = at(lineNumber) + "the value of note " + std::to_string(note) +
                        " is not a number of cents.";
                return false;
            }
            if (!read || std::abs(c) > maxAbsCents)
            {
                error = at(lineNumber) + "the value of note " + std::to_string(note) + ", " +
                        shown(valueText) + " cents, is out of range: it must lie between " +
                        whole(-maxAbsCents) + " and " + whole(maxAbsCents) + " cents.";
                return false;
            }
            // A key given twice keeps its last value.
            table.cents[static_cast<std::size_t>(note)] = c;
            table.noteKey(static_cast<int>(note));
        }
        else if (section == Section::exact && text::equalsIgnoringCase(key, "BaseFreq"))
        {
            double hz = 0.0;
            const bool read = text::parseDecimal(valueText, hz);
            const bool number = read || text::isDecimal(valueText);
            // When the value fits no double, hz is still 0 and says nothing about the sign, so the
            // text is consulted: "-1e999" is reported as not positive, "1e999" as out of range.
            // isDecimal has then ensured that the text is not empty.
            const bool positive = read ? hz > 0.0 : number && valueText.front() != '-';
            if (!number || !positive)
            {
                error = at(lineNumber) + "the base frequency must be a positive number of Hz.";
                return false;
            }
            if (!read || hz > maxBaseHz)
            {
                error = at(lineNumber) + "the base frequency, " + shown(valueText) +
                        " Hz, is out of range: it must lie above 0 and at most " + whole(maxBaseHz) + " Hz.";
                return false;
            }
            table.baseHz = hz;
        }
        // Other keys of these sections carry nothing that the notes need.
    }

    if (!plain.present && !exact.present)
    {
        error = "The file has no [Tuning] or [Exact Tuning] section.";
        return false;
    }
    // Both tables are checked, whichever is chosen below. A file whose last section lists notes 0
    // to 63 and stops is refused with "ends after note 63"; one with a further header after them
    // is accepted, and notes 64 to 127 keep their equal steps.
    for (const Table* table : {&plain, &exact})
    {
        if (table->endsEarly())
        {
            error = table->describeEarlyEnd();
            return false;
        }
    }
    // The exact section wins wherever it stands in the file. BaseFreq is read only there, so a
    // file with just [Tuning] gets the default base frequency.
    const Table& chosen = exact.present ? exact : plain;
    baseHz = chosen.baseHz;
    cents = chosen.cents;
    error.clear();
    return true;
}

bool TunFile::load(const std::string& path, std::string& error)
{
    std::string contents;
    // parse runs only if the read succeeded, so the message in error comes from whichever step
    // failed.
    return TextFile::readOrExplain(path, "a tuning", contents, error) && parse(contents, error);
}

} // namespace tuning
