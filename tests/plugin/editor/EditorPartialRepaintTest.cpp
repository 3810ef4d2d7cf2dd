// While a patch plays, a window paints only what its editor asked to repaint. Each tick's areas, painted
// over the last picture as the window does, must leave the picture a whole repaint of the same moment draws.
#include "editor/ZeziAudioProcessorEditor.h"

#include "gui/EffectMeter.h"
#include "gui/QMSharedTimer.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/options/QMOption.h"
#include "support/RepaintAreas.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace
{
juce::File factoryPatch(const juce::String& path)
{
    return juce::File(ZEZI_TEST_DATA_DIR)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("plugin/resources/presets/ZEZI/Presets")
        .getChildFile(path);
}

// The innermost component drawn at a point of the window, for a failure's message.
std::string whoDraws(juce::Component& window, juce::Point<int> at)
{
    auto* c = window.getComponentAt(at);
    if (c == nullptr)
        return "nothing";
    return std::string(typeid(*c).name()) + " \"" + c->getName().toStdString() + "\" at " +
           window.getLocalArea(c, c->getLocalBounds()).toString().toStdString();
}

template <typename Visit> void forEachComponent(juce::Component& c, Visit&& visit)
{
    visit(c);
    for (auto* child : c.getChildren())
        forEachComponent(*child, visit);
}
} // namespace

// Clockwork Heron holds a chord: the scope, the meters, the row's displays and the modulation rings move.
// In both skins, with the window at the design size and at twice it.
TEST(EditorPartialRepaints, APlayingPatchLeavesTheWholePicture)
{
    constexpr int blockSize = 512;
    const auto patch = factoryPatch("Arp & Sequence/Clockwork Heron.qmp");
    ASSERT_TRUE(patch.existsAsFile()) << patch.getFullPathName();
    const juce::Colour backdrop{0xff3a6f2c};
    for (const bool dark : {true, false})
        for (const int scale : {1, 2})
        {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + " at " + std::to_string(scale * 100) + " %");
            ZeziAudioProcessor processor;
            processor.findOption("DarkMode")->setValue(dark ? 1.0f : 0.0f);
            processor.prepareToPlay(48000.0, blockSize);
            ASSERT_TRUE(processor.loadStateFile(patch));
            std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditor());
            ASSERT_NE(window, nullptr);
            window->setSize(1052 * scale, 710 * scale);
            window->setVisible(true);
            // The meters poll only on screen; this window has none.
            forEachComponent(*window,
                             [](juce::Component& c)
                             {
                                 if (auto* meter = dynamic_cast<EffectMeter*>(&c))
                                     meter->startTimer(EffectMeter::timerIntervalMs);
                             });
            juce::RectangleList<int> asked;
            window->setCachedComponentImage(new repaints::Recorder(*window, asked));

            juce::AudioBuffer<float> buffer(2, blockSize);
            juce::MidiBuffer chord;
            for (const int note : {48, 55, 60, 63, 67})
                chord.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
            // Three blocks and one tick of the shared timer, about the real pace of both.
            const auto round = [&](bool play)
            {
                for (int block = 0; block < 3; ++block)
                {
                    buffer.clear();
                    juce::MidiBuffer events(play ? chord : juce::MidiBuffer());
                    play = false;
                    processor.processBlock(buffer, events);
                }
                QMSharedTimer::tick();
            };
            for (int i = 0; i < 20; ++i)
                round(false);

            const juce::RectangleList<int> whole(window->getLocalBounds());
            juce::Image screen(juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
            repaints::paintAreas(*window, screen, whole, 1, backdrop);
            int partial = 0;
            for (int i = 0; i < 40; ++i)
            {
                SCOPED_TRACE("round " + std::to_string(i));
                asked.clear();
                round(i == 0);
                repaints::paintAreas(*window, screen, asked, 1, backdrop);
                juce::Image expected(juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
                repaints::paintAreas(*window, expected, whole, 1, backdrop);
                const auto at = repaints::firstDifferingPixel(screen, expected);
                ASSERT_FALSE(at.has_value())
                    << "at " << at->toString() << ", drawn by " << whoDraws(*window, *at)
                    << ", after repainting " << asked.getBounds().toString();
                partial += !asked.isEmpty() && !asked.containsRectangle(whole.getBounds());
            }
            EXPECT_GT(partial, 20) << "the rounds repainted parts of the window";
            window->setCachedComponentImage(nullptr);
            window.reset();
            processor.releaseResources();
        }
}
