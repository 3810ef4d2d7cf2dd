#include "editor/DocumentOpener.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
// The shell starts the openers as a background job and exits at once: the job is left to the system,
// never to the host, and the shell itself is reaped within moments of its start. The target is the
// shell's first argument.
constexpr const char* openerScript =
    "(xdg-open \"$1\" || /etc/alternatives/x-www-browser \"$1\" || firefox \"$1\" || mozilla \"$1\" || "
    "google-chrome \"$1\" || chromium-browser \"$1\" || opera \"$1\" || konqueror \"$1\") &";

// One thread per launch waits for its own shell only: a host's other children and their statuses stay
// the host's. The threads end with their shells and are joined before the module goes away.
class ShellReapers
{
public:
    ~ShellReapers()
    {
        for (auto& reaper : reapers)
            reaper->thread.join();
    }

    void add(pid_t pid)
    {
        const std::lock_guard<std::mutex> hold(lock);
        joinFinished();
        auto reaper = std::make_unique<Reaper>();
        auto* done = &reaper->done;
        try
        {
            reaper->thread = std::thread(
                [pid, done]
                {
                    reap(pid);
                    done->store(true);
                });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the shell ends at once, so waiting for it here is short.
            reap(pid);
            return;
        }
        reapers.push_back(std::move(reaper));
    }

private:
    static void reap(pid_t pid)
    {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }

    struct Reaper
    {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void joinFinished()
    {
        for (auto it = reapers.begin(); it != reapers.end();)
        {
            if ((*it)->done.load())
            {
                (*it)->thread.join();
                it = reapers.erase(it);
            }
            else
                ++it;
        }
    }

    std::mutex lock;
    std::vector<std::unique_ptr<Reaper>> reapers;
};

ShellReapers& shellReapers()
{
    static ShellReapers reapers;
    return reapers;
}
} // namespace

bool openDocument(const juce::String& target)
{
    if (target.isEmpty())
        return false;
    const juce::String text = target.trim();
    char* const argv[] = {const_cast<char*>("/bin/sh"),        const_cast<char*>("-c"),
                          const_cast<char*>(openerScript),     const_cast<char*>("sh"),
                          const_cast<char*>(text.toRawUTF8()), nullptr};

    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return false;
    // The openers start as a fresh program would: in a session of their own (as JUCE's opener does), with
    // no signal blocked and the signals a host may ignore back at their defaults.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(
        &attributes, static_cast<short>(POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    pid_t pid = 0;
    const int failure = ::posix_spawn(&pid, "/bin/sh", nullptr, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (failure != 0)
        return false;
    shellReapers().add(pid);
    return true;
}
