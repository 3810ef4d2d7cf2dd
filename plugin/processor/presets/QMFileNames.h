#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// The names of files in the folders the menus list. A name on disk is any bytes but '/' and zero, not
// always UTF-8 (a preset copied from an older system can be named in Latin-1). A file's path keeps its
// name's bytes as they are, so that the file opens; lists show the name readable, each byte that starts
// no UTF-8 character as U+FFFD.
class QMFileNames
{
public:
    // The file of that name in the folder, its path holding the name's bytes unchanged.
    static juce::File childOf(const juce::File& folder, std::string_view name);
    // The file a path names (a relative one from the working folder), its bytes unchanged.
    static juce::File fromPath(std::string_view path);

    // True when JUCE's text functions can hold the name in a path: read by JUCE's decoder, no character is
    // the end of the text or '/' ("\xE0" before a full stop reads as the first, a stray "\xAF" as the
    // second), and each is written again in as many bytes as it was read from, so that JUCE sizes its
    // copies right. A folder's name must moreover hold no sequence cut short, which JUCE's steps along a
    // text would overrun: the paths below it are walked through it. A file's name ends in its ASCII
    // extension, which stops such a step before the text's end. Names that fail are in no list.
    static bool isAddressable(std::string_view name, bool isFolder);

    // True when the name ends in the extension (with or without its dot), ASCII letters in any case.
    static bool hasExtension(std::string_view name, std::string_view extension);
    static bool hasExtension(const juce::File& file, std::string_view extension);

    // The file's name as lists show it: without what follows its last full stop, as JUCE cuts a name.
    static juce::String shownName(const juce::File& file);
    static juce::String shownName(std::string_view fileName);
    // The same with its extension (a folder's name).
    static juce::String shownFileName(const juce::File& file);

    // The bytes as text, each byte that starts no UTF-8 character in its shortest form read as U+FFFD.
    static juce::String readable(std::string_view bytes);
};
