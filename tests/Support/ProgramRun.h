#pragma once
// Runs the built game as a separate process, the way a player's shell would, and answers its
// exit status and what it printed. Each run keeps its data in a fresh folder of its own
// (XDG_DATA_HOME), so parallel runs never share the user's folder or each other's.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace Testing
{

struct ProgramOutcome
{
    int status = -1;    // the exit status; -1 when the program did not exit by itself
    std::string output; // standard output, and standard error unless it was left out
};

struct ProgramRunOptions
{
    std::string environment; // "NAME=value ..." before the program
    bool withErrors = true;  // standard error in the output too
    int timeoutSeconds = 0;  // above 0: the run is ended after this long
};

// Runs `command` through the shell and reads all it prints.
inline ProgramOutcome RunCommand(const std::string& command)
{
    ProgramOutcome outcome;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        std::array<char, 4096> buffer{};
        size_t read = 0;
        while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            outcome.output.append(buffer.data(), read);
        const int raw = pclose(pipe);
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return outcome;
}

// Runs `navalbattle arguments` with a data folder of its own.
inline ProgramOutcome RunGame(const std::string& arguments, const ProgramRunOptions& options = {})
{
    static int runs = 0;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() /
        ("navalbattle-run-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::string command = "XDG_DATA_HOME=" + home.string() + " " + options.environment + " ";
    if (options.timeoutSeconds > 0)
        command += "timeout " + std::to_string(options.timeoutSeconds) + " ";
    command += std::string(NAVAL_BINARY_DIR "/Game/navalbattle ") + arguments +
               (options.withErrors ? " 2>&1" : " 2>/dev/null");
    ProgramOutcome outcome = RunCommand(command);
    std::filesystem::remove_all(home);
    return outcome;
}

} // namespace Testing
