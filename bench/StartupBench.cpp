// Cold start of the game: the real program started as a new process (dynamic loader, SDL and
// the software GL driver, the shaders, start-up, the first scene) until its first frame of the
// match is shown, offscreen. Beside it, for the share of each step:
//   --version           the dynamic loader and static start-up only;
//   --frames 0          everything up to the first frame, with no frame drawn;
//   --frames 1          the first frame of the match drawn and shown.
// Each figure runs to the program's first line of output. A window's --frames N run prints
// "frame N shown" right after that frame's swap, once the GPU has finished it, and before the
// shut-down; --frames 0 prints its closing line before the shut-down too. A high --fps keeps
// the frame pacer from waiting out the rest of a 60th of a second.
// Each start is a fresh process, so nothing but the OS's file cache (and Mesa's on-disk
// shader cache, as on a player's machine) carries over between runs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{

// Starts the program and answers the seconds until it printed its first line, or -1 when it
// failed. The exit is awaited off the clock.
double SecondsToFirstLine(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::string program = NAVAL_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0)
        return -1.0;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, output[1], 1);
    posix_spawn_file_actions_addclose(&files, output[0]);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    close(output[1]);
    if (spawned != 0)
    {
        close(output[0]);
        return -1.0;
    }
    char c = 0;
    while (read(output[0], &c, 1) == 1 && c != '\n')
    {
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    while (read(output[0], &c, 1) == 1)
    {
    }
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void Start(benchmark::State& state, std::vector<std::string> arguments)
{
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("navalbattle-startup-bench-" + std::to_string(::getpid()));
    arguments.insert(arguments.end(), {"--data-dir", data.string()});
    for (auto _ : state)
    {
        const double seconds = SecondsToFirstLine(arguments);
        if (seconds < 0.0)
        {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(data);
}

void BM_LoaderOnly(benchmark::State& state)
{
    Start(state, {"--version"});
}
BENCHMARK(BM_LoaderOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_StartWithoutFrame(benchmark::State& state)
{
    Start(state, {"--scene", "GameplayScene", "--size", "1280x720", "--fps", "1000", "--frames", "0"});
}
BENCHMARK(BM_StartWithoutFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_StartToFirstMatchFrame(benchmark::State& state)
{
    Start(state, {"--scene", "GameplayScene", "--size", "1280x720", "--fps", "1000", "--frames", "1"});
}
BENCHMARK(BM_StartToFirstMatchFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // no display needed; a caller's choice wins
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
