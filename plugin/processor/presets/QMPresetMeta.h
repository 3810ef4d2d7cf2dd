#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The preset browser's descriptions of a whole-patch preset (artist, bank, type tag, character,
// description) live as attributes of one child of the file's root. The state writer never writes it; it
// is the user's text, so saving over a preset carries it on.
namespace QMPresetMeta
{
inline constexpr const char* tag = "meta";

// The root's first child tagged "meta", in any case; null when there is none.
juce::XmlElement* find(juce::XmlElement& root);

// A copy of the "meta" element of a preset file; null when the file does not parse or holds none.
std::unique_ptr<juce::XmlElement> readFrom(const juce::File& file);
} // namespace QMPresetMeta
