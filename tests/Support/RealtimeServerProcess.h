#pragma once
// Starts the real navalrealtime program on 127.0.0.1 for a test (a free port unless one is
// given), reads the port it prints, and stops, kills, pauses or resumes it. The process is
// killed when the object goes. Tests and benchmarks share it.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#ifndef NAVAL_REALTIME_SERVER
#error "NAVAL_REALTIME_SERVER names the navalrealtime program"
#endif

namespace Testing
{

class RealtimeServerProcess
{
public:
    explicit RealtimeServerProcess(std::vector<std::string> options = {}) : m_options(std::move(options)) {}
    ~RealtimeServerProcess() { Kill(); }
    RealtimeServerProcess(const RealtimeServerProcess&) = delete;
    RealtimeServerProcess& operator=(const RealtimeServerProcess&) = delete;

    // Starts the program on `port` (0: a free one) and waits for it to listen.
    [[nodiscard]] bool Start(uint16_t port = 0)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        std::vector<std::string> args{NAVAL_REALTIME_SERVER, "--port", std::to_string(port)};
        args.insert(args.end(), m_options.begin(), m_options.end());
        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
        if (m_pid < 0)
            return false;
        const std::string line = ReadLine(5000);
        const size_t colon = line.rfind(':');
        if (line.find("listening on") == std::string::npos || colon == std::string::npos)
            return false;
        m_port = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
        return m_port != 0;
    }

    [[nodiscard]] uint16_t Port() const noexcept { return m_port; }
    [[nodiscard]] bool Running() const noexcept { return m_pid > 0; }

    // SIGTERM, and the program's last line (its totals).
    std::string Stop()
    {
        if (m_pid <= 0)
            return {};
        kill(m_pid, SIGTERM);
        const std::string last = ReadLine(5000);
        Reap();
        return last;
    }
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        Reap();
    }
    void Pause() { kill(m_pid, SIGSTOP); }
    void Resume() { kill(m_pid, SIGCONT); }

private:
    void Reap()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        if (m_out >= 0)
            close(m_out);
        m_out = -1;
    }

    std::string ReadLine(int timeoutMs)
    {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until)
        {
            pollfd fd{m_out, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0)
                continue;
            char c = 0;
            const ssize_t n = read(m_out, &c, 1);
            if (n <= 0)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return line;
    }

    std::vector<std::string> m_options;
    pid_t m_pid = -1;
    int m_out = -1;
    uint16_t m_port = 0;
};

} // namespace Testing
