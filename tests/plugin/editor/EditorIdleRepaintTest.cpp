// An editor at rest asks for no repaints; a value that moves still gets one. The editor's timers are ticked
// by hand (as the message thread would, every timer once per round) and the audio thread's blocks rendered
// between the rounds, so nothing here depends on how fast the machine is.
#include "editor/ZeziAudioProcessorEditor.h"

#include "gui/EffectMeter.h"
#include "gui/QMThreadSafeRepainter.h"
#include "gui/WaveformVisualizer.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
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
        for (auto& [component, count] : counts)
            component->setCachedComponentImage(nullptr);
        root.removeChildComponent(editor);
    }

    // One round: a few blocks of audio, then every timer of the editor once, then the repaints they asked
    // for.
    void round(const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int block = 0; block < 3; ++block)
        {
            buffer.clear();
            juce::MidiBuffer events(block == 0 ? midi : juce::MidiBuffer());
            processor->processBlock(buffer, events);
        }
        processor->stepResponseMeasurement();
        forEachComponent(*editor,
                         [](juce::Component& c)
                         {
                             auto* timer = dynamic_cast<juce::Timer*>(&c);
                             // The editor, the meters and the scope tick only while a window shows them.
                             if (timer != nullptr &&
                                 (timer->isTimerRunning() || dynamic_cast<QMPluginEditor*>(&c) != nullptr ||
                                  dynamic_cast<EffectMeter*>(&c) != nullptr))
                                 timer->timerCallback();
                             if (auto* display = dynamic_cast<WaveformVisualizer*>(&c))
                                 display->hiResTimerCallback();
                         });
        forEachComponent(*editor,
                         [](juce::Component& c)
                         {
                             if (auto* repainter = dynamic_cast<QMThreadSafeRepainter*>(&c))
                                 repainter->servicePendingRepaint();
                         });
    }

    // Rounds until the start's measurement and first pictures are over.
    void settle()
    {
        for (int i = 0; i < 40; ++i)
            round();
        ASSERT_EQ(processor->measuredFrames, ZeziAudioProcessor::responseFrames);
        for (int i = 0; i < 10; ++i)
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
    resetCounts();
    for (int i = 0; i < 10; ++i)
        round();
    EXPECT_EQ(total(), 0) << whoAsked();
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
} // namespace
