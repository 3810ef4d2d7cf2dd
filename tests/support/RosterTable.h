#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The host-visible parameter roster as a table kept in tests/data/roster.tsv: index, name, normalised
// default and the text at the default. The unit tests check the processor against it and the end-to-end
// tests check the built module against it, so both see one roster.
struct RosterRow
{
    int index = 0;
    juce::String name;
    float defaultValue = 0.0f;
    juce::String text;
};

inline juce::File rosterFile()
{
    return juce::File(ZEZI_TEST_DATA_DIR).getChildFile("roster.tsv");
}

inline std::vector<RosterRow> readRoster()
{
    std::vector<RosterRow> rows;
    juce::StringArray lines;
    rosterFile().readLines(lines);
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.startsWith("#"))
            continue;
        const auto cells = juce::StringArray::fromTokens(line, "\t", "");
        if (cells.size() < 4)
            continue;
        rows.push_back({cells[0].getIntValue(), cells[1], cells[2].getFloatValue(), cells[3]});
    }
    return rows;
}

inline juce::String rosterLine(int index, const juce::String& name, float defaultValue, const juce::String& text)
{
    return juce::String(index) + "\t" + name + "\t" + juce::String(defaultValue, 6) + "\t" + text;
}
