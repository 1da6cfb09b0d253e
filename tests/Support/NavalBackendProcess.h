#pragma once
// Starts the real `navalbackend` program on 127.0.0.1 with a free port (it prints the port it
// chose), and stops it with SIGTERM when the test is done. Tests that use it are given the
// program's path as NAVAL_BACKEND_PROGRAM.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace Testing
{

class NavalBackendProcess
{
public:
    // Arguments after the program name; "--port 0" is added unless a port is given. Throws
    // when the program does not announce its address within `startSeconds`.
    explicit NavalBackendProcess(std::vector<std::string> arguments, int startSeconds = 20)
    {
        bool hasPort = false;
        for (const std::string& a : arguments)
            hasPort = hasPort || a == "--port";
        if (!hasPort)
            arguments.insert(arguments.end(), {"--port", "0"});
        arguments.insert(arguments.begin(), NAVAL_BACKEND_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int status = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_output = out[0];
        if (status != 0)
            throw std::runtime_error("cannot start " + arguments[0]);
        ReadAddress(startSeconds);
    }
    ~NavalBackendProcess() { Stop(); }
    NavalBackendProcess(const NavalBackendProcess&) = delete;
    NavalBackendProcess& operator=(const NavalBackendProcess&) = delete;

    [[nodiscard]] int Port() const noexcept { return m_port; }
    // "http://127.0.0.1:PORT/" (or https) as the program printed it.
    [[nodiscard]] const std::string& BaseUrl() const noexcept { return m_baseUrl; }

    // SIGTERM, then the exit status (-1 when it had to be killed).
    int Stop()
    {
        if (m_pid <= 0)
            return m_exitStatus;
        kill(m_pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i)
        {
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                Close();
                return m_exitStatus;
            }
            usleep(50'000);
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        Close();
        m_exitStatus = -1;
        return m_exitStatus;
    }

private:
    void ReadAddress(int startSeconds)
    {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(startSeconds);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        {
            pollfd p{m_output, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = read(m_output, buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<size_t>(n));
        }
        const size_t scheme = line.find("http");
        const size_t end = line.find('\n');
        if (scheme == std::string::npos || end == std::string::npos)
        {
            Stop();
            throw std::runtime_error("navalbackend did not start: \"" + line + "\"");
        }
        m_baseUrl = line.substr(scheme, end - scheme);
        const size_t colon = m_baseUrl.rfind(':');
        m_port = std::stoi(m_baseUrl.substr(colon + 1));
    }
    void Close()
    {
        m_pid = 0;
        if (m_output >= 0)
            close(m_output);
        m_output = -1;
    }

    pid_t m_pid = 0;
    int m_output = -1;
    int m_port = 0;
    int m_exitStatus = -1;
    std::string m_baseUrl;
};

} // namespace Testing
