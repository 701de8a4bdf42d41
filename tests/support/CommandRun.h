#pragma once
// Runs a shell command through a pipe, its standard error joined to its
// output, for the tests of the project's command-line programs.
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct CommandRun
{
    int status = -1; // the exit status; -1 when the command did not exit
    std::string output;
};

inline CommandRun RunCommand(const std::string& command)
{
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
