#pragma once
// The processes of a balance run. Each is forked for one match, in the order of the matches,
// at most `jobs` at once; a place freed by a finished match is filled before the finished
// process is reaped (its teardown goes on meanwhile). A run that stops (or throws) leaves no
// process behind.

#include <poll.h>
#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Game
{

// What a forked match sends back through its pipe: one write, below PIPE_BUF, so it arrives
// whole or not at all.
struct WorkerResult
{
    int32_t ok = 0;
    int32_t winnerPlayerId = 0;
    double gameSeconds = 0.0;
    int32_t launchedByPlayer = 0;
    int32_t launchedByBot = 0;
    char scene[64]{};
    char error[256]{};

    // As much of the text as fits, always terminated.
    void SetScene(std::string_view text) noexcept { Copy(scene, sizeof(scene), text); }
    void SetError(std::string_view text) noexcept { Copy(error, sizeof(error), text); }

private:
    static void Copy(char* target, size_t size, std::string_view text) noexcept;
};
static_assert(sizeof(WorkerResult) <= PIPE_BUF);

class MatchProcesses
{
public:
    struct Ended
    {
        int index = 0; // 0-based match index
        WorkerResult result;
    };
    // Both run in the new process, `prepare` then `play`. Whatever they do, the process ends
    // without running destructors or exit handlers (those belong to the parent).
    using Prepare = std::function<void(int index)>;
    using Play = std::function<WorkerResult(int index)>;

    // `count` matches, at most `jobs` (at least 1) playing at once.
    MatchProcesses(int count, int jobs, Prepare prepare, Play play);
    ~MatchProcesses();
    MatchProcesses(const MatchProcesses&) = delete;
    MatchProcesses& operator=(const MatchProcesses&) = delete;

    // Forks processes for the next matches until `jobs` play. Throws when a process cannot
    // be started.
    void Fill();
    // Waits until some of the playing processes end and reads what they sent into `ended`. One
    // that died without sending is reaped at once and answers its failure ("match N exited
    // with status S" or "match N died of signal S"); the others stay to be reaped. Throws when
    // waiting fails.
    void WaitForEnded(std::vector<Ended>& ended);
    // Reaps the processes whose results have been read.
    void ReapEnded();
    // Playing processes.
    [[nodiscard]] size_t Playing() const noexcept { return m_playing.size(); }

private:
    struct Worker
    {
        pid_t pid = -1;
        int fd = -1; // read end of its result pipe; -1 once read
        int index = 0;
    };

    Worker Fork(int index);
    [[noreturn]] void RunForked(int index, int result) noexcept;
    WorkerResult Read(Worker& worker);
    void StopAll() noexcept;

    int m_count;
    int m_jobs;
    int m_next = 0; // the next match to fork for
    Prepare m_prepare;
    Play m_play;
    std::vector<Worker> m_playing;
    std::vector<Worker> m_ended; // read, not yet reaped
    std::vector<pollfd> m_polled;
};

} // namespace Game
