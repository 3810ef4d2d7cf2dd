#pragma once

#include <filesystem>
#include <functional>

namespace zezi::hostcalls
{
class CallChecker;

/** Drags across the editor, in its own pixels at its design size: the filter's cutoff and the first
    oscillator's first control upwards, and a press on the first oscillator's drift switch. */
struct Drag
{
    int fromX, fromY, toX, toY;
};
inline constexpr Drag editorDrags[] = {{605, 290, 605, 230}, {207, 150, 207, 100}, {308, 73, 308, 73}};

/** How long the host waits for the plug-in to apply a state or announce a latency before failing. */
inline constexpr int waitLimitMs = 10000;

/** Waits, `wait` a while at a time, until `done` or the wait limit; returns whether it is done. */
bool waitUntil(const std::function<bool()>& done, const std::function<void(int)>& wait);

/** Fails on a sample that is not finite. */
void checkOutput(CallChecker& checker, const float* left, const float* right, int samples);

/** Prints the failures and a summary of the calls into the host; returns the process's exit status. */
int report(const CallChecker& checker, const char* format, int latencyRestarts);

int runVst3(const std::filesystem::path& bundle);
int runVst2(const std::filesystem::path& module);
} // namespace zezi::hostcalls
