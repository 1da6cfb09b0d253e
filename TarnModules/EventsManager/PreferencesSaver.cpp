/*
 * Joins save requests into one write by means of a pending flag and the time of the oldest
 * request. RequestSave sets both and looks for a live component in the current world; that
 * component's LateUpdate calls SaveNow once the delay has passed, while pause, quit and
 * destruction call it at once. With no usable component RequestSave writes directly. The state is
 * global and unlocked, so callers must share one thread.
 */
#include "TarnModules/EventsManager/PreferencesSaver.h"

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"

#include <chrono>

namespace TarnModules::EventsManager
{
namespace
{

bool g_pending = false;
double g_writeDelay = PreferencesSaver::DEFAULT_WRITE_DELAY_SECONDS;
std::chrono::steady_clock::time_point g_firstPending; // of the oldest request not yet written

// Lives on a kept object of the world that first asked; one per world.
class PreferencesSaveAtFrameEnd final : public Engine::Component
{
public:
    void LateUpdate() override
    {
        // With a delay of 2.0, requests at 0 s and 1.5 s share the write of the first frame at or
        // after 2.0 s.
        if (g_pending &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - g_firstPending).count() >=
                g_writeDelay)
            PreferencesSaver::SaveNow();
    }
    void OnApplicationPause(bool paused) override
    {
        if (paused)
            PreferencesSaver::SaveNow();
    }
    void OnApplicationQuit() override { PreferencesSaver::SaveNow(); }
    void OnDestroy() override { PreferencesSaver::SaveNow(); }
};

struct SaverObject
{
    Engine::World* world = nullptr;
    Engine::Ref<PreferencesSaveAtFrameEnd> component;
};

SaverObject g_saver;

// The saver of the current world, created on first need; null when writes must be immediate.
PreferencesSaveAtFrameEnd* CurrentSaver()
{
    Engine::World* world = Engine::World::TryCurrent();
    // Null makes RequestSave write at once, as a world in teardown cannot be relied on for another
    // frame.
    if (!world || world->IsTearingDown())
        return nullptr;
    // The saver is reused only in the world it was made for; one that Get no longer yields, or
    // that is inactive, gives way to a new object.
    if (g_saver.world == world)
        if (PreferencesSaveAtFrameEnd* existing = g_saver.component.Get();
            existing && existing->IsActiveAndEnabled())
            return existing;
    Engine::GameObject& object = world->CreateObject("EventDatabaseSaver");
    auto& component = object.AddComponent<PreferencesSaveAtFrameEnd>();
    world->KeepAcrossLoads(object);
    g_saver.world = world;
    g_saver.component = &component;
    return component.IsActiveAndEnabled() ? &component : nullptr;
}

} // namespace

void PreferencesSaver::RequestSave()
{
    // Only the first request starts the clock. If each one restarted it, a steady stream of
    // requests would put off the write without end.
    if (!g_pending)
        g_firstPending = std::chrono::steady_clock::now();
    g_pending = true;
    if (!CurrentSaver())
        SaveNow();
}

bool PreferencesSaver::SaveNow()
{
    if (!g_pending)
        return true;
    // On failure g_pending stays set, so a later trigger repeats the write; without the new start
    // time LateUpdate would retry in every frame.
    if (!Engine::PlayerPrefs::Save())
    {
        g_firstPending = std::chrono::steady_clock::now(); // try again after another delay
        return false;
    }
    g_pending = false;
    return true;
}

void PreferencesSaver::SetWriteDelay(double seconds) noexcept
{
    // Negative values and NaN fail the comparison and become 0, which makes the next LateUpdate
    // write.
    g_writeDelay = seconds > 0.0 ? seconds : 0.0;
}

bool PreferencesSaver::HasPendingSave() noexcept
{
    return g_pending;
}

} // namespace TarnModules::EventsManager
