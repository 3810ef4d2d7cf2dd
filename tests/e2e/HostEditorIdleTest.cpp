// An idle window wakes its process only for what it has to do: the display timer of every window rests
// while nothing is drawn, and wakes for a repaint or a listener of the display's refresh.
#include "HostEditorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace zezi::e2e
{
namespace
{
// How often the process's JUCE timer threads have gone to sleep so far: each of their wake-ups.
long timerThreadWakeUps()
{
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "JUCE Timer")
            continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

// Timer-thread wake-ups per second while the message loop runs for `ms`.
double wakeUpsPerSecond(int ms)
{
    const auto before = timerThreadWakeUps();
    MessagePump::runFor(ms);
    return (double)(timerThreadWakeUps() - before) * 1000.0 / ms;
}

// A display's refresh runs at 100 Hz or more; the timer thread's own housekeeping wakes it ten times a
// second.
constexpr double restingLimit = 40.0;
} // namespace

TEST(HostEditorWindow, DisplayTimerRestsWhileNothingIsDrawnAndWakesForRepaintsAndListeners)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs an X display (the gui tests run under xvfb-run)";
    juce::Component window;
    window.setOpaque(true);
    window.setSize(240, 120);
    window.addToDesktop(0);
    window.setVisible(true);

    // The back buffer is kept for 3 s after the last paint; then the timer rests.
    MessagePump::runFor(4000);
    EXPECT_LT(wakeUpsPerSecond(2000), restingLimit);

    // A repaint is drawn, and a listener of the display's refresh hears it.
    window.repaint();
    std::atomic<int> refreshes{0};
    {
        juce::VBlankAttachment attachment(&window, [&] { ++refreshes; });
        MessagePump::runFor(300);
        EXPECT_GT(refreshes.load(), 5) << "a listener attached to a resting window hears its refreshes";
    }
    MessagePump::runFor(4000);
    EXPECT_LT(wakeUpsPerSecond(2000), restingLimit) << "the timer rests again once the listener is gone";
    window.removeFromDesktop();
}

TEST_F(HostEditor, AnIdleEditorLetsTheProcessSleep)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    ASSERT_NE(settledTree(), nullptr);

    // Idle, the host's and the plug-in's timer threads wake about 300 times a second together (the host's
    // 60 Hz parameter timer foremost, two wake-ups a firing); the display timers of the host's window and
    // the editor's, at 100 Hz each, would add 400.
    MessagePump::runFor(4000);
    EXPECT_LT(wakeUpsPerSecond(3000), 450.0);
}
} // namespace zezi::e2e
