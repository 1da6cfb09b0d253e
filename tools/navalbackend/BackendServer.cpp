/*
 * Puts a BackendService on the network through httplib or, for the hangup fault, through a bare
 * TCP socket that drops its clients. The constructor picks the plain or TLS server and installs
 * the routes, then Bind opens the port, Run blocks, and Stop ends it from another thread. Requests
 * meet the fault check first and reach the service when no fault answered them. Stop, the slow
 * fault's wait and the hangup loop share m_stopping.
 */
#include "tools/navalbackend/BackendServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace NavalBackend
{
namespace
{

// The library listens with a backlog of 5, which a crowd of clients connecting at once
// overflows (their connections then wait for retransmits); listening again raises it.
constexpr int LISTEN_BACKLOG = 1024;

// The library keeps its listening socket in a protected member, so it takes a derived class to
// reach it.
template <class Base> class Listening final : public Base
{
public:
    using Base::Base;
    void RaiseBacklog() { ::listen(this->svr_sock_, LISTEN_BACKLOG); }
};

} // namespace

std::optional<Fault> ParseFault(std::string_view name)
{
    static constexpr std::pair<std::string_view, Fault> NAMES[] = {
        {"none", Fault::None},     {"403", Fault::Status403},   {"505", Fault::Status505},
        {"500", Fault::Status500}, {"garbage", Fault::Garbage}, {"truncated", Fault::Truncated},
        {"slow", Fault::Slow},     {"hangup", Fault::Hangup},
    };
    for (const auto& [text, fault] : NAMES)
        if (text == name)
            return fault;
    return std::nullopt;
}

BackendServer::BackendServer(BackendService& service, ServerSettings settings)
    : m_service(&service), m_settings(std::move(settings))
{
    // Past this check the two are both set or both empty, which is why IsTls can look at certFile
    // alone.
    if (m_settings.certFile.empty() != m_settings.keyFile.empty())
        throw std::runtime_error("HTTPS needs both a certificate and a key");
    // m_http stays null in this mode, so Bind, Run and Stop must each check before using it.
    if (m_settings.fault == Fault::Hangup)
        return;
    if (IsTls())
        m_http = std::make_unique<Listening<httplib::SSLServer>>(m_settings.certFile.c_str(),
                                                                 m_settings.keyFile.c_str());
    else
        m_http = std::make_unique<Listening<httplib::Server>>();
    if (!m_http->is_valid())
        throw std::runtime_error("cannot use the certificate \"" + m_settings.certFile +
                                 "\" with the key \"" + m_settings.keyFile + "\"");
    const int threads = m_settings.threads;
    // The library calls this when it starts listening and deletes the pool itself. A slow fault's
    // answer occupies one of these threads while it waits.
    m_http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Bodies past this are not even read; smaller ones over the service's limit get its 400.
    m_http->set_payload_max_length(BackendService::MAX_BODY_BYTES * 4);
    m_http->set_read_timeout(10);
    m_http->set_write_timeout(10);
    m_http->set_keep_alive_timeout(1); // an idle kept connection also holds up a stop this long
    Route();
}

BackendServer::~BackendServer()
{
    // Stop leaves the hangup descriptor open, so that its number cannot be reused while RunHangup
    // may still be in accept. Run must have returned before destruction.
    Stop();
    if (m_hangupSocket >= 0)
        close(m_hangupSocket);
}

void BackendServer::Route()
{
    const auto send = [](httplib::Response& res, const Reply& reply)
    {
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType);
    };
    // Every failure of the fault modes happens before the real work, as a broken front would.
    const auto faulted = [this, send](httplib::Response& res) -> bool
    {
        // True means the reply is already written and the service must not be called. Hangup never
        // gets here, having no m_http.
        switch (m_settings.fault)
        {
        case Fault::Status403:
            send(res, BackendService::Error(403, "forbidden"));
            return true;
        case Fault::Status505:
            send(res, BackendService::Error(505, "protocol version not supported"));
            return true;
        case Fault::Status500:
            send(res, BackendService::Error(500, "internal error"));
            return true;
        case Fault::Garbage:
            res.set_content("<html>this is not the answer you are looking for", "application/json");
            return true;
        case Fault::Truncated:
            // The header promises 4096 bytes, the first call writes 13, and returning false makes
            // the library drop the connection.
            res.set_content_provider(4096, "application/json",
                                     [](size_t offset, size_t, httplib::DataSink& sink)
                                     {
                                         if (offset == 0)
                                             sink.write("{\"uuid\":\"0000", 13);
                                         return false; // hang up with most of the promised body unsent
                                     });
            return true;
        case Fault::Slow:
            WaitOrStop();
            send(res, BackendService::Error(503, "too late"));
            return true;
        default:
            return false;
        }
    };
    // The captured group is the path without its slash, so /login calls "login". Unknown names
    // match too and get the service's 400, not a 404.
    m_http->Post("/(.*)",
                 [this, send, faulted](const httplib::Request& req, httplib::Response& res)
                 {
                     if (!faulted(res))
                         send(res, m_service->Call(req.matches[1].str(), req.body));
                 });
    m_http->Get("/feeder/geo",
                [this, send, faulted](const httplib::Request& req, httplib::Response& res)
                {
                    if (!faulted(res))
                        send(res, m_service->Geo(req.remote_addr));
                });
    // Whatever else goes wrong (no route, a body past the limit) still answers JSON, and as a
    // bad request rather than a bare status.
    m_http->set_error_handler(
        [send](const httplib::Request&, httplib::Response& res)
        {
            if (res.status == 413)
                send(res, BackendService::Error(400, "the request body is too large"));
            else if (res.status == 404)
                send(res, BackendService::Error(404, "no such resource"));
            else if (res.body.empty())
                send(res, BackendService::Error(res.status, "bad request"));
        });
    m_http->set_exception_handler(
        [send](const httplib::Request&, httplib::Response& res, std::exception_ptr)
        { send(res, BackendService::Error(500, "the server could not complete the request")); });
}

int BackendServer::Bind()
{
    if (m_settings.fault != Fault::Hangup)
    {
        m_port = m_settings.port == 0
                     ? m_http->bind_to_any_port(m_settings.host)
                     : (m_http->bind_to_port(m_settings.host, m_settings.port) ? m_settings.port : -1);
        if (m_port <= 0)
            throw std::runtime_error("cannot listen on " + m_settings.host + ":" +
                                     std::to_string(m_settings.port));
        // The two Listening types share no base with RaiseBacklog, hence the casts. The socket
        // must be bound by now.
        if (auto* tls = dynamic_cast<Listening<httplib::SSLServer>*>(m_http.get()))
            tls->RaiseBacklog();
        else if (auto* plain = dynamic_cast<Listening<httplib::Server>*>(m_http.get()))
            plain->RaiseBacklog();
        return m_port;
    }
    m_hangupSocket = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    // This side closes first, so old connections linger here in TIME_WAIT; without the option a
    // restart on the same port could fail.
    setsockopt(m_hangupSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_settings.port));
    socklen_t length = sizeof address;
    // getsockname comes last, to replace a requested port 0 by the one the system chose. The host
    // must be a numeric IPv4 address: "localhost" throws. A failed socket() ends here too, since
    // bind on -1 fails.
    if (inet_pton(AF_INET, m_settings.host.c_str(), &address.sin_addr) != 1 ||
        bind(m_hangupSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_hangupSocket, LISTEN_BACKLOG) != 0 ||
        getsockname(m_hangupSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on " + m_settings.host + ":" +
                                 std::to_string(m_settings.port));
    m_port = ntohs(address.sin_port);
    return m_port;
}

void BackendServer::Run()
{
    if (m_settings.fault == Fault::Hangup)
        RunHangup();
    else
        m_http->listen_after_bind();
}

void BackendServer::RunHangup()
{
    while (!m_stopping)
    {
        const int client = accept(m_hangupSocket, nullptr, nullptr);
        if (client < 0)
        {
            if (m_stopping)
                break;
            continue;
        }
        close(client);
    }
}

void BackendServer::WaitOrStop()
{
    std::unique_lock lock(m_mutex);
    // The predicate covers spurious wakeups and a Stop that came before the wait, which then
    // returns at once.
    m_stopped.wait_for(lock, std::chrono::seconds(m_settings.faultDelaySeconds),
                       [this] { return m_stopping.load(); });
}

void BackendServer::Stop()
{
    {
        // The flag is atomic yet set under the mutex: otherwise a waiter that had just tested it,
        // but was not yet asleep, would miss the notify.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    // Slow answers are woken before this, so their threads can finish and Run need not wait out
    // the delay.
    if (m_http)
        m_http->stop();
    if (m_hangupSocket >= 0)
        shutdown(m_hangupSocket, SHUT_RDWR);
}

} // namespace NavalBackend
