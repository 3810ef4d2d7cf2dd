#pragma once

// The text of the options file: a PROPERTIES root holding one VALUE element per entry, its value in the
// "val" attribute or, for a value that is itself XML, as the VALUE's child element (the layout of JUCE's
// properties files, which earlier versions wrote).
//
// Reading is bounded and never recurses, so that no file, however damaged, deep or large, can crash or
// hold up the instance that reads it: it reads at most maxBytes, keeps at most maxEntries entries and
// takes no value nested deeper than maxValueDepth. It goes through the whole text once, keeping every
// entry that is complete by itself, so that a damaged file gives up only what the damage touched.

#include <juce_core/juce_core.h>

#include <string_view>
#include <utility>
#include <vector>

class QMOptionsText
{
public:
    // An options file holds a few hundred bytes and a handful of entries.
    static constexpr std::size_t maxBytes = 1024 * 1024;
    static constexpr std::size_t maxEntries = 1000;
    static constexpr int maxValueDepth = 32;

    struct Entries
    {
        // In the file's order; a name given twice keeps its last value in its first place.
        std::vector<std::pair<juce::String, juce::String>> entries;
        // False when something could not be read: bytes beyond the bounds, damaged or unknown markup, an
        // entry cut short, a root other than PROPERTIES, a value nested too deep.
        bool whole = true;
        // Something other than a regular file (a pipe, a device) is there: nothing was read, and nothing
        // may be written over it.
        bool notAFile = false;
    };

    static Entries read(std::string_view bytes);

    // A missing file reads as whole and empty; one that cannot be opened as not whole; anything but a
    // regular file is not opened for reading (a pipe would wait for a writer) and reads as notAFile.
    static Entries readFile(const juce::File& file);

    // The text of a file holding the entries, in the layout above.
    static juce::String write(const juce::StringPairArray& entries);
};
