#pragma once

#include "effects/EffectRow.h"
#include "modulation/ModulationManager.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/state/ZeziStateUpgrade.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The synthesizer with its state upgrade, recording the thread its second stage runs on.
class StateTestProcessor : public ZeziAudioProcessor
{
public:
    void upgradeState(const juce::String& version, const juce::String& tag) override
    {
        ZeziAudioProcessor::upgradeState(version, tag);
        ZeziStateUpgrade::apply(*this, version);
    }

    // Counts the messages that finish a restore; others (the state pulse's release) pass through.
    void handleMessage(const juce::Message& message) override
    {
        const int pendingBefore = getPendingRestores();
        ZeziAudioProcessor::handleMessage(message);
        if (getPendingRestores() >= pendingBefore)
            return;
        secondStageThread = std::this_thread::get_id();
        ++secondStages;
        frozenAfterStage.push_back(rowsFrozen());
    }

    bool rowsFrozen() const { return modulationManager->freeze.load() || effectRow->freeze.load(); }
    bool rowsRunning() const { return !modulationManager->freeze.load() && !effectRow->freeze.load(); }

    std::thread::id secondStageThread;
    std::atomic<int> secondStages{0};
    std::vector<bool> frozenAfterStage; // message thread
};

namespace statetest
{
inline juce::MemoryBlock chunkOf(juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> xmlOf(juce::AudioProcessor& p)
{
    const auto block = chunkOf(p);
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
}

inline juce::MemoryBlock chunkFor(const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    return block;
}

// The XML text inside a host chunk.
inline std::string chunkText(const juce::MemoryBlock& chunk)
{
    return chunk.getSize() > 9
               ? std::string(static_cast<const char*>(chunk.getData()) + 8, chunk.getSize() - 9)
               : std::string();
}

// Loads a chunk into a processor that renders offline, so that both restore stages end before this
// returns, and gives back the chunk the processor then saves.
inline juce::MemoryBlock loadAndSave(QMPluginProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    // A block lets the audio side take what the restore queued for it; then the processor's timer frees
    // what the restore replaced.
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
    {
        p.processBlock(buffer, midi);
        p.timerCallback();
    }
    // What the rebuilt rows posted is handled here, not left to the tests that follow.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    return chunkOf(p);
}

inline void restore(juce::AudioProcessor& p, const juce::XmlElement& xml)
{
    const auto block = chunkFor(xml);
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// Runs the message loop until the condition holds; false when it still fails after a generous bound.
template <typename Condition> bool dispatchUntil(Condition condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    return condition();
}

// Runs the message loop until the processor's posted restores have all been handled.
inline bool finishRestores(QMPluginProcessor& p)
{
    return dispatchUntil([&p] { return p.getPendingRestores() == 0; });
}

// Gives every parameter a value of its own: a random item for combo boxes, any normalised value else.
inline void scramble(QMPluginProcessor& p, std::uint32_t seed)
{
    std::mt19937 draws(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto* q : p.parameters)
    {
        if (auto* combo = dynamic_cast<QMParameterComboBox*>(q))
        {
            const int item = static_cast<int>(draws() % static_cast<std::uint32_t>(combo->getNumItems()));
            combo->setValue(combo->getValueForItemText(combo->getItemText(item)));
        }
        else
            q->setValue(unit(draws));
    }
}

// Every parameter's stored value as bits, so a comparison is exact.
inline std::vector<std::uint32_t> valueBits(const QMPluginProcessor& p)
{
    std::vector<std::uint32_t> bits;
    for (const auto* q : p.parameters)
    {
        const float v = q->getValue();
        std::uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        bits.push_back(b);
    }
    return bits;
}
} // namespace statetest
