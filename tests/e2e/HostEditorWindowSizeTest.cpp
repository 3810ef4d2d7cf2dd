// A stored window size far beyond the screen, from a state (100000 px) or from the options file's default
// (DefaultWidth=99999999): the editor asks its host for no more than the screen from the very first size
// it takes, and opens quickly.
#include "HostEditorFixture.h"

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
} // namespace zezi::e2e
