#include "TarnModules/EventsManager/PreferencesSaver.h"

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/PlayerPrefs.h"

namespace TarnModules::EventsManager
{
namespace
{

bool g_pending = false;

// Lives on a kept object of the world that first asked; one per world.
class PreferencesSaveAtFrameEnd final : public Engine::Component
{
public:
    void LateUpdate() override { PreferencesSaver::SaveNow(); }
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
    if (!world || world->IsTearingDown())
        return nullptr;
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
    g_pending = true;
    if (!CurrentSaver())
        SaveNow();
}

bool PreferencesSaver::SaveNow()
{
    if (!g_pending)
        return true;
    if (!Engine::PlayerPrefs::Save())
        return false;
    g_pending = false;
    return true;
}

bool PreferencesSaver::HasPendingSave() noexcept
{
    return g_pending;
}

} // namespace TarnModules::EventsManager
