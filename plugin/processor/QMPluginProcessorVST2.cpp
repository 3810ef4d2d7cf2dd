// Answers to the VST 2 host's can-do query and vendor-specific requests.
#include "processor/QMPluginProcessor.h"

#include <cstring>

// Answers a host's query for one named capability, remembering a match in nksCallbacks, and
// forwards its vendor requests to a decoder that picks the reply by family and sub-code and writes
// it through the host's pointer.
juce::pointer_sized_int QMPluginProcessor::handleVstPluginCanDo(juce::int32, juce::pointer_sized_int, void* ptr,
                                                                float)
{
    if (ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "NKSCallbacks") == 0)
    {
        nksCallbacks = true;
        return 1;
    }
    return 0;
}

juce::pointer_sized_int QMPluginProcessor::handleVstManufacturerSpecific(juce::int32 index,
                                                                         juce::pointer_sized_int value, void* ptr,
                                                                         float opt)
{
    return handleHostSpecificOpcode(index, value, ptr, opt);
}

juce::pointer_sized_int QMPluginProcessor::handleHostSpecificOpcode(juce::int32 index,
                                                                    juce::pointer_sized_int value, void* ptr, float)
{
    // The family is the upper 16 bits and the sub-code the lower 16, so 0x4E49000C splits into
    // 0x4E49 and 12. The cast to unsigned comes first so that a negative index shifts in zeros,
    // not sign bits.
    const auto family = static_cast<std::uint32_t>(index) >> 16;
    const auto subCode = static_cast<std::uint32_t>(index) & 0xFFFFu;
    const bool known = subCode == 12 || subCode == 13 || subCode == 32;
    if (!known)
        return 0;

    switch (family)
    {
    case 0x4E49:
    {
        if (ptr == nullptr)
            return 0;
        if (subCode == 32)
        {
            // Sub-code 32 is answered with 8 bytes, the others with 4, so ptr must have room for
            // the width asked for.
            const std::int64_t one = 1;
            std::memcpy(ptr, &one, sizeof one);
        }
        else
        {
            const std::int32_t answer = subCode == 12 ? 3 : 0;
            std::memcpy(ptr, &answer, sizeof answer);
        }
        return 1;
    }
    case 0x4E69:
    {
        // Nine bytes go out: the value's width in the first eight, then the flag at offset 8. Null
        // skips the write but still returns 1.
        if (ptr != nullptr)
        {
            const std::int64_t size = subCode == 32 ? 8 : 4;
            const std::uint8_t flag = subCode == 12 ? 0 : 1;
            std::memcpy(ptr, &size, sizeof size);
            std::memcpy(static_cast<char*>(ptr) + 8, &flag, sizeof flag);
        }
        return 1;
    }
    case 0x6E69:
        if (ptr == nullptr || subCode == 12)
            return 0;
        // The width given in value must match the one reported above: 4 for sub-code 13, 8 for 32.
        return value == (subCode == 13 ? 4 : 8) ? 1 : 0;
    default:
        return 0;
    }
}
