/*
 * Supplies the Amplitude client with a function that posts JSON and reports the answer through a
 * callback.
 */
#include "TarnModules/Analytics/AnalyticsHttpTransport.h"

#include "Engine/Platform/Http.h"

namespace TarnModules::Analytics
{
namespace
{

// Parameters are taken by value because the coroutine outlives its caller's arguments once it
// suspends.
Engine::Task<void> PostAndAnswer(std::string url, std::string body,
                                 std::function<void(External::Amplitude::HttpAnswer)> done)
{
    Engine::HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "*/*"}};
    request.body = std::move(body);
    Engine::HttpResponse response = co_await Engine::Http::Send(std::move(request));
    // Status 0 tells the receiver that the network failed and no HTTP status applies.
    done({response.networkError ? 0 : response.status, std::move(response.body)});
}

} // namespace

External::Amplitude::HttpPost EngineHttpTransport()
{
    return [](const std::string& url, const std::string& body,
              std::function<void(External::Amplitude::HttpAnswer)> done)
    { (void)PostAndAnswer(url, body, std::move(done)); };
}

} // namespace TarnModules::Analytics
