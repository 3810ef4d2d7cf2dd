#include "effects/EffectRow.h"

#include "processor/QMPluginProcessor.h"

#include <algorithm>

EffectRow::EffectRow(QMPluginProcessor& p, ModulationManager* m, int index)
    : rowIndex(index), processor(p), modulationManager(m)
{
}

gam::Domain& EffectRow::hostDomain() const
{
    return *processor.hostDomain;
}

void EffectRow::insertEffect(std::shared_ptr<Effect> effect, int index)
{
    auto next = chain.latest();
    if (index < 0 || index > static_cast<int>(next.size()))
        next.push_back(std::move(effect));
    else
        next.insert(next.begin() + index, std::move(effect));
    chain.publish(std::move(next));
}

void EffectRow::removeEffect(const Effect* effect)
{
    for (auto& e : chain.latest())
        if (e.get() == effect)
            e->removed = true;
}

void EffectRow::clearRow()
{
    chain.publish({});
}

void EffectRow::collectRetired()
{
    const auto& current = chain.latest();
    const bool anyFinished = std::any_of(current.begin(), current.end(),
                                         [](const auto& e) { return e->removed && e->fadeFinished; });
    if (anyFinished)
    {
        Chain next;
        for (const auto& e : current)
            if (!(e->removed && e->fadeFinished))
                next.push_back(e);
        chain.publish(std::move(next));
    }
    chain.collect();
}

void EffectRow::processFrame(const Chain& processing, float& left, float& right)
{
    for (const auto& e : processing)
    {
        if (e->fadeFinished.load(std::memory_order_relaxed))
            continue;
        e->processStereo(left, right);
    }
}

int EffectRow::latencyOf(const Chain& processing)
{
    int sum = 0;
    for (const auto& e : processing)
        if (e->enabled.load(std::memory_order_relaxed) && !e->fadeFinished.load(std::memory_order_relaxed))
            sum += e->getLatencySamples();
    return sum;
}

void EffectRow::writeToXml(juce::XmlElement& state) const
{
    state.createNewChildElement("effectRow_" + juce::String(rowIndex));
}

void EffectRow::restoreFromXml(const juce::XmlElement&, int)
{
    clearRow();
}
