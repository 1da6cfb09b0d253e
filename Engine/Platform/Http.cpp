/*
 * Runs HTTP transfers on one libcurl multi handle per client without blocking. Send builds a
 * Transfer, registers it and returns its task; EarlyUpdate drives the registered transfers, and
 * for an ended one Finish fills in the response before the completion source resumes the caller. A
 * request refused before it reaches curl is completed inside Send. The limits and the extra CA
 * file are shared by the whole process and read when a request is sent, so they must be set before
 * the requests they should cover.
 */
#include "Engine/Platform/Http.h"

#include "Engine/Core/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace Engine
{
namespace
{

HttpLimits g_limits;
constexpr const char* OFFLINE_ERROR = "offline: a forked copy leaves the network to its parent";
std::filesystem::path g_extraCaFile;

// curl's global setup comes before its other calls; the flag keeps a second client from repeating
// it.
void InitializeCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

// One request, together with the memory curl points into while it runs. It lives behind a
// unique_ptr so that its address stays the same when ownership moves from m_transfers to
// m_finished.
struct HttpClient::Transfer
{
    // Null until Send has passed its early checks, and null again after GoOffline; the destructor
    // then leaves curl's handle alone.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;             // the request body; curl reads it in place
    std::filesystem::path caFile; // kept for the transfer's life
    HttpResponse response;
    size_t maxBytes = 0;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
    TaskCompletionSource<HttpResponse> completion;

    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    // Called by curl for each piece of the answer. A piece that would pass the limit is refused
    // whole: with a limit of 100 and 90 bytes held, 10 more are kept, while 11 end the transfer
    // and leave the body at 90.
    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        if (transfer.response.body.size() + bytes > transfer.maxBytes)
        {
            transfer.tooLarge = true;
            return 0; // curl ends the transfer with a write error
        }
        transfer.response.body.append(data, bytes);
        return bytes;
    }
};

HttpClient::HttpClient(World&)
{
    InitializeCurlOnce();
    m_multi = curl_multi_init();
}

HttpClient::~HttpClient()
{
    if (m_offline)
        return; // nothing of the network is ours
    // Unfinished requests abandon their waiting tasks, as the scheduler does with its own.
    for (auto& transfer : m_transfers)
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), transfer->easy);
    // The easy handles go after they have left the multi handle and before that one is cleaned up,
    // which is the order libcurl asks for.
    m_transfers.clear();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpClient::SetLimits(const HttpLimits& limits)
{
    g_limits = limits;
}

const HttpLimits& HttpClient::Limits()
{
    return g_limits;
}

void HttpClient::SetExtraCaFile(std::filesystem::path file)
{
    g_extraCaFile = std::move(file);
}

const std::filesystem::path& HttpClient::ExtraCaFile()
{
    return g_extraCaFile;
}

Task<HttpResponse> HttpClient::Send(HttpRequest request)
{
    auto transfer = std::make_unique<Transfer>();
    Task<HttpResponse> task = transfer->completion.GetTask();
    if (m_offline)
    {
        transfer->response.networkError = true;
        transfer->response.error = OFFLINE_ERROR;
        transfer->completion.SetResult(std::move(transfer->response));
        return task;
    }
    if (request.method != "GET" && request.method != "POST")
    {
        transfer->response.networkError = true;
        transfer->response.error = "unsupported method \"" + request.method + "\"";
        transfer->completion.SetResult(std::move(transfer->response));
        return task;
    }
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    transfer->body = std::move(request.body);
    transfer->maxBytes = g_limits.maxResponseBytes;
    for (const auto& [name, value] : request.headers)
        transfer->headers = curl_slist_append(transfer->headers, (name + ": " + value).c_str());
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    // Peers are always verified; an extra authority adds to the system's roots.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    transfer->caFile = request.extraCaFile.empty() ? g_extraCaFile : request.extraCaFile;
    if (!transfer->caFile.empty())
    {
        curl_easy_setopt(easy, CURLOPT_CAINFO, transfer->caFile.c_str());
        if (const char* systemRoots = curl_version_info(CURLVERSION_NOW)->capath)
            curl_easy_setopt(easy, CURLOPT_CAPATH, systemRoots);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(g_limits.connectSeconds));
    // Less than one byte a second for stallSeconds in a row ends the transfer. With the default
    // limits a silent server fails after 15 seconds, well before the total of 60.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(g_limits.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(g_limits.totalSeconds));
    if (request.method == "POST")
    {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // curl does not copy these bytes, so the pointer must lead to the transfer's own string
        // and not to the request, which is gone when Send returns. The explicit size lets the body
        // hold zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    }
    // This only registers the transfer; EarlyUpdate moves it along.
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy);
    m_transfers.push_back(std::move(transfer));
    return task;
}

// Turns curl's result code into the response. The status is read for failures too: an answer cut
// for its size can carry status 200 with networkError set, so Succeeded is false. A complete 404
// sets httpError and keeps its body.
void HttpClient::Finish(Transfer& transfer, int code)
{
    HttpResponse& response = transfer.response;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
    if (code != CURLE_OK)
    {
        response.networkError = true;
        // The size limit is checked first because curl would only speak of a write error. Next
        // comes the detailed text curl left in the buffer, and the general text for the code when
        // that is empty.
        response.error = transfer.tooLarge
                             ? "the answer is larger than " + std::to_string(transfer.maxBytes) + " bytes"
                         : transfer.errorText[0] ? transfer.errorText
                                                 : curl_easy_strerror(static_cast<CURLcode>(code));
    }
    else if (response.status >= 400)
    {
        response.httpError = true;
        response.error = "HTTP error " + std::to_string(response.status);
    }
}

void HttpClient::GoOffline()
{
    if (m_offline)
        return;
    m_offline = true;
    // The handles and the connection cache stay as they are, never cleaned up: cleaning up
    // would close the parent's TLS sessions with a goodbye on its sockets.
    m_multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> waiting = std::move(m_transfers);
    m_transfers.clear();
    for (auto& transfer : waiting)
    {
        // With a null handle the destructor skips curl's cleanup when the waiting list goes away;
        // the header list is plain memory and is still freed.
        transfer->easy = nullptr;
        transfer->response = {};
        transfer->response.networkError = true;
        transfer->response.error = OFFLINE_ERROR;
    }
    // Resumed callers may send again: those requests are answered at once.
    for (auto& transfer : waiting)
        transfer->completion.SetResult(std::move(transfer->response));
}

void HttpClient::EarlyUpdate()
{
    if (m_transfers.empty())
        return;
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer* done = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
        // The message is used before the handle is removed, because curl may drop the message on
        // removal.
        Finish(*done, message->data.result);
        curl_multi_remove_handle(multi, message->easy_handle);
        auto it = std::find_if(m_transfers.begin(), m_transfers.end(),
                               [&](const auto& t) { return t.get() == done; });
        // Kept alive past the loop, so that callers resume only when no curl message or iterator
        // into m_transfers is in use.
        m_finished.push_back(std::move(*it));
        m_transfers.erase(it);
    }
    // Resumed callers may send new requests: they land in m_transfers, not in this batch.
    for (auto& transfer : m_finished)
        transfer->completion.SetResult(std::move(transfer->response));
    // Destroys the transfers and with them their easy handles; the vector keeps its storage.
    m_finished.clear();
}

Task<HttpResponse> Http::Send(HttpRequest request)
{
    return World::Current().GetSystem<HttpClient>().Send(std::move(request));
}

} // namespace Engine
