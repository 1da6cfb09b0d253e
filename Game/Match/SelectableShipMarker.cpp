/*
 * Tells a docked ship's listener whether its side can afford it, and animates the ship rising into
 * place. ShowEnergyLack supplies the pool and the prices, and LateUpdate compares them each frame.
 * AnimateComingUp is separate and relies on the height stored in Awake.
 */
#include "Game/Match/SelectableShipMarker.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Tween/Tween.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/SimulationConfig.h"
#include "Game/Ships/ShipsConfig.h"

namespace Game
{

void SelectableShipMarker::Awake()
{
    // Stored before any animation moves the ship, so that repeated rises end at the same height.
    m_initialHeight = GetTransform().Position().y;
}

void SelectableShipMarker::ShowEnergyLack(PlayerEnergy* playerEnergy,
                                          std::shared_ptr<const ShipsConfig> shipsConfig)
{
    m_playerEnergy = playerEnergy;
    m_shipsConfig = std::move(shipsConfig);
    // Passing a null pool or null configuration switches the comparison off.
    m_hasPool = playerEnergy && m_shipsConfig;
}

void SelectableShipMarker::LateUpdate()
{
    if (!m_hasPool || !m_playerEnergy)
        return;
    const bool enough =
        m_playerEnergy->CurrentEnergy() >= static_cast<float>(shipDef.GetEnergyCost(*m_shipsConfig));
    // The callback runs only when the answer changes, not every frame. Energy equal to the cost
    // counts as enough, as in SpendEnergy.
    if (enough != m_wasEnoughEnergy && onAffordabilityShown)
        onAffordabilityShown(enough);
    m_wasEnoughEnergy = enough;
}

void SelectableShipMarker::AnimateComingUp(const SimulationConfig& config)
{
    const SimulationVisualsConfig& visuals = config.visuals;
    // An earlier rise must stop first, or two sequences would move the same transform.
    m_animationSequence.Kill();
    Engine::Transform& self = GetTransform();
    Engine::Vector3 start = self.Position();
    // With a resting height of 0, a depth of 5 and a bounce of 1, the ship starts at -5, rises to
    // 1 and settles at 0.
    start.y = m_initialHeight - visuals.dockComingUpDepth;
    self.SetPosition(start);
    m_animationSequence = Engine::Tween::MakeSequence();
    m_animationSequence
        .Append(Engine::Tween::MoveY(self, m_initialHeight + visuals.dockComingUpBounceHeight,
                                     visuals.dockComingUpDuration)
                    .SetEase(static_cast<Engine::Ease>(visuals.dockComingUpBounceEase)))
        .Append(Engine::Tween::MoveY(self, m_initialHeight, visuals.dockComingUpBounceDuration)
                    .SetEase(Engine::Ease::OutElastic));
    m_animationSequence.SetTarget(self);
}

void SelectableShipMarker::OnDestroy()
{
    // The sequence moves this object's transform, so it must not run on after the object is gone.
    m_animationSequence.Kill();
}

} // namespace Game
