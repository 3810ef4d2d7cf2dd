#include "HostEditorFixture.h"
#include "RenderSession.h"
#include "WindowCapture.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zezi::e2e
{
namespace
{
std::unique_ptr<juce::XmlElement> factoryPatch(const juce::String& name)
{
    const auto found = juce::File(ZEZI_BANK_DIR)
                           .getChildFile("ZEZI/Presets")
                           .findChildFiles(juce::File::findFiles, true, name + ".qmp");
    return found.isEmpty() ? nullptr : juce::parseXML(found.getFirst());
}

// How many pixels of two pictures of one size differ by more than one level in a channel, and the area
// holding them. The renderer steps a scaled image's source position from the start of each run the clip
// leaves, so where a repaint's edge crosses a scaled icon a pixel may come out one level apart.
struct Difference
{
    int pixels = 0;
    juce::Rectangle<int> area;
};

Difference differenceOf(const juce::Image& a, const juce::Image& b)
{
    const auto apart = [](juce::Colour p, juce::Colour q)
    {
        return std::abs(p.getRed() - q.getRed()) > 1 || std::abs(p.getGreen() - q.getGreen()) > 1 ||
               std::abs(p.getBlue() - q.getBlue()) > 1;
    };
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (apart(a.getPixelAt(x, y), b.getPixelAt(x, y)))
            {
                ++d.pixels;
                d.area = d.area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : d.area.getUnion({x, y, 1, 1});
            }
    return d;
}
} // namespace

// The editor repaints only what changed: knobs, pins and rings when patches load, the scope, meters and
// rings while one plays. What the window shows after those partial repaints is what a whole repaint draws:
// uncovering the whole window changes no pixel by more than a level. In both skins, at the design size and
// at twice it.
TEST_F(HostEditor, AWholeRepaintChangesNothingThePartialRepaintsDrew)
{
    const auto glassHarp = factoryPatch("Glass Harp");
    const auto clockworkHeron = factoryPatch("Clockwork Heron");
    ASSERT_NE(glassHarp, nullptr);
    ASSERT_NE(clockworkHeron, nullptr);
    for (const char* skin : {"1", "0"})
        for (const int scale : {1, 2})
        {
            const juce::String name = juce::String(std::string_view(skin) == "1" ? "dark" : "light") + "_" +
                                      juce::String(scale * 100);
            SCOPED_TRACE(name);
            writeDarkMode(skin);
            zezi::host::PluginHost plugin(vst3Module());
            EditorWindow window(plugin.instance());
            ASSERT_NE(window.getEditor(), nullptr);
            if (scale != 1)
                hostResize(*window.getEditor(), 1052 * scale, 710 * scale);
            ASSERT_NE(treeOfWidth(1052), nullptr);

            plugin.loadStateAndSettle(*glassHarp);
            ASSERT_NE(settledTree(), nullptr);
            plugin.loadStateAndSettle(*clockworkHeron);
            ASSERT_NE(settledTree(), nullptr);
            {
                // A held chord at about the real pace, so the editor's timers see the row move.
                zezi::host::RenderSession session(plugin.instance(), 48000.0, 512, false);
                for (const int note : {48, 55, 60, 63, 67})
                    session.schedule(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
                for (int block = 0; block < 90; ++block)
                {
                    session.renderBlocks(1);
                    MessagePump::runFor(10);
                }
            }
            // What the partial repaints drew, once it holds still: a meter or a ring may still be falling
            // when the chord stops, the later the busier the machine. A meter's peak mark stands for 2.2 s
            // before it falls, so the picture must hold for longer than that.
            MessagePump::runFor(500);
            auto partial = captureWindow(window.nativeHandle());
            ASSERT_TRUE(partial.isValid());
            constexpr int stillCapturesNeeded = 11; // 250 ms apart: 2.75 s
            int stillCaptures = 0;
            for (int tries = 0; tries < 60 && stillCaptures < stillCapturesNeeded; ++tries)
            {
                MessagePump::runFor(250);
                auto again = captureWindow(window.nativeHandle());
                ASSERT_TRUE(again.isValid());
                stillCaptures = differenceOf(partial, again).pixels == 0 ? stillCaptures + 1 : 0;
                partial = again;
            }
            ASSERT_TRUE(exposeWholeWindow(window.nativeHandle()));
            MessagePump::runFor(500);
            const auto whole = captureWindow(window.nativeHandle());
            ASSERT_EQ(whole.getBounds(), partial.getBounds());
            const auto d = differenceOf(partial, whole);
            EXPECT_EQ(d.pixels, 0) << "within " << d.area.toString();
            if (d.pixels != 0)
            {
                writeGalleryImage("repaint_partial_" + name, partial);
                writeGalleryImage("repaint_whole_" + name, whole);
            }
        }
    writeDarkMode("1");
}
} // namespace zezi::e2e
