/*
 * Overwrites a short table of parameters, found by XML key, with fixed values when the state's
 * version matches.
 */
#include "processor/state/ZeziStateUpgrade.h"

#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameter.h"

void ZeziStateUpgrade::apply(QMPluginProcessor& processor, const juce::String& version)
{
    // The text must match exactly: "1.0" or an empty version also returns here.
    if (version != "1.0.0" && version != "1.0.1")
        return;
    const std::pair<const char*, float> changes[] = {
        {"SoftClip", 1.0f}, {"RandUniPhz", 0.0f}, {"LegatoMod", 0.0f}};
    for (const auto& [key, value] : changes)
    {
        auto* p = processor.findParameterByXmlKey(key);
        // An unknown key or locked parameter is passed over, and the remaining changes still
        // apply.
        if (p == nullptr || p->locked)
            continue;
        if (p->isAutomatable())
            p->setValueAndNotify(value);
        else
            p->setValue(value);
    }
}
