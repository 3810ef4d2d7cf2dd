// A host session of many rounds in one process, as a DAW or a validator runs: each round builds an
// instance of the real module, prepares it at 44.1, 96 or 192 kHz, sets every parameter at random, plays,
// restores a changed state, opens and closes the editor, and destroys the instance. The process must not
// grow: its resident memory comes down to the same floor at the end as after warm-up.
// ZEZI_HOST_MEMORY_ROUNDS runs more rounds by hand.
#include "HostEditorFixture.h"
#include "support/ResidentMemory.h"

#include <cstdlib>
#include <random>

namespace zezi::e2e
{
namespace
{
constexpr double rates[] = {44100.0, 96000.0, 192000.0};
constexpr int blockSize = 512;
constexpr std::size_t stretch = 30;
constexpr int defaultRounds = 3 * static_cast<int>(stretch);
constexpr std::int64_t allowedGrowthBytes = 6 * 1024 * 1024;

int roundsFromEnvironment()
{
    const char* text = std::getenv("ZEZI_HOST_MEMORY_ROUNDS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : defaultRounds;
}

class HostEditorMemory : public HostEditor
{
};

TEST_F(HostEditorMemory, InstancesEditorsAndRatesComeAndGoWithoutGrowth)
{
    // The module stays loaded for the whole session, as a DAW keeps it while any instance lives.
    zezi::host::PluginHost anchor(vst3Module());
    std::mt19937 random(41);
    std::uniform_real_distribution<float> anyValue(0.0f, 1.0f);
    ResidentMemoryWatch memory(stretch);
    const int rounds = roundsFromEnvironment();

    for (int round = 0; round < rounds && !HasFailure(); ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const double rate = rates[round % 3];
        zezi::host::PluginHost plugin(vst3Module(), rate, blockSize);
        auto& instance = plugin.instance();
        instance.prepareToPlay(rate, blockSize);
        for (auto* p : plugin.ownParameters())
            p->setValue(anyValue(random));

        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            midi.clear();
            if (block == 0)
                for (int note : {48, 55, 60, 64})
                    midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
            buffer.clear();
            instance.processBlock(buffer, midi);
        }
        ASSERT_TRUE(PluginFixture::allFinite(buffer));

        // A changed state restored into the playing instance rebuilds both rows.
        juce::MemoryBlock state;
        instance.getStateInformation(state);
        for (auto* p : plugin.ownParameters())
            p->setValue(anyValue(random));
        instance.setStateInformation(state.getData(), (int)state.getSize());
        {
            EditorWindow window(instance);
            ASSERT_NE(window.getEditor(), nullptr);
            MessagePump::runFor(30);
        }
        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            midi.clear();
            instance.processBlock(buffer, midi);
        }
        instance.releaseResources();
        MessagePump::runFor(10);
        memory.afterRound();
    }

    ASSERT_TRUE(memory.judged());
    constexpr double mb = 1024.0 * 1024.0;
    std::printf(
        "host memory: %d rounds; resident memory came down to %.1f MB after warm-up and to %.1f MB at "
        "the end\n",
        rounds, memory.early() / mb, memory.late() / mb);
    EXPECT_LE(memory.growth(), allowedGrowthBytes)
        << "resident memory grew by " << memory.growth() / mb << " MB over " << rounds << " rounds";
}
} // namespace
} // namespace zezi::e2e
