// A stored window size far beyond the screen, from a state (100000 px) or from the options file's default
// (DefaultWidth=99999999), or one that fits only until a host scales it: the editor asks its host for no
// more than the screen from the very first size it takes, at every host scale, and opens quickly.
#include "HostEditorFixture.h"
#include "support/Gallery.h"

#include <chrono>

namespace zezi::e2e
{
namespace
{
class HostEditorWindowSize : public HostEditor
{
protected:
    void TearDown() override
    {
        writeDefaultSize(0, 0);
        HostEditor::TearDown();
    }
};
} // namespace

TEST_F(HostEditorWindowSize, AHugeStoredSizeOpensAtMostAtTheScreensSize)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const auto screen = display->userArea;
    ASSERT_FALSE(screen.isEmpty());

    const struct
    {
        const char* what;
        int stateSize, defaultSize;
    } cases[] = {{"a state's 100000 x 100000", 100000, 0},
                 {"the options file's 99999999 x 99999999", 0, 99999999}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeDefaultSize(c.defaultSize, c.defaultSize);
        zezi::host::PluginHost plugin(vst3Module());
        if (c.stateSize > 0)
            restoreWindowSize(plugin, c.stateSize, c.stateSize);

        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.instance().createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        // The size the host's window takes from the plug-in's view, before anything is shown.
        EXPECT_LE(editor->getWidth(), screen.getWidth());
        EXPECT_LE(editor->getHeight(), screen.getHeight());
        EXPECT_GT(editor->getWidth(), 0);
        EXPECT_GT(editor->getHeight(), 0);
        editor.reset();
        MessagePump::runFor(100);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);

        // Shown, it stays within the screen.
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        ASSERT_NE(settledTree(), nullptr);
        EXPECT_LE(window.getEditor()->getWidth(), screen.getWidth());
        EXPECT_LE(window.getEditor()->getHeight(), screen.getHeight());
    }
}

namespace
{
// The host's window once the editor's size holds still; the host's top window follows the editor as a
// DAW's plug-in window does.
juce::Point<int> settledSize(juce::AudioProcessorEditor& editor)
{
    auto last = editor.getBounds();
    for (int waited = 0, stable = 0; waited < 5000 && stable < 400; waited += 100)
    {
        MessagePump::runFor(100);
        if (auto* top = editor.getTopLevelComponent(); top != nullptr && top != &editor)
            top->setSize(editor.getWidth(), editor.getHeight());
        stable = editor.getBounds() == last ? stable + 100 : 0;
        last = editor.getBounds();
    }
    return {editor.getWidth(), editor.getHeight()};
}

juce::Rectangle<int> screenArea()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

juce::String describe(juce::Point<int> size)
{
    return juce::String(size.x) + " x " + juce::String(size.y);
}

// The size a host's window takes for a stored size at a host scale: the scaled size when the screen holds
// it, else a size within the screen that keeps the stored proportion and takes most of the screen.
void expectHostSize(juce::Point<int> shown, juce::Point<int> stored, double hostScale,
                    juce::Rectangle<int> screen)
{
    EXPECT_LE(shown.x, screen.getWidth()) << describe(shown) << " on a screen of " << screen.toString();
    EXPECT_LE(shown.y, screen.getHeight()) << describe(shown) << " on a screen of " << screen.toString();
    const auto scaled = stored.toDouble() * hostScale;
    if (scaled.x <= screen.getWidth() && scaled.y <= screen.getHeight())
    {
        EXPECT_NEAR(shown.x, scaled.x, 1.0) << describe(shown);
        EXPECT_NEAR(shown.y, scaled.y, 1.0) << describe(shown);
        return;
    }
    EXPECT_NEAR((double)shown.x / shown.y, (double)stored.x / stored.y, 0.01) << describe(shown);
    EXPECT_GE(juce::jmax((double)shown.x / screen.getWidth(), (double)shown.y / screen.getHeight()), 0.8)
        << describe(shown) << " is small on a screen of " << screen.toString();
}
} // namespace

// A window maximised at one interface scale and opened at a larger one, as a musician does in a DAW at
// 150 % and then 200 %: the size the host's window takes from the editor (which a host may make the
// window's least size) fits the screen's work area at every host scale, whether the host gives its scale
// before the window shows or while it shows, and the window opens at that size again.
TEST_F(HostEditorWindowSize, AStoredSizeFitsTheScreenAtEveryHostScale)
{
    const auto screen = screenArea();
    ASSERT_FALSE(screen.isEmpty());
    // Sizes that fit the screen at the host's scale 1 and not at 2: the design's proportion, and wider.
    const juce::Point<int> storedSizes[] = {{1600, 1080}, {2400, 1000}};
    for (const auto stored : storedSizes)
    {
        ASSERT_TRUE(stored.x <= screen.getWidth() && stored.y <= screen.getHeight());
        ASSERT_TRUE(stored.x * 2 > screen.getWidth() || stored.y * 2 > screen.getHeight());
        for (const double hostScale : {1.0, 1.5, 2.0})
            for (const bool beforeShown : {true, false})
            {
                SCOPED_TRACE("stored " + describe(stored) + " at host scale " + juce::String(hostScale) +
                             (beforeShown ? ", given before the window shows" : ", given while it shows"));
                zezi::host::PluginHost plugin(vst3Module());
                restoreWindowSize(plugin, stored.x, stored.y);
                juce::Point<int> opened;
                {
                    EditorWindow window(plugin.instance(), beforeShown ? (float)hostScale : 1.0f);
                    ASSERT_NE(window.getEditor(), nullptr);
                    if (!beforeShown)
                        window.getEditor()->setScaleFactor((float)hostScale);
                    opened = settledSize(*window.getEditor());
                    expectHostSize(opened, stored, hostScale, screen);
                    if (hostScale == 2.0 && beforeShown && stored.x == 1600)
                    {
                        parkPointer();
                        MessagePump::runFor(500);
                        writeGalleryImage("editor_host_scale_200_fitted",
                                          captureWindow(window.nativeHandle()));
                    }
                }
                // Opened again at that scale, at that size (a host scale that leaves a fraction of a pixel
                // rounds it either way).
                EditorWindow again(plugin.instance(), (float)hostScale);
                ASSERT_NE(again.getEditor(), nullptr);
                const auto reopened = settledSize(*again.getEditor());
                EXPECT_LE(std::abs(reopened.x - opened.x), 1)
                    << describe(reopened) << " after " << describe(opened);
                EXPECT_LE(std::abs(reopened.y - opened.y), 1)
                    << describe(reopened) << " after " << describe(opened);
            }
    }
}

// At a host scale so large that half the design (the least size at scale 1) is more than the screen, the
// window and the least and most size the editor answers a host's size query with still fit the screen.
TEST_F(HostEditorWindowSize, TheLeastSizeFitsTheScreenAtALargeHostScale)
{
    const auto screen = screenArea();
    ASSERT_FALSE(screen.isEmpty());
    constexpr int leastHeight = 355;
    const auto hostScale = (float)(1.25 * screen.getHeight() / leastHeight);
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance(), hostScale);
    ASSERT_NE(window.getEditor(), nullptr);
    auto& editor = *window.getEditor();
    const auto opened = settledSize(editor);
    EXPECT_LE(opened.x, screen.getWidth()) << describe(opened);
    EXPECT_LE(opened.y, screen.getHeight()) << describe(opened);
    // The host asks whether its window may take a size (the VST3 size query) as the user drags it.
    for (const auto asked :
         {juce::Point<int>{100, 100}, juce::Point<int>{screen.getWidth() * 5, screen.getHeight() * 5}})
    {
        SCOPED_TRACE("asked " + describe(asked));
        hostResize(editor, asked.x, asked.y);
        EXPECT_LE(editor.getWidth(), screen.getWidth());
        EXPECT_LE(editor.getHeight(), screen.getHeight());
        EXPECT_GT(editor.getWidth(), 0);
    }
}

// The VST 2 module at a host's scale (the vendor request hosts send it): the editor's size the host reads
// fits the screen.
TEST_F(HostEditorWindowSize, TheVst2EditorFitsTheScreenAtTheHostsScale)
{
    const auto screen = screenArea();
    ASSERT_FALSE(screen.isEmpty());
    zezi::host::PluginHost plugin(vst2Module());
    restoreWindowSize(plugin, 1600, 1080);
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    auto* instance = &plugin.instance();
    constexpr juce::int32 effEditGetRect = 13, effVendorSpecific = 50;
    const auto preSonus = (juce::int32)juce::ByteOrder::bigEndianInt("PreS");
    const auto contentScale = (juce::pointer_sized_int)juce::ByteOrder::bigEndianInt("AeCs");
    for (const float hostScale : {1.0f, 2.0f})
    {
        SCOPED_TRACE("host scale " + juce::String(hostScale));
        juce::VSTPluginFormat::dispatcher(instance, effVendorSpecific, preSonus, contentScale, nullptr,
                                          hostScale);
        MessagePump::runFor(500);
        const juce::int16* rect = nullptr;
        ASSERT_NE(juce::VSTPluginFormat::dispatcher(instance, effEditGetRect, 0, 0, &rect, 0.0f), 0);
        ASSERT_NE(rect, nullptr);
        // top, left, bottom, right
        const juce::Point<int> size(rect[3] - rect[1], rect[2] - rect[0]);
        expectHostSize(size, {1600, 1080}, hostScale, screen);
    }
}
} // namespace zezi::e2e
