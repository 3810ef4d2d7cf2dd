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

// What the window shows once it holds still for longer than a meter's peak mark stands (2.2 s), so that
// no mark still standing will fall later (or the last picture, after 15 s of trying); invalid when a
// capture fails. A meter or a ring may still be falling when the sound stops, the later the busier the
// machine.
juce::Image picturePastPeakMarks(const EditorWindow& window)
{
    MessagePump::runFor(500);
    constexpr int stillCapturesNeeded = 11; // 250 ms apart: 2.75 s
    return stillPicture(window, stillCapturesNeeded, 60);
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
            // What the partial repaints drew, once it holds still.
            const auto partial = picturePastPeakMarks(window);
            ASSERT_TRUE(partial.isValid());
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

// A window that has held still for longer than a meter's peak mark stands stays still: a mark raised just
// before the host stopped playing falls within that time, however slowly the editor's timer ticks while
// nothing moves, and a mark resting on a level that no longer changes stays there. The host stops with the
// chord's release under way, so each meter's level stays below its mark.
TEST_F(HostEditor, AWindowStillForLongerThanAPeakMarkStandsStaysStill)
{
    const auto patch = factoryPatch("Clockwork Heron");
    ASSERT_NE(patch, nullptr);
    writeDarkMode("1");
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    ASSERT_NE(treeOfWidth(1052), nullptr);
    plugin.loadStateAndSettle(*patch);
    ASSERT_NE(settledTree(), nullptr);
    {
        // A third of a second of chord and a tenth of its release, at about the real pace.
        zezi::host::RenderSession session(plugin.instance(), 48000.0, 512, false);
        for (const int note : {48, 55, 60, 63, 67})
        {
            session.schedule(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
            session.schedule(juce::MidiMessage::noteOff(1, note), 16000);
        }
        for (int block = 0; block < 41; ++block)
        {
            session.renderBlocks(1);
            MessagePump::runFor(10);
        }
    }
    const auto still = picturePastPeakMarks(window);
    ASSERT_TRUE(still.isValid());
    Difference moved;
    for (int capture = 0; capture < 24; ++capture) // 6 s
    {
        MessagePump::runFor(250);
        const auto d = differenceOf(still, captureWindow(window.nativeHandle()));
        moved.pixels = juce::jmax(moved.pixels, d.pixels);
        moved.area = moved.area.isEmpty() ? d.area : moved.area.getUnion(d.area);
    }
    EXPECT_EQ(moved.pixels, 0) << "within " << moved.area.toString();
}
} // namespace zezi::e2e
