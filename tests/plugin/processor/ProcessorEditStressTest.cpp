// The whole processor rendered on a second thread as the host's audio thread does, while this thread edits
// both rows, restores states, switches oversampling, presses Panic and randomises. The render allocates and
// frees nothing, its output stays finite, and what the edits let go of is freed only once no block can
// reach it. The same runs under the thread sanitizer (scripts/tsan) prove the hand-offs free of races.
#include "editor/ZeziAudioProcessorEditor.h"
#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectController.h"
#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationManager.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "synth/QMInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// 128 samples at 48 kHz last about 2.7 ms, but the render thread does not wait for real time: it
// plays blocks back to back.
constexpr int blockSize = 128;
constexpr double sampleRate = 48000.0;
// Wall time of the edits per case: at least the shortest time and the fewest edits, at most the longest
// time (a shuffle or restore of a full row rebuilds every frame, and a sanitizer slows both threads).
constexpr juce::uint32 shortestEditMilliseconds = 1500, longestEditMilliseconds = 6000;
constexpr int fewestEdits = 24;
// Blocks the render plays before it is watched for allocations: the first ones may size what they keep.
constexpr int warmUpBlocks = 8;
// Far above full scale (1.0), so loud settings pass and a runaway filter or feedback path fails.
constexpr float outputBound = 1.0e4f;

// Declared ahead because the fixture is parameterised by EditSet, which holds Edit pointers, which
// in turn take the fixture.
class EditsBesideARender;
using Edit = void (*)(EditsBesideARender&);

struct EditSet
{
    // Becomes the end of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    std::vector<Edit> edits;
};

// Owns the processor and the render thread. Edits, random draws and saved states belong to the
// test thread; the two threads share the processor and the atomics at the end of the class, and
// the plain members are not locked.
class EditsBesideARender : public ::testing::TestWithParam<EditSet>
{
public:
    std::unique_ptr<ZeziAudioProcessor> processor;
    // The fixed seed gives each case the same sequence of draws, though how many are used depends
    // on how many edits fit into the time.
    std::mt19937 draws{38};
    // Holds one to four states once SetUp has run, so restoreState can draw from it without
    // checking for an empty list.
    std::vector<juce::MemoryBlock> savedStates;

    // Gives 0 to n - 1, and 0 when n is 0 or less; a caller that indexes a list must therefore
    // rule out an empty one itself.
    int pick(int n) { return (int)(draws() % (unsigned)juce::jmax(1, n)); }
    ModulationManager& modulation() { return *processor->modulationManager; }
    EffectRow& effects() { return *processor->effectRow; }

    // Types are numbered from 1, so the draw 0 to numTypes - 1 is moved up by one.
    int anyEffectType() { return 1 + pick(EffectTypeTable::numTypes); }

    // A frame the user may edit (the first three stay), or nullptr.
    ModulationComponent* someModulatorFrame()
    {
        // With five frames, of which three are fixed, pick(2) gives 0 or 1 and so frame 3 or 4.
        const int n = modulation().getNumFrames();
        return n > ModulationManager::fixedFrames
                   ? modulation().getFrame(ModulationManager::fixedFrames +
                                           pick(n - ModulationManager::fixedFrames))
                   : nullptr;
    }
    EffectComponent* someEffectFrame()
    {
        return effects().getNumFrames() > 0 ? effects().getFrame(pick(effects().getNumFrames())) : nullptr;
    }

    // A target pin of a synthesizer parameter or of some effect's control.
    PinComponent* someTargetPin(bool effectControl)
    {
        // An effect offers all of its pins. The synthesizer's pins are filtered instead: control
        // pins, modulator inputs, effect parameters, pins without an XML name and pins that belong
        // to a modulator are passed over.
        std::vector<PinComponent*> candidates;
        if (effectControl)
        {
            if (auto* frame = someEffectFrame())
                if (auto* effect = frame->getEffect())
                    candidates = effect->getPins();
        }
        else
            for (auto* pin : modulation().getPins())
                if (pin->isTarget && !pin->isControlPin && !pin->isModulatorInput &&
                    !pin->isEffectParameter && pin->getParameterXmlName().isNotEmpty() &&
                    modulation().findModulatorIndexOfPin(pin) < 0)
                    candidates.push_back(pin);
        // Having no candidate is normal, for instance when the effect row has been emptied;
        // connectSomeOutputTo takes the nullptr and does nothing.
        return candidates.empty() ? nullptr : candidates[(size_t)pick((int)candidates.size())];
    }

    void connectSomeOutputTo(PinComponent* target)
    {
        // The source may be any frame, the fixed ones included, and its first output is used. A
        // frame without outputs leaves the cables as they are.
        const int n = modulation().getNumFrames();
        auto* frame = modulation().getFrame(pick(n));
        if (target != nullptr && frame != nullptr && frame->getNumOutputComponents() > 0)
            modulation().connectPins(frame->getOutputSource(0), target);
    }

    void saveState()
    {
        juce::MemoryBlock state;
        processor->getStateInformation(state);
        // Grows the list to four states and then overwrites one at random, so restores can go back
        // to older rows as well as to recent ones.
        if (savedStates.size() < 4)
            savedStates.push_back(std::move(state));
        else
            savedStates[(size_t)pick(4)] = std::move(state);
    }

protected:
    void SetUp() override
    {
        // The order matters: the effects must exist before a cable can reach one of their pins,
        // and the state is saved last so that the first restore brings back filled rows.
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(sampleRate, blockSize);
        for (int t : {EffectTypeTable::basicFilter, EffectTypeTable::flange, EffectTypeTable::compressor})
            effects().addEffectOfType(t);
        modulation().addModulator(1);
        connectSomeOutputTo(someTargetPin(true));
        connectSomeOutputTo(someTargetPin(false));
        saveState();
    }

    void TearDown() override
    {
        // runEdits joins the thread itself, so this applies when a test ends early. Destroying a
        // joinable std::thread would terminate the process, and the thread must be gone before the
        // processor it plays is deleted.
        if (audio.joinable())
        {
            running = false;
            audio.join();
        }
        processor.reset();
    }

    void startRender()
    {
        audio = std::thread(
            [this]
            {
                juce::AudioBuffer<float> buffer(2, blockSize);
                juce::MidiBuffer midi;
                // Reserved ahead, so that adding the events of a block needs no allocation while
                // the counter watches.
                midi.ensureSize(4096);
                auto play = [&](int block)
                {
                    midi.clear();
                    // Enough notes to keep all sixteen voices busy, released in turn.
                    if (block % 6 == 0)
                        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + (block / 6) % 40, (juce::uint8)100),
                                      0);
                    // Releases the note begun sixteen note-ons earlier, since 24 is 40 - 16 in the
                    // cycle of 40 notes: block 99 gives (16 + 24) % 40 = 0, which is note 40,
                    // started in block 0.
                    if (block % 6 == 3)
                        midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (block / 6 + 24) % 40), 1);
                    processor->processBlock(buffer, midi);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                        {
                            const float s = buffer.getSample(c, i);
                            // Failure is only recorded here, and the flag is never set back to
                            // true; the test reads it after the thread has been joined.
                            if (!std::isfinite(s) || std::abs(s) > outputBound)
                                sound = false;
                        }
                    // Counted after the block is complete, because runEdits waits on this number
                    // to know that whole blocks have passed.
                    blocks.fetch_add(1);
                };
                int block = 0;
                for (; block < warmUpBlocks; ++block)
                    play(block);
                // The test thread allocates freely during the edits, so the zero expected later is
                // meant for this thread's own work.
                const ScopedAllocationCounter counter;
                for (; running.load(); ++block)
                    play(block);
                // Read before the lambda returns, so freeing the local audio and MIDI buffers is
                // not counted. The result is ready once the thread has been joined.
                audioAllocations = counter.allocations() + counter.frees();
            });
    }

    // Edits drawn from the set for the given time, then the render plays on for a few blocks and stops.
    int runEdits(const std::vector<Edit>& edits)
    {
        startRender();
        // Editing starts after the warm-up, so the edits fall into the part that is watched for
        // allocations.
        while (blocks.load() < warmUpBlocks)
            std::this_thread::yield();
        int done = 0;
        const auto start = juce::Time::getMillisecondCounter();
        for (;;)
        {
            const auto elapsed = juce::Time::getMillisecondCounter() - start;
            // Below 1500 ms the loop always goes on; after that it stops at 24 edits, and at 6000
            // ms it stops however few were done.
            if (elapsed >= longestEditMilliseconds ||
                (elapsed >= shortestEditMilliseconds && done >= fewestEdits))
                break;
            edits[(size_t)pick((int)edits.size())](*this);
            // The processor's 50 ms timer, and the components' asynchronous updates.
            if (++done % 8 == 0)
                processor->timerCallback();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        // Four more blocks make the render play through whatever the last edit left behind before
        // it is told to stop. The join then makes the thread's results readable here.
        const auto seen = blocks.load();
        while (blocks.load() < seen + 4)
            std::this_thread::yield();
        running = false;
        audio.join();
        return done;
    }

    std::thread audio;
    // Goes to false once and is not raised again, so a fixture can render once; GoogleTest builds
    // a new one for each case.
    std::atomic<bool> running{true};
    std::atomic<bool> sound{true};
    std::atomic<int> blocks{0};
    std::atomic<std::size_t> audioAllocations{0};
};

// --- the edits ------------------------------------------------------------------------------------------

void addEffect(EditsBesideARender& t)
{
    t.effects().addEffectOfType(t.anyEffectType());
}
void removeEffect(EditsBesideARender& t)
{
    if (auto* frame = t.someEffectFrame())
        t.effects().removeEffect(frame, true);
}
void retypeEffect(EditsBesideARender& t)
{
    if (auto* frame = t.someEffectFrame())
        frame->getController().changeEffectType(t.anyEffectType());
}
void shuffleEffects(EditsBesideARender& t)
{
    t.effects().shuffleEffects();
}
void restoreEffectRow(EditsBesideARender& t)
{
    // Writes the row out and reads it straight back, so the effects are rebuilt from their own
    // settings while the render is still using the old ones.
    juce::XmlElement state("ZARNSETTINGS");
    t.effects().writeToXml(state);
    t.effects().restoreFromXml(state, 0);
}
void switchEffect(EditsBesideARender& t)
{
    if (auto* frame = t.someEffectFrame())
    {
        auto& power = frame->getController().getPowerButton();
        // The synchronous notification runs the button's listeners inside this call, so the switch
        // takes effect as part of this edit and not in a later message.
        power.setToggleState(!power.getToggleState(), juce::sendNotificationSync);
    }
}
void cableToEffect(EditsBesideARender& t)
{
    t.connectSomeOutputTo(t.someTargetPin(true));
}
void addModulator(EditsBesideARender& t)
{
    // Draws a type from 1 to 24, as retypeModulator does.
    t.modulation().addModulator(1 + t.pick(24));
}
void removeModulator(EditsBesideARender& t)
{
    if (auto* frame = t.someModulatorFrame())
        t.modulation().removeModulator(frame);
}
void duplicateModulator(EditsBesideARender& t)
{
    if (auto* frame = t.someModulatorFrame())
        t.modulation().duplicateModulator(frame);
}
void retypeModulator(EditsBesideARender& t)
{
    if (auto* frame = t.someModulatorFrame())
        frame->getController()->switchModulatorType(1 + t.pick(24));
}
void cableToParameter(EditsBesideARender& t)
{
    t.connectSomeOutputTo(t.someTargetPin(false));
    t.modulation().refreshAllFrames();
}
void dropCables(EditsBesideARender& t)
{
    // Unlike the removals, this may pick one of the fixed frames, since their cables may go even
    // though the frames stay.
    if (auto* frame = t.modulation().getFrame(t.pick(t.modulation().getNumFrames())))
        t.modulation().removeConnectionsOfOutputs(*frame);
}
void flipMuteAndMono(EditsBesideARender& t)
{
    t.modulation().mute = !t.modulation().mute.load();
    // Mono is drawn and not flipped, so the modulator may be given the setting it already has.
    if (auto* frame = t.modulation().getFrame(t.pick(t.modulation().getNumFrames())))
        frame->getModulator()->setMono(t.pick(2) == 0);
}
void restoreModulationRow(EditsBesideARender& t)
{
    juce::XmlElement state("ZARNSETTINGS");
    t.modulation().writeToXml(state);
    // Modulation is frozen while the row is replaced and reset, so no tick runs on a half-restored
    // row; it starts again from the reset state, and the layout follows.
    t.modulation().freeze = true;
    t.modulation().restoreFromXml(state);
    t.modulation().resetAllModulation();
    t.modulation().freeze = false;
    t.modulation().updateLayout(true);
}
void saveState(EditsBesideARender& t)
{
    t.saveState();
}
void restoreState(EditsBesideARender& t)
{
    const auto& state = t.savedStates[(size_t)t.pick((int)t.savedStates.size())];
    t.processor->setStateInformation(state.getData(), (int)state.getSize());
}
void switchOversampling(EditsBesideARender& t)
{
    // Gives 1, 2, 4 or 8. At 48 kHz even 8 stays at the 384 kHz limit, so each factor really comes
    // into use.
    t.processor->onlineOversampling = 1 << t.pick(4);
}
void pressPanic(EditsBesideARender& t)
{
    // Without an open editor of this type the cast gives nullptr and the edit does nothing.
    if (auto* editor = dynamic_cast<ZeziAudioProcessorEditor*>(t.processor->editorComponent.get()))
        editor->panic();
}
void randomise(EditsBesideARender& t)
{
    t.processor->randomizeParameters();
}

const std::vector<Edit> effectRowEdits{addEffect,        removeEffect, retypeEffect, shuffleEffects,
                                       restoreEffectRow, switchEffect, cableToEffect};
const std::vector<Edit> modulationRowEdits{addModulator,    removeModulator,     duplicateModulator,
                                           retypeModulator, cableToParameter,    dropCables,
                                           flipMuteAndMono, restoreModulationRow};
// Mixes whole-state edits with additions and cables, so that saved states differ and a restore has
// something to replace.
const std::vector<Edit> processorEdits{saveState,    restoreState,  switchOversampling,
                                       pressPanic,   randomise,     addEffect,
                                       addModulator, cableToEffect, cableToParameter};

std::vector<Edit> everyEdit()
{
    // Edits named in two sets are entered twice: addEffect, addModulator and the two cable edits
    // each have 2 chances in 24, the others 1.
    std::vector<Edit> all;
    for (const auto* set : {&effectRowEdits, &modulationRowEdits, &processorEdits})
        all.insert(all.end(), set->begin(), set->end());
    return all;
}

TEST_P(EditsBesideARender, LeaveTheRenderWholeAndFreeWhatLeftOnlyAfterIt)
{
    const int edits = runEdits(GetParam().edits);
    // Edits made since the last eighth one may still be waiting to be freed; this pass runs after
    // the join, when no block can reach them.
    processor->timerCallback();

    // Lower than fewestEdits, because a slow run may meet the time limit before it reaches 24.
    EXPECT_GE(edits, 8);
    // The warm-up and the closing wait alone account for 12 blocks, so one more proves that the
    // render went on during the edits.
    EXPECT_GT(blocks.load(), warmUpBlocks + 4);
    EXPECT_TRUE(sound.load()) << "a block came out non-finite or out of bounds";
    EXPECT_EQ(audioAllocations.load(), 0u);
    // With the render stopped, nothing removed is held back any more.
    EXPECT_EQ(effects().getNumRetiredEffects(), 0u);
    EXPECT_EQ(modulation().getNumRetired(), 0u);
    // Checked apart from the sound, since a non-finite sum on a pin need not reach the output.
    for (const auto* pin : modulation().getPins())
        EXPECT_TRUE(std::isfinite(pin->getSum()));
}

INSTANTIATE_TEST_SUITE_P(Stress, EditsBesideARender,
                         ::testing::Values(EditSet{"EffectRow", effectRowEdits},
                                           EditSet{"ModulationRow", modulationRowEdits},
                                           EditSet{"Processor", processorEdits},
                                           EditSet{"Everything", everyEdit()}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
