#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

/** A preset of the plug-in's as a host keeps one: a saved state's XML, loaded with no editor open and with
    its editor open. */
struct Preset
{
    std::string name; // the state's "presetName"
    std::string xml;
};

/** How long the editor may take to follow a loaded preset; edits it reports meanwhile no user made. */
inline constexpr int presetFollowMs = 1500;

/** How long the host waits for the plug-in to apply a state or announce a latency before failing. */
inline constexpr int waitLimitMs = 10000;

/** Waits, `wait` a while at a time, until `done` or the wait limit; returns whether it is done. */
bool waitUntil(const std::function<bool()>& done, const std::function<void(int)>& wait);

/** Fails on a sample that is not finite. */
void checkOutput(CallChecker& checker, const float* left, const float* right, int samples);

/** Prints the failures and a summary of the calls into the host; returns the process's exit status. */
int report(const CallChecker& checker, const char* format, int latencyRestarts);

int runVst3(const std::filesystem::path& bundle, const std::vector<Preset>& presets);
int runVst2(const std::filesystem::path& module, const std::vector<Preset>& presets);
} // namespace zezi::hostcalls
