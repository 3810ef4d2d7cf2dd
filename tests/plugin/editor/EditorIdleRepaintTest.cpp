// An editor at rest asks for no repaints; a value that moves still gets one, also once the shared timer has
// slowed down. The shared timer is ticked by hand (as the message thread would) and the audio thread's
// blocks rendered between the ticks, so nothing here depends on how fast the machine is.
#include "editor/ZeziAudioProcessorEditor.h"

#include "gui/EffectMeter.h"
#include "gui/QMSharedTimer.h"
#include "gui/QMThreadSafeRepainter.h"
#include "gui/controls/QMParamControl.h"
#include "gui/WaveformVisualizer.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>

namespace
{
// Counts the repaint requests that reach a component and lets them travel on to its parent.
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter(int& c) : count(c) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override { return ++count, true; }
    bool invalidate(const juce::Rectangle<int>&) override { return ++count, true; }
    void releaseResources() override {}

private:
    int& count;
};

template <typename Visit> void forEachComponent(juce::Component& c, Visit&& visit)
{
    visit(c);
    for (auto* child : c.getChildren())
        forEachComponent(*child, visit);
}

class IdleEditor : public ::testing::Test
{
public:
    void SetUp() override
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(48000.0, blockSize);
        editor = dynamic_cast<ZeziAudioProcessorEditor*>(processor->editorComponent.get());
        ASSERT_NE(editor, nullptr);
        root.setSize(editor->getWidth(), editor->getHeight());
        root.addAndMakeVisible(*editor);
        root.setVisible(true);
        // As a window showing the editor: its timers run, the meters' too (they poll only on screen).
        editor->windowOpened();
        forEachComponent(*editor,
                         [](juce::Component& c)
                         {
                             if (auto* meter = dynamic_cast<EffectMeter*>(&c))
                                 meter->startTimer(EffectMeter::timerIntervalMs);
                         });
        // Components that cache their own picture keep it; every other one counts what reaches it.
        forEachComponent(*editor,
                         [this](juce::Component& c)
                         {
                             if (c.getCachedComponentImage() == nullptr)
                             {
                                 auto& count = counts[&c];
                                 c.setCachedComponentImage(new RepaintCounter(count));
                             }
                         });
    }

    void TearDown() override
    {
        editor->windowClosed();
        for (auto& [component, count] : counts)
            component->setCachedComponentImage(nullptr);
        root.removeChildComponent(editor);
    }

    // One round: a few blocks of audio, then one tick of the shared timer (which serves the repaints the
    // tick's members asked for last).
    void round(const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int block = 0; block < 3; ++block)
        {
            buffer.clear();
            juce::MidiBuffer events(block == 0 ? midi : juce::MidiBuffer());
            processor->processBlock(buffer, events);
        }
        QMSharedTimer::tick();
    }

    // Rounds until the start's measurement and first pictures are over.
    void settle()
    {
        for (int i = 0; i < 80; ++i)
            round();
        ASSERT_EQ(processor->measuredFrames, ZeziAudioProcessor::responseFrames);
        for (int i = 0; i < QMSharedTimer::restAfterTicks + 10; ++i)
            round();
    }

    int total() const { return counts.at(editor); }

    // The components that asked, deepest first, for a failure's message.
    std::string whoAsked() const
    {
        std::string out;
        for (const auto& [component, count] : counts)
        {
            bool childAsked = false;
            for (auto* child : component->getChildren())
                childAsked = childAsked || (counts.count(child) != 0 && counts.at(child) > 0);
            if (count > 0 && !childAsked)
                out += std::string(typeid(*component).name()) + " \"" + component->getName().toStdString() +
                       "\" " + std::to_string(count) + "; ";
        }
        return out;
    }

    void resetCounts()
    {
        for (auto& [component, count] : counts)
            count = 0;
    }

    static constexpr int blockSize = 512;
    std::unique_ptr<ZeziAudioProcessor> processor;
    ZeziAudioProcessorEditor* editor = nullptr;
    juce::Component root;
    std::map<juce::Component*, int> counts;
};

TEST_F(IdleEditor, AskForNoRepaintWhileNothingMoves)
{
    settle();
    EXPECT_TRUE(QMSharedTimer::isResting());
    resetCounts();
    for (int i = 0; i < 10; ++i)
        round();
    EXPECT_EQ(total(), 0) << whoAsked();
    EXPECT_TRUE(QMSharedTimer::isResting());
}

TEST_F(IdleEditor, AMovingValueStillRepaints)
{
    namespace I = ZeziParameterIndex;
    struct Case
    {
        const char* what;
        std::function<void(IdleEditor&)> move;
    };
    const std::vector<Case> cases{
        {"a note plays (the scope's trace)",
         [](IdleEditor& t)
         {
             juce::MidiBuffer midi;
             midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
             t.round(midi);
         }},
        {"a knob's parameter moves",
         [](IdleEditor& t)
         {
             auto* cutoff = t.processor->getParameterByIndex(I::cutoff);
             cutoff->setValue(cutoff->getValue() > 0.5f ? 0.2f : 0.8f);
             t.round();
         }},
        {"the filter's setting moves the response display",
         [](IdleEditor& t)
         {
             auto* resonance = t.processor->getParameterByIndex(I::resonance);
             resonance->setValue(resonance->getValue() > 0.5f ? 0.1f : 0.9f);
             t.processor->editorWindowOpen = true;
             t.round();
         }},
    };
    settle();
    for (const auto& c : cases)
    {
        resetCounts();
        c.move(*this);
        for (int i = 0; i < 3; ++i)
            round();
        EXPECT_GT(total(), 0) << c.what;
    }
}

// The host moves parameters from its own threads while the shared timer rests: the knob must show the new
// value within a tick or two, and the timer must speed up again while things move.
TEST_F(IdleEditor, AHostChangeReachesItsKnobWhileTheTimerRests)
{
    namespace I = ZeziParameterIndex;
    settle();
    for (const int index : {I::cutoff, I::resonance, I::outGain})
    {
        ASSERT_TRUE(QMSharedTimer::isResting());
        auto* parameter = processor->getParameterByIndex(index);
        auto* knob = dynamic_cast<juce::Slider*>(editor->getParameterIndexMap()[(size_t)index]);
        ASSERT_NE(knob, nullptr);
        const float target = parameter->getValue() > 0.5f ? 0.15f : 0.85f;
        std::thread host([&] { parameter->setValue(target); });
        host.join();
        for (int i = 0; i < 2; ++i)
            round();
        EXPECT_NEAR(knob->getValue(), target, 1.0e-6) << parameter->getName(64).toStdString();
        EXPECT_FALSE(QMSharedTimer::isResting()) << parameter->getName(64).toStdString();
        for (int i = 0; i < QMSharedTimer::restAfterTicks + 40; ++i)
            round();
    }
}
} // namespace
