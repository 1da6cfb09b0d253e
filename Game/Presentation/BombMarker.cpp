/*
 * Moves the ring and pointer to the bomb after each frame's updates, animates the pointer from one
 * running clock and recolours the material they share when the bomb's side changes. Once the bomb
 * is gone it destroys its own object.
 */
#include "Game/Presentation/BombMarker.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/World.h"
#include "Engine/Render/Material.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/PlayerId.h"
#include "Game/Presentation/MatchVisuals.h"

#include <cmath>

namespace Game
{

void BombMarker::LateUpdate()
{
    const Bomb* target = bomb.Get();
    if (!target)
    {
        Engine::Destroy(GetGameObject());
        return;
    }
    m_time += Engine::Time::DeltaTime();
    const Engine::Vector3 at = target->GetTransform().Position();
    if (Engine::GameObject* r = ring.Get())
        r->GetTransform().SetPosition({at.x, ringHeight, at.z});
    if (Engine::GameObject* p = pointer.Get())
    {
        const float bob = bobAmplitude * std::sin(bobSpeed * m_time);
        // A bomb below y = 0 doesn't pull the pointer down: at -1 it still floats around
        // pointerHeight.
        p->GetTransform().SetPosition({at.x, std::max(at.y, 0.0f) + pointerHeight + bob, at.z});
        p->GetTransform().SetRotation(Engine::EulerDegrees(0.0f, spinSpeed * m_time, 0.0f));
    }
    const int32_t side = target->ShownSide();
    if (side == m_shownSide || !material)
        return;
    // Recorded only when there is a material to colour, so one assigned later still gets the
    // current side's colour.
    m_shownSide = side;
    material->SetColor(side == PlayerId::LocalPlayer ? Visuals::Palette::Player
                       : side == PlayerId::Bot       ? Visuals::Palette::Enemy
                                                     : Visuals::Palette::BombNeutral);
}

} // namespace Game
