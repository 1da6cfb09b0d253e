/*
 * Recolours chosen material slots of an object's renderers. The first colour request scans the
 * renderers and records which slot belongs to which change; later requests reuse that list. The
 * public methods differ only in the function they hand to Apply, which picks a colour for each
 * change.
 */
#include "Game/Match/ChangedColors.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Game/Match/PlayerId.h"

namespace Game
{

Engine::Color ChangedColors::Change::GetColorByPlayerId(int32_t id) const noexcept
{
    if (id == PlayerId::LocalPlayer)
        return playerColor;
    if (id == PlayerId::Bot)
        return enemyColor;
    return neutralColor;
}

void ChangedColors::Awake()
{
    if (!playerId)
        playerId = GetComponent<PlayerId>();
}

void ChangedColors::Prepare()
{
    if (m_initialized)
        return;
    // The scan happens once, so renderers or changes added after the first colour request are not
    // picked up.
    m_initialized = true;
    std::vector<Engine::MeshRenderer*, Engine::PoolAllocator<Engine::MeshRenderer*>> renderers;
    GetGameObject().GetComponentsInChildren(renderers, true);
    for (Engine::MeshRenderer* renderer : renderers)
        for (int slot = 0; slot < renderer->MaterialCount(); ++slot)
        {
            // Read before the copy is made: afterwards the slot holds the copy.
            const Engine::Material* shared = renderer->SharedMaterial(slot).get();
            int matched = -1;
            for (size_t i = 0; i < changes.size(); ++i)
                if (shared && changes[i].originalMaterial.get() == shared)
                    matched = static_cast<int>(i); // a later match replaces an earlier one
            if (matched < 0)
                continue;
            (void)renderer->GetMaterial(slot);
            // Storing an index instead of the colours means that edits to a change's colours show
            // at the next request.
            m_changedMaterials.push_back({renderer, slot, static_cast<size_t>(matched)});
        }
}

template <class ColorOf> void ChangedColors::Apply(ColorOf colorOf)
{
    Prepare();
    // Renderers destroyed since the scan are skipped, and so are indices left beyond the end of a
    // shortened list of changes.
    for (const Mapped& mapped : m_changedMaterials)
        if (Engine::MeshRenderer* renderer = mapped.renderer.Get())
            if (mapped.change < changes.size())
                renderer->GetMaterial(mapped.slot)->SetColor(colorOf(changes[mapped.change]));
}

void ChangedColors::ShowPlayerColor()
{
    // Without a PlayerId the object counts as neutral.
    const int32_t id = playerId ? playerId->Id : PlayerId::Neutral;
    Apply([id](const Change& change) { return change.GetColorByPlayerId(id); });
}

void ChangedColors::ShowNeutralColor()
{
    Apply([](const Change& change) { return change.neutralColor; });
}

void ChangedColors::ShowColor(const Engine::Color& color)
{
    Apply([&color](const Change&) { return color; });
}

} // namespace Game
