#pragma once

#include <string>
#include <vector>

namespace zezi::e2e
{
/** Runs the zezi-host binary (or another of the tools) as a child process and collects what it leaves
    behind. */
class HostProcess
{
public:
    struct Result
    {
        int exitCode = -1;
        bool crashed = false; // ended by a signal or did not finish in time
        std::string out, err;
    };

    /** Runs zezi-host with args; a non-empty launcher (an absolute program path and its arguments) is run
        instead, with zezi-host and args after it. */
    static Result run(const std::vector<std::string>& args, int timeoutSeconds = 120,
                      const std::vector<std::string>& launcher = {});

    /** Runs the program at argv[0] (an absolute path) with the arguments after it. */
    static Result runCommand(std::vector<std::string> argv, int timeoutSeconds = 120);

    /** Starts the program at argv[0] (an absolute path) with its output and errors going to these files, and
        returns its process id (-1 when it could not be started) without waiting for it. */
    static int start(std::vector<std::string> argv, const std::string& outPath, const std::string& errPath);
};
} // namespace zezi::e2e
