#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reads the XML of host state chunks and preset files. Reading is bounded and linear in the
// input's size: it refuses input above a size limit or holding more elements or attributes than any
// state of the instrument comes near, document type declarations (and with them entity definitions and
// external files) and nesting deeper than the parser can safely recurse. Text in UTF-16 or with a
// byte-order mark is read as UTF-8 (QMXmlEncoding). Files and host chunks are read alike, as far as they
// are readable, so that a preset loads the same from the preset bar and from a host; only a file read to
// be written back must be valid UTF-8. QMFileWriter writes the files, as well-formed XML 1.0 only
// (wellFormedCopy), whatever damaged names a loaded state carried in.
class QMXmlReader
{
public:
    // The largest state the instrument writes (a full modulation row of its largest modulator with 1,000
    // cables, a full effect row of its largest effect) takes 215 KB in 2,600 elements with 10,100
    // attributes, at most 320 of them on one element; a factory preset at most 19 KB and 700 attributes.
    // Counts, not bytes, set the time a text takes: every new name costs a sorted insert into JUCE's name
    // pool, and the restore looks each parameter up among the root's attributes. Within these limits a
    // text reads and restores in a fraction of a second; beyond them it cannot be a state of ours and is
    // refused before anything is parsed.
    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maxElements = 32'768;
    static constexpr std::size_t maxAttributes = 65'536;
    static constexpr std::size_t maxAttributesPerElement = 16'384;
    static constexpr int maxDepth = 128;
    // The framing JUCE's processors use for XML in a memory block: magic, 32-bit length, UTF-8, zero.
    static constexpr juce::uint32 chunkMagic = 0x21324356;

    // The root element of an XML text, or none when the text is refused or does not parse.
    static std::unique_ptr<juce::XmlElement> parseText(const char* bytes, std::size_t numBytes);

    // The root element of a text that may hold bytes that are not UTF-8, read as far as it is readable:
    // such bytes are mended (QMXmlMending), and the element is taken as its well-formed copy. None when
    // the text is refused for another reason.
    static std::unique_ptr<juce::XmlElement> parseDamagedText(const char* bytes, std::size_t numBytes);

    // The root element inside a host chunk, read as parseDamagedText reads it, or none.
    static std::unique_ptr<juce::XmlElement> fromChunk(const void* data, std::size_t size);

    // The root element of a file, read as parseDamagedText reads it, or none when it is missing, too large,
    // unreadable or refused.
    static std::unique_ptr<juce::XmlElement> fromFile(const juce::File& file);

    // The root element of a file read to be changed and written back: none also when the file holds bytes
    // that are not UTF-8, so that writing back never drops what only mending could read.
    static std::unique_ptr<juce::XmlElement> fromFileToRewrite(const juce::File& file);

    // A copy that strict XML 1.0 readers take as well: attributes and child elements whose names are not
    // XML names are dropped, and texts lose the characters XML 1.0 forbids. The root keeps its tag.
    static std::unique_ptr<juce::XmlElement> wellFormedCopy(const juce::XmlElement& element);

    // A number as a state writes it: an infinity becomes the largest finite float of its sign and NaN
    // becomes 0, so that every reader takes the text for a number and reads it back as one.
    static double finiteNumber(double value);

    // An XML 1.0 name without a colon, so that namespace-aware readers take it too.
    static bool isXmlName(const juce::String& name);

    // The text without the characters XML 1.0 forbids: controls but tab, line feed and carriage return,
    // surrogates, U+FFFE and U+FFFF.
    static juce::String withXmlCharactersOnly(const juce::String& text);

    // The deepest element nesting of a text, or -1 when the text holds a document type declaration, an
    // unterminated tag or markup section, an element left open, nesting beyond maxDepth, or more elements
    // or attributes than the limits above. Counts conservatively: never less than the parser
    // would recurse or make.
    static int scanDepth(const char* text, std::size_t numBytes);
};
