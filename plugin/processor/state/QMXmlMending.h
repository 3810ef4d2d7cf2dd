#pragma once

#include <string>
#include <string_view>

// Mends the bytes of an XML text that are not UTF-8, so that the readable rest of a damaged state can
// be read. Such a byte in text, an attribute value, a comment or an end tag becomes U+FFFD; before the
// root element it goes. An attribute whose name holds one goes with its value, and stray bytes between
// attributes go: a mended name could stand for another attribute. In an element's name each such byte
// becomes ':', which no name the reader keeps holds, so that the element is dropped whole. All else is
// copied as it is.
class QMXmlMending
{
public:
    static std::string mendedText(std::string_view bytes);

    // True when the bytes are UTF-8 in its shortest form, without surrogates and at most U+10FFFF. JUCE's
    // own check lets overlong forms through, which its string pool then takes for other names.
    static bool isUtf8(std::string_view bytes);

    // The length of the UTF-8 sequence at `at` in its shortest form, without surrogates and at most
    // U+10FFFF, or 0 when the byte there starts none.
    static std::size_t sequenceLength(std::string_view bytes, std::size_t at);
};
