// zezi-host-calls MODULE [PRESET.qmp...]: loads a VST3 bundle or a VST 2 module as a host without a plug-in
// framework does, drives it from the host's own UI thread beside an audio thread, and checks on which thread
// and within which gesture every call into the host arrives; each preset file given is loaded as a state
// with no editor open and while the editor shows, and no call may come back from inside the load nor any
// edit after it. Exits 0 when all calls were as hosts expect them, 1 when not, 2 when the module cannot be
// run. Needs an X display for the editor (scripts/with-display).
#include "CallChecker.h"
#include "EmbedWindow.h"
#include "HostCalls.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

namespace zezi::hostcalls
{
bool waitUntil(const std::function<bool()>& done, const std::function<void(int)>& wait)
{
    constexpr int stepMs = 20;
    for (int waited = 0; waited < waitLimitMs; waited += stepMs)
    {
        if (done())
            return true;
        wait(stepMs);
    }
    return done();
}

void checkOutput(CallChecker& checker, const float* left, const float* right, int samples)
{
    for (int i = 0; i < samples; ++i)
        if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
        {
            checker.fail("the plug-in wrote a sample that is not finite");
            return;
        }
}

int report(const CallChecker& checker, const char* format, int latencyRestarts)
{
    const auto failures = checker.failures();
    for (const auto& f : failures)
        std::fprintf(stderr, "host calls (%s): %s\n", format, f.c_str());
    std::printf("host calls (%s): %d gestures, %d edits, %d latency announcements; calls into the host: %s\n",
                format, checker.gestures(), checker.edits(), latencyRestarts,
                checker.threadSummary().c_str());
    std::printf("host calls (%s): %s\n", format, failures.empty() ? "passed" : "FAILED");
    return failures.empty() ? 0 : 1;
}
} // namespace zezi::hostcalls

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s MODULE.vst3|MODULE.so [PRESET.qmp...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path module(argv[1]);
    std::vector<zezi::hostcalls::Preset> presets;
    for (int i = 2; i < argc; ++i)
    {
        std::ifstream file(argv[i], std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        if (!file || text.str().empty())
        {
            std::fprintf(stderr, "host calls: cannot read the preset %s\n", argv[i]);
            return 2;
        }
        presets.push_back({std::filesystem::path(argv[i]).stem().string(), text.str()});
    }
    zezi::hostcalls::EmbedWindow::prepareDisplay();
    try
    {
        if (module.extension() == ".vst3")
            return zezi::hostcalls::runVst3(module, presets);
        if (module.extension() == ".so")
            return zezi::hostcalls::runVst2(module, presets);
        std::fprintf(stderr, "host calls: %s is neither a .vst3 bundle nor a VST 2 .so module\n", argv[1]);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "host calls: %s\n", e.what());
    }
    return 2;
}
