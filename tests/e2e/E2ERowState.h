#pragma once

// States for the end-to-end tests of the DUZOR row.
#include <juce_core/juce_core.h>

#include <memory>

namespace zezi::e2e
{
/** The saved state with its row replaced by the given frames. */
inline std::unique_ptr<juce::XmlElement> withEffectRow(std::unique_ptr<juce::XmlElement> state,
                                                       const juce::String& frames)
{
    if (auto* old = state->getChildByName("effectRow_0"))
        state->removeChildElement(old, true);
    state->addChildElement(
        juce::parseXML("<effectRow_0><effects>" + frames + "</effects></effectRow_0>").release());
    return state;
}
} // namespace zezi::e2e
