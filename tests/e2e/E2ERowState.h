#pragma once

// A saved plug-in state with its DUZOR row replaced, for restoring a chosen chain of effects.
#include <juce_core/juce_core.h>

#include <memory>

namespace zezi::e2e
{
/** The state with its first row holding exactly the given effect elements ("<effect_0 .../>..."). */
inline std::unique_ptr<juce::XmlElement> withRow(std::unique_ptr<juce::XmlElement> state,
                                                 const juce::String& frames)
{
    if (auto* old = state->getChildByName("effectRow_0"))
        state->removeChildElement(old, true);
    state->addChildElement(
        juce::parseXML("<effectRow_0><effects>" + frames + "</effects></effectRow_0>").release());
    return state;
}
} // namespace zezi::e2e
