/*
 * Reads a keyboard mapping from text and turns keys into scale degrees. A field counter gives each
 * significant line its meaning: seven header values in fixed order, then the pattern entries.
 * Parsing fills a separate mapping that replaces this one only after all checks pass, so a failed
 * parse leaves the object unchanged and puts the reason in error.
 */
#include "tuning/KbmMapping.h"

#include "tuning/TextFile.h"
#include "tuning/TextNumbers.h"

#include <cmath>

namespace tuning
{

namespace
{

std::string at(int line)
{
    return "Line " + std::to_string(line) + ": ";
}

} // namespace

bool KbmMapping::patternDegree(int key, int scaleDegreeCount, long long& degree) const noexcept
{
    const long long offset = static_cast<long long>(key) - middleKey;
    // Size 0 is a linear mapping: neighbouring keys are one degree apart, with degree 0 on the
    // middle key.
    if (patternSize == 0)
    {
        degree = offset;
        return true;
    }
    long long repeat = offset / patternSize;
    long long index = offset % patternSize;
    // Division truncates toward zero, so keys below the middle one need flooring. With size 12,
    // offset -1 gives repeat 0 and index -1, corrected to repeat -1 and index 11.
    if (index < 0)
    {
        index += patternSize;
        --repeat;
    }
    // A pattern may list fewer entries than its size; the absent ones count as unmapped, like the
    // -1 stored for 'x'.
    if (index >= static_cast<long long>(entries.size()) || entries[static_cast<std::size_t>(index)] < 0)
        return false;
    // An octave degree of 0 means the scale's own size. With an octave of 12, entry 11 in repeat
    // -1 gives degree 11 - 12 = -1.
    const long long octave = octaveDegree != 0 ? octaveDegree : scaleDegreeCount;
    degree = entries[static_cast<std::size_t>(index)] + repeat * octave;
    return true;
}

bool KbmMapping::parse(std::string_view source, std::string& error)
{
    KbmMapping m;
    m.entries.clear();
    int field = 0;
    int lineNumber = 0;
    const auto keyField = [&](std::string_view token, const char* what, int& out)
    {
        long long v = 0;
        if (!text::parseInteger(token, v) || v < 0 || v > 127)
        {
            error = at(lineNumber) + "the " + what + " must be a key number from 0 to 127.";
            return false;
        }
        out = static_cast<int>(v);
        return true;
    };

    for (const auto rawLine : TextFile::splitLines(source))
    {
        // Counted before the skip, so messages give the line's place in the whole text, comments
        // included.
        ++lineNumber;
        const auto line = text::trim(rawLine);
        if (line.empty() || line.front() == '!')
            continue;
        // Further text on the line after the first token is ignored.
        const auto token = text::firstToken(line);

        switch (field)
        {
        case 0:
        {
            long long size = 0;
            if (!text::parseInteger(token, size) || size < 0 || size > maxPatternSize)
            {
                error = at(lineNumber) + "the mapping size must be a whole number from 0 to " +
                        std::to_string(maxPatternSize) + ".";
                return false;
            }
            m.patternSize = static_cast<int>(size);
            break;
        }
        case 1:
            if (!keyField(token, "first key", m.firstKey))
                return false;
            break;
        case 2:
            if (!keyField(token, "last key", m.lastKey))
                return false;
            break;
        case 3:
            if (!keyField(token, "middle key", m.middleKey))
                return false;
            break;
        case 4:
            if (!keyField(token, "reference key", m.referenceKey))
                return false;
            break;
        case 5:
            // Writing the test as !(x > 0) also rejects NaN.
            if (!text::parseDecimal(token, m.referenceHz) || !(m.referenceHz > 0.0) ||
                m.referenceHz > maxReferenceHz)
            {
                error = at(lineNumber) + "the reference frequency must be a positive number of Hz.";
                return false;
            }
            break;
        case 6:
            if (!text::parseInteger(token, m.octaveDegree) || m.octaveDegree < 0 ||
                m.octaveDegree > maxDegree)
            {
                error = at(lineNumber) + "the octave degree must be a whole number from 0 to " +
                        std::to_string(maxDegree) + ".";
                return false;
            }
            break;
        default:
        {
            // Lines beyond the declared size are ignored; with size 0 that is everything after the
            // header.
            if (static_cast<int>(m.entries.size()) >= m.patternSize)
                break;
            // An 'x' leaves this at -1, which patternDegree reads as unmapped.
            long long degree = -1;
            if (!text::equalsIgnoringCase(token, "x") &&
                (!text::parseInteger(token, degree) || degree < 0 || degree > maxDegree))
            {
                error = at(lineNumber) + "a mapping entry must be a scale degree or 'x'.";
                return false;
            }
            m.entries.push_back(degree);
            break;
        }
        }
        ++field;
    }

    if (field < 7)
    {
        error = "The mapping ends before its octave degree.";
        return false;
    }
    if (m.firstKey > m.lastKey)
    {
        error = "The first retuned key lies above the last.";
        return false;
    }
    long long referenceDegree = 0;
    // Only the return value matters here. The scale size affects the degree but not whether the
    // key is mapped, so 1 will do.
    if (!m.patternDegree(m.referenceKey, 1, referenceDegree))
    {
        error = "The reference key is unmapped, so the mapping has no frequency to start from.";
        return false;
    }

    *this = std::move(m);
    error.clear();
    return true;
}

bool KbmMapping::load(const std::string& path, std::string& error)
{
    std::string contents;
    return TextFile::readOrExplain(path, "a keyboard mapping", contents, error) && parse(contents, error);
}

} // namespace tuning
