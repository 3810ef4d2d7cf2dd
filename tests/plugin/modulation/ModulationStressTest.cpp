// The row edited on this thread while another thread runs the clocks as the audio thread does: nothing on
// the clock side allocates, frees or touches what the edits let go of.
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

// Makes random edits to the row for at least three seconds while a second thread runs block,
// modulation and voice ticks on the same row. An allocation counter lives on that second thread
// and its total is handed over when the loop stops. At the end the test requires that enough edits
// and blocks ran, that the clock thread neither allocated nor freed, and that the pins' sums are
// finite.
TEST(ModulationStress, EditsBesideRunningClocks)
{
    auto processor = std::make_unique<ZeziAudioProcessor>();
    processor->prepareToPlay(48000.0, 256);
    auto& row = *processor->modulationManager;
    row.resetModulators();
    juce::XmlElement saved("ZARNSETTINGS");
    row.writeToXml(saved);

    // These pins belong to no frame, so the list is gathered once and kept while edits add and
    // remove frames.
    std::vector<PinComponent*> parameterPins;
    for (auto* pin : row.getPins())
        if (pin->isTarget && !pin->isControlPin && !pin->isModulatorInput &&
            pin->getParameterXmlName().isNotEmpty() && row.findModulatorIndexOfPin(pin) < 0 &&
            parameterPins.size() < 8)
            parameterPins.push_back(pin);

    std::atomic<bool> running{true};
    std::atomic<std::size_t> audioAllocations{0}, blocks{0};
    std::thread audio(
        [&]
        {
            ModulationInput input;
            // Created after the input, so that only the clock loop is counted.
            ScopedAllocationCounter counter;
            while (running.load())
            {
                row.beginBlock();
                for (int s = 0; s < 64; ++s)
                {
                    row.tickModulation(input);
                    for (int v = 0; v < ModulationManager::numVoices; ++v)
                        for (int k = 0; k < 8; ++k)
                            row.tickVoice(input, v);
                }
                blocks.fetch_add(1);
            }
            audioAllocations = counter.allocations() + counter.frees();
        });

    // The fixed seed repeats the sequence of draws, though not how the two threads interleave.
    std::mt19937 draws(7);
    // Three seconds, longer where the build runs slowly (a sanitizer) until enough edits were made.
    constexpr int minEdits = 50;
    const auto start = juce::Time::getMillisecondCounter();
    int edits = 0;
    // Unsigned subtraction stays correct if the millisecond counter wraps. After three seconds the
    // loop goes on only while edits number 50 or fewer, and for at most sixty seconds.
    while (juce::Time::getMillisecondCounter() - start < 3000 ||
           (edits <= minEdits && juce::Time::getMillisecondCounter() - start < 60000))
    {
        const int n = row.getNumFrames();
        // Picks a frame after the first three: with n = 5, index 3 or 4. jmax keeps the modulo
        // from dividing by zero when n is 3 or less; the cases below check for null.
        auto* someFrame = row.getFrame(3 + (int)(draws() % (unsigned)juce::jmax(1, n - 3)));
        switch (draws() % 9)
        {
        case 0:
            row.addModulator(1 + (int)(draws() % 20));
            break;
        case 1:
            // Needs more than four frames, so at least one beyond the first three remains to edit.
            if (someFrame != nullptr && n > 4)
                row.removeModulator(someFrame);
            break;
        case 2:
            if (someFrame != nullptr)
                row.duplicateModulator(someFrame);
            break;
        case 3:
            if (someFrame != nullptr)
                someFrame->getController()->switchModulatorType(1 + (int)(draws() % 20));
            break;
        case 4:
            if (someFrame != nullptr && someFrame->getNumOutputComponents() > 0)
                row.connectPins(someFrame->getOutputSource(0), parameterPins[draws() % parameterPins.size()]);
            row.refreshAllFrames();
            break;
        case 5:
            if (someFrame != nullptr)
                row.removeConnectionsOfOutputs(*someFrame);
            break;
        case 6:
            row.mute = !row.mute.load();
            if (someFrame != nullptr)
                someFrame->getModulator()->setMono(draws() % 2 == 0);
            break;
        case 7:
            row.freeze = true;
            row.restoreFromXml(saved);
            row.freeze = false;
            row.updateLayout(true);
            break;
        // Retired sources are collected only on this draw and after the join, so they can pile up
        // over several edits while the clocks run.
        default:
            row.collectRetiredSources();
            break;
        }
        ++edits;
    }
    running = false;
    // The thread stores its allocation total after leaving its loop, so the total is complete only
    // after the join.
    audio.join();
    row.collectRetiredSources();
    EXPECT_GT(edits, minEdits);
    EXPECT_GT(blocks.load(), 10u);
    EXPECT_EQ(audioAllocations.load(), 0u);
    for (const auto* pin : row.getPins())
        EXPECT_TRUE(std::isfinite(pin->getSum()));
}
