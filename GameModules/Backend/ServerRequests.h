#pragma once
// The shared runner of the backend's routines and requests: a kept scene object
// "ServerRequester" whose component owns every routine's waits, so that routines end with it.
// Requests set no timeout of their own; the HTTP client's limits end a dead transfer.

#include "Engine/Async/Task.h"
#include "Engine/Core/Component.h"
#include "Engine/Platform/Http.h"

#include <functional>

namespace Game
{

class ServerRequestRunner final : public Engine::Component
{
};

class ServerRequests
{
public:
    // The runner component, created (kept across scene loads) on first use in this world.
    [[nodiscard]] static ServerRequestRunner& Runner();
    // Lets a started routine run by itself; it owns its waits by the runner (Runner()), so it
    // ends with the runner's object.
    static void StartCustomRoutine(Engine::Task<void> routine);
    // Sends the request; `onComplete` runs on the main thread in the frame the answer completes.
    static void StartWebRequest(Engine::HttpRequest request,
                                std::function<void(const Engine::HttpResponse&)> onComplete);
};

} // namespace Game
