/*
 * Looks for the description element among the root's direct children only, and hands out a copy of
 * it.
 */
#include "processor/presets/QMPresetMeta.h"

#include "processor/state/QMXmlReader.h"

juce::XmlElement* QMPresetMeta::find(juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(tag))
            return child;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> QMPresetMeta::readFrom(const juce::File& file)
{
    if (!file.existsAsFile())
        return nullptr;
    const auto root = QMXmlReader::fromFile(file);
    if (root == nullptr)
        return nullptr;
    // The element belongs to the parsed root, which is destroyed on return.
    const auto* meta = find(*root);
    return meta != nullptr ? std::make_unique<juce::XmlElement>(*meta) : nullptr;
}
