#pragma once
// A chat webhook on 127.0.0.1 for the tests: a real HTTP server on a free port, in a thread of
// its own, that keeps every request it received and answers as the test asks (a status, a
// Retry-After header, a delay). Started by the constructor, stopped by the destructor.

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Testing
{

class WebhookServer
{
public:
    struct Received
    {
        std::string path;
        std::string contentType;
        std::string body;
    };

    explicit WebhookServer(int status = 200, std::string answer = "ok", int retryAfterSeconds = 0,
                           std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        m_server.Post(".*",
                      [this, status, answer, retryAfterSeconds, delay](const httplib::Request& request,
                                                                       httplib::Response& response)
                      {
                          {
                              std::lock_guard lock(m_mutex);
                              m_received.push_back(
                                  {request.path, request.get_header_value("Content-Type"), request.body});
                          }
                          if (delay.count() > 0)
                              std::this_thread::sleep_for(delay);
                          response.status = status;
                          if (retryAfterSeconds > 0)
                              response.set_header("Retry-After", std::to_string(retryAfterSeconds));
                          response.set_content(answer, "text/plain");
                      });
        // One request per connection: stopping never waits for an idle keep-alive.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("the webhook server could not bind a port");
        // Bound and listening already: a connection made before the loop runs waits in the backlog.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop before the loop runs would be missed, and the loop would wait forever.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~WebhookServer()
    {
        m_server.stop();
        m_thread.join();
    }
    WebhookServer(const WebhookServer&) = delete;
    WebhookServer& operator=(const WebhookServer&) = delete;

    // The address of the hook; the path stands for the secret part of a real webhook.
    [[nodiscard]] std::string Url() const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/services/T000/B000/secret-token";
    }
    [[nodiscard]] std::vector<Received> Requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
};

} // namespace Testing
