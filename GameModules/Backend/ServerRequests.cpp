/*
 * Finds or creates the component that owns routine waits, and starts web requests that report back
 * through a callback. A request runs as a coroutine: StartWebRequest returns to its caller while
 * SendAndComplete waits for the answer.
 */
#include "GameModules/Backend/ServerRequests.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"

namespace Game
{
namespace
{

Engine::Ref<ServerRequestRunner> g_runner;

// Parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once StartWebRequest has returned.
Engine::Task<void> SendAndComplete(Engine::HttpRequest request,
                                   std::function<void(const Engine::HttpResponse&)> onComplete)
{
    const Engine::HttpResponse response = co_await Engine::Http::Send(std::move(request));
    // Calling an empty std::function would throw, so a request without a callback just ends here.
    if (onComplete)
        onComplete(response);
}

} // namespace

ServerRequestRunner& ServerRequests::Runner()
{
    if (ServerRequestRunner* runner = g_runner.Get())
        return *runner;
    Engine::GameObject& object = Engine::GameObject::Create("ServerRequester");
    auto& runner = object.AddComponent<ServerRequestRunner>();
    Engine::KeepAcrossLoads(object);
    g_runner = &runner;
    return runner;
}

void ServerRequests::StartCustomRoutine(Engine::Task<void> routine)
{
    // A started task keeps running without its handle; its frame lives until it ends.
    (void)routine;
}

void ServerRequests::StartWebRequest(Engine::HttpRequest request,
                                     std::function<void(const Engine::HttpResponse&)> onComplete)
{
    const Engine::Task<void> started = SendAndComplete(std::move(request), std::move(onComplete));
    (void)started;
}

} // namespace Game
