/*
 * Plays each match in a forked child that sends one WorkerResult back through its own pipe as raw
 * bytes. Fill forks until the job limit is reached, WaitForEnded polls the pipes and takes ended
 * workers out of m_playing, and ReapEnded collects the exit status of those that reported in full.
 * Splitting the last two lets the caller start new matches while old processes are still shutting
 * down.
 */
#include "Game/Frame/MatchProcesses.h"

#include <fmt/format.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace Game
{
namespace
{

// Resetting to -1 makes a second call on the same descriptor do nothing.
void CloseFd(int& fd) noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int Reap(pid_t pid) noexcept
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return status;
}

} // namespace

// Needs a size of at least 1, as size - 1 would wrap at 0. Longer text is cut: a size of 8 keeps 7
// characters and the terminator.
void WorkerResult::Copy(char* target, size_t size, std::string_view text) noexcept
{
    const size_t length = std::min(size - 1, text.size());
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

MatchProcesses::MatchProcesses(int count, int jobs, Prepare prepare, Play play)
    : m_count(std::max(count, 0)), m_jobs(std::max(jobs, 1)), m_prepare(std::move(prepare)),
      m_play(std::move(play))
{
}

MatchProcesses::~MatchProcesses()
{
    StopAll();
}

void MatchProcesses::Fill()
{
    while (static_cast<int>(m_playing.size()) < m_jobs && m_next < m_count)
        m_playing.push_back(Fork(m_next++));
}

void MatchProcesses::WaitForEnded(std::vector<Ended>& ended)
{
    ended.clear();
    m_polled.clear();
    for (const Worker& worker : m_playing)
        m_polled.push_back({worker.fd, POLLIN, 0});
    // The poll has no timeout, so call this only while a match is playing. An interrupting signal
    // leaves `ended` empty, and the caller simply waits again.
    if (::poll(m_polled.data(), m_polled.size(), -1) < 0 && errno != EINTR)
        throw std::runtime_error("cannot wait for the matches");
    // Goes backwards because erasing from m_playing shifts the later entries; the indices still to
    // visit keep matching m_polled.
    for (size_t i = m_polled.size(); i-- > 0;)
    {
        if (!(m_polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        Worker worker = m_playing[i];
        m_playing.erase(m_playing.begin() + static_cast<std::ptrdiff_t>(i));
        ended.push_back({worker.index, Read(worker)});
    }
}

void MatchProcesses::ReapEnded()
{
    for (const Worker& worker : m_ended)
        Reap(worker.pid);
    m_ended.clear();
}

// The parent closes its write end, otherwise Read would never see end of file from a child that
// died without reporting.
MatchProcesses::Worker MatchProcesses::Fork(int index)
{
    int result[2];
    if (::pipe(result) != 0)
        throw std::runtime_error("cannot start a match: no pipe");
    const pid_t pid = ::fork();
    if (pid < 0)
    {
        ::close(result[0]);
        ::close(result[1]);
        throw std::runtime_error("cannot start a match: fork failed");
    }
    if (pid == 0)
    {
        ::close(result[0]);
        RunForked(index, result[1]);
    }
    ::close(result[1]);
    return {pid, result[0], index};
}

// Leaves only through _exit: returning would run the parent's code in the child, including a
// destructor that kills the sibling matches, and a normal exit could print inherited buffered
// output again.
void MatchProcesses::RunForked(int index, int result) noexcept
{
    try
    {
        // The other processes' pipes are the parent's alone: each has one reader and one writer.
        for (Worker& worker : m_playing)
            CloseFd(worker.fd);
        m_prepare(index);
        const WorkerResult report = m_play(index);
        [[maybe_unused]] const ssize_t written = ::write(result, &report, sizeof(report));
        ::_exit(report.ok ? 0 : 1);
    }
    catch (...)
    {
        ::_exit(1);
    }
}

WorkerResult MatchProcesses::Read(Worker& worker)
{
    WorkerResult result;
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&result);
    // A read may deliver only part of the struct, so it goes on until the struct is full or the
    // pipe ends.
    while (got < sizeof(result))
    {
        const ssize_t n = ::read(worker.fd, bytes + got, sizeof(result) - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    CloseFd(worker.fd);
    if (got == sizeof(result))
    {
        m_ended.push_back(worker);
        return result;
    }
    // A short report means the child failed before writing it all, so it is reaped right here for
    // its status and does not enter m_ended.
    const int status = Reap(worker.pid);
    result = WorkerResult{};
    const std::string why = WIFSIGNALED(status) ? fmt::format("died of signal {}", WTERMSIG(status))
                                                : fmt::format("exited with status {}", WEXITSTATUS(status));
    result.SetError(fmt::format("match {} {}", worker.index + 1, why));
    return result;
}

// The kill comes before the reap, which would otherwise wait for the match to play out.
void MatchProcesses::StopAll() noexcept
{
    for (Worker& worker : m_playing)
    {
        ::kill(worker.pid, SIGKILL);
        CloseFd(worker.fd);
        Reap(worker.pid);
    }
    m_playing.clear();
    ReapEnded();
}

} // namespace Game
