#pragma once
// Side colouring: the materials of an object's renderers that match a listed original
// material get per-renderer copies whose colour shows the side (player, enemy, neutral) or
// any colour asked for.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine
{
class Material;
class MeshRenderer;
} // namespace Engine

namespace Game
{

class PlayerId;

class ChangedColors final : public Engine::Component
{
public:
    struct Change
    {
        std::shared_ptr<Engine::Material> originalMaterial;
        Engine::Color playerColor;
        Engine::Color enemyColor;
        Engine::Color neutralColor;

        // playerColor for the local player, enemyColor for the bot, neutralColor otherwise.
        [[nodiscard]] Engine::Color GetColorByPlayerId(int32_t playerId) const noexcept;
    };

    std::vector<Change, Engine::PoolAllocator<Change>> changes; // pooled: every ship spawned has its own
    Engine::Ref<PlayerId> playerId;                             // taken from the same object when empty

    void ShowPlayerColor();
    void ShowNeutralColor();
    void ShowColor(const Engine::Color& color);

    // Renderer slots that take part, after the first colour change.
    [[nodiscard]] size_t ChangedMaterialCount() const noexcept { return m_changedMaterials.size(); }
    [[nodiscard]] bool IsInitialized() const noexcept { return m_initialized; }

    void Awake() override;

private:
    struct Mapped
    {
        Engine::Ref<Engine::MeshRenderer> renderer;
        int slot;
        size_t change; // index into `changes`
    };
    void Prepare();
    template <class ColorOf> void Apply(ColorOf colorOf);

    bool m_initialized = false;
    // the renderer's own copy of the slot's material; pooled like `changes`
    std::vector<Mapped, Engine::PoolAllocator<Mapped>> m_changedMaterials;
};

} // namespace Game
