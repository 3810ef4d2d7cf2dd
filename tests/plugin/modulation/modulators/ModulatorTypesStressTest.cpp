// The new modulator types and the screen keyboard while another thread renders as the host's audio thread
// does: screen notes, latch switches, knob moves, trigger clicks, pad resets and randomisations on this
// thread; the render allocates and frees nothing and its output stays finite.
#include "gui/QMKeyboardManager.h"
#include "gui/QMXYPad.h"
#include "modulation/EffectIconButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ADModulator.h"
#include "modulation/modulators/MidiInModulator.h"
#include "modulation/modulators/XYModulator.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

TEST(ModulatorTypesStress, ClicksKnobsAndLatchBesideARender)
{
    auto processor = std::make_unique<ZeziAudioProcessor>();
    processor->prepareToPlay(48000.0, 256);
    auto& row = *processor->modulationManager;
    for (int type : {5, 7, 8, 11, 12, 24})
        row.addModulator(type);
    // Every new type's output on a synthesizer parameter, so its values reach the voices.
    std::vector<PinComponent*> targets;
    for (auto* pin : row.getPins())
        if (pin->isTarget && !pin->isControlPin && !pin->isModulatorInput && !pin->isEffectParameter &&
            pin->getParameterXmlName().isNotEmpty() && targets.size() < 12)
            targets.push_back(pin);
    ASSERT_GE(targets.size(), 8u);
    for (int f = 0; f < row.getNumFrames(); ++f)
        row.connectPins(row.getFrame(f)->getOutputSource(0), targets[(size_t)f % targets.size()]);

    auto* midiIn = dynamic_cast<MidiInModulator*>(row.getFrame(1)->getModulator());
    auto* xy = dynamic_cast<XYModulator*>(row.getFrame(5)->getModulator());
    auto* ad = dynamic_cast<ADModulator*>(row.getFrame(6)->getModulator());
    ASSERT_NE(midiIn, nullptr);
    ASSERT_NE(xy, nullptr);
    ASSERT_NE(ad, nullptr);
    auto& keys = row.getKeyboardManager();

    std::atomic<bool> running{true};
    std::atomic<std::size_t> audioAllocations{0}, blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            midi.ensureSize(4096);
            int block = 0;
            // The first blocks may size what they keep; from then on nothing is allocated.
            for (int i = 0; i < 8; ++i)
                processor->processBlock(buffer, midi);
            ScopedAllocationCounter counter;
            while (running.load())
            {
                midi.clear();
                if (block % 40 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(2, 48 + block % 24, (juce::uint8)90), 0);
                if (block % 40 == 20)
                    midi.addEvent(juce::MidiMessage::allNotesOff(2), 0);
                processor->processBlock(buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (!std::isfinite(buffer.getSample(c, i)))
                            finite = false;
                ++block;
                blocks.fetch_add(1);
            }
            audioAllocations = counter.allocations() + counter.frees();
        });

    std::mt19937 draws(24);
    // Two and a half seconds, longer where the build runs slowly (a sanitizer) until both sides did enough.
    constexpr std::size_t minBlocks = 50;
    constexpr int minActions = 100;
    const auto start = juce::Time::getMillisecondCounter();
    int actions = 0;
    while (juce::Time::getMillisecondCounter() - start < 2500 ||
           ((blocks.load() <= minBlocks || actions <= minActions) &&
            juce::Time::getMillisecondCounter() - start < 120000))
    {
        switch (draws() % 7)
        {
        case 0:
            keys.keyboardState.noteOn(1, 60 + (int)(draws() % 12), 0.8f);
            break;
        case 1:
            keys.keyboardState.allNotesOff(1);
            break;
        case 2:
            midiIn->getLatchButton().getParameter()->setValue(draws() % 2 == 0 ? 1.0f : 0.0f);
            keys.applyRequests();
            break;
        case 3:
            for (auto* s : ad->getSliders())
                s->knob->setValue((double)(draws() % 1000) / 1000.0, juce::sendNotificationSync);
            break;
        case 4:
            ad->getTrigger().getButton().triggerClick();
            break;
        case 5:
            (draws() % 2 == 0) ? xy->randomize() : xy->resetToDefaults();
            break;
        default:
            keys.requestRelease();
            keys.applyRequests();
            break;
        }
        ++actions;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    running = false;
    audio.join();
    keys.releaseAllNotes();

    EXPECT_GT(blocks.load(), minBlocks);
    EXPECT_GT(actions, minActions);
    EXPECT_EQ(audioAllocations.load(), 0u);
    EXPECT_TRUE(finite.load());
}
