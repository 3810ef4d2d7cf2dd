#pragma once

#include "effects/Effect.h"
#include "processor/handoff/QMSnapshot.h"

#include "gam/DomainScope.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class QMPluginProcessor;
class ModulationManager;
class PinComponent;

// The DUZOR row: a chain of effects. The message thread edits the chain and publishes it to the audio
// thread as an immutable snapshot; an effect that leaves the row fades out on the audio thread and is
// freed on the message thread once no snapshot that the audio thread may read still holds it.
class EffectRow
{
public:
    using Chain = std::vector<std::shared_ptr<Effect>>;

    EffectRow(QMPluginProcessor& processor, ModulationManager* modulationManager, int rowIndex = 0);

    // Message thread. Effects are built here, so that their cores follow the processor's host domain as
    // the output stage's do, never the process-wide master that every instance shares.
    template <class E, class... Args> std::shared_ptr<E> makeEffect(Args&&... args)
    {
        const gam::DomainScope scope(hostDomain());
        return std::make_shared<E>(std::forward<Args>(args)...);
    }
    gam::Domain& hostDomain() const;

    // Message thread.
    void insertEffect(std::shared_ptr<Effect> effect, int index = -1);
    void removeEffect(const Effect* effect);
    void clearRow();
    // Drops effects whose removal fade has ended and frees chains the audio thread no longer reads.
    void collectRetired();
    const Chain& getChain() const { return chain.latest(); }

    // Audio thread, once per block: the chain to process for this block.
    const Chain& updateProcessingList() { return chain.acquire(); }

    // Audio thread: runs the chain on one frame; reports finished removal fades.
    static void processFrame(const Chain& processing, float& left, float& right);
    static int latencyOf(const Chain& processing);

    void writeToXml(juce::XmlElement& state) const;
    void restoreFromXml(const juce::XmlElement& state, int index);
    // The (row, effect) indices of the effect whose control owns the pin; (-1, -1) when none.
    std::pair<int, int> findParameterLocation(const PinComponent*) const { return {-1, -1}; }

    std::atomic<bool> freeze{false};
    std::atomic<float> sideChainSample{0.0f};
    const int rowIndex;

private:
    QMPluginProcessor& processor;
    ModulationManager* modulationManager;
    QMSnapshot<Chain> chain;
};
