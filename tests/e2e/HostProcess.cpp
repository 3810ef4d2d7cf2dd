/*
 * Runs a program as a child process and gathers its exit code, output and errors. A command line
 * passes through run, which puts the host binary after any launcher, to runCommand and from there
 * to start, which forks. The child writes into two temporary files instead of pipes, so it cannot
 * stall on a full pipe while the parent only polls for its end.
 */
#include "HostProcess.h"

#include "PluginFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace zezi::e2e
{
namespace
{
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

HostProcess::Result HostProcess::run(const std::vector<std::string>& args, int timeoutSeconds,
                                     const std::vector<std::string>& launcher)
{
    std::vector<std::string> argv(launcher);
    argv.push_back(ZEZI_HOST_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(std::move(argv), timeoutSeconds);
}

int HostProcess::start(std::vector<std::string> argv, const std::string& outPath, const std::string& errPath)
{
    std::vector<char*> cargs;
    for (auto& a : argv)
        cargs.push_back(a.data());
    // Built before the fork, so that the child needs no allocation before execv, which wants a
    // null-terminated array.
    cargs.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 and 127 reach the caller as plain exit codes; _exit keeps the child from running the
        // parent's exit handlers.
        if (out < 0 || err < 0)
            ::_exit(126);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(cargs[0], cargs.data());
        ::_exit(127);
    }
    return pid;
}

HostProcess::Result HostProcess::runCommand(std::vector<std::string> argv, int timeoutSeconds)
{
    static int counter = 0;
    const auto base =
        PluginFixture::tempFile("host-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    const auto outPath = base.getFullPathName().toStdString() + ".out";
    const auto errPath = base.getFullPathName().toStdString() + ".err";

    Result result;
    const pid_t pid = start(std::move(argv), outPath, errPath);
    if (pid < 0)
        return result;

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;)
    {
        const auto done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // waitpid gives 0 while the child still runs. The blocking wait after SIGKILL reaps it, so
        // no zombie stays.
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.crashed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // A child that exits just before the kill still counts as timed out; one ended by a signal
    // keeps exitCode -1.
    if (WIFEXITED(status) && !result.crashed)
        result.exitCode = WEXITSTATUS(status);
    else
        result.crashed = true;
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}
} // namespace zezi::e2e
