#pragma once
// A writer process for kill tests: started with a pipe on which it reports each finished
// change as one int, killed by the test at a moment of its choosing.

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace Testing
{

struct KillWriter
{
    pid_t pid = -1;
    int pipe = -1; // the read end of its reports
};

// Starts `program first <pipe fd> rest...`; pid -1 when it could not start.
inline KillWriter StartKillWriter(const std::string& program, const std::string& first,
                                  const std::vector<std::string>& rest = {})
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        std::vector<std::string> words{program, first, std::to_string(fds[1])};
        words.insert(words.end(), rest.begin(), rest.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Reads one reported int; false at the end of the pipe.
inline bool ReadKillReport(int pipe, int& value)
{
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    while (got < sizeof value)
    {
        const ssize_t n = ::read(pipe, bytes + got, sizeof value - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

} // namespace Testing
