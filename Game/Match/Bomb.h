#pragma once
// The bomb between the two sides: free and neutral, or in tow behind the ship that touched it
// while sailing in the water, welded to it and shown in its side's colour until it dies.

#include "Engine/Core/Component.h"
#include "Engine/Scenes/Templates.h"
#include "GameModules/Frame/EventBus.h"

#include <cstdint>
#include <functional>

namespace Engine
{
class Rigidbody;
class FixedJoint;
} // namespace Engine

namespace Game
{

class Ship;
class FloatingObject;
struct OnGameFinished;

class Bomb final : public Engine::Component
{
public:
    static constexpr float UNDER_WATER_HEIGHT = -0.3f; // below this the bomb counts as under water

    Engine::Template explosionEffectTemplate; // made where the bomb is when the match ends
    float escapeIfUnderTheShipForce = 5.0f;   // sideways push from under a ship; <= 0 disables it
    // While in tow the bomb hangs on the tower's bow: its weight and drag there tip the hull
    // and turn it. Kilograms and linear drag in tow; below 0 keeps the free bomb's own.
    float massInTow = -1.0f;
    float dragInTow = -1.0f;
    // The tow point: moved across onto the towing hull's centre line before it is welded, so
    // that its drag slows the ship without turning it.
    bool towOnCentreLine = false;
    // False: its own gravity is off while in tow, so that its mass slows the tower (through
    // its drag) without weighing on the bow.
    bool weighsInTow = true;
    // Called when the shown side changes (the colour switcher listens); gets the new side.
    std::function<void(int32_t side)> onSideShown;

    void TryToAttach(Engine::Rigidbody* otherBody);
    void Escape(Engine::Rigidbody& otherBody);
    void Attach(Ship& target);
    void Detach();

    [[nodiscard]] bool IsAttached() const noexcept { return m_attached; }
    [[nodiscard]] Ship* TowingShip() const noexcept { return m_ship.Get(); }
    [[nodiscard]] bool UnderWater() const;
    [[nodiscard]] float UnderWaterTimer() const noexcept { return m_underWaterTimer; }
    void SetUnderWaterTimer(float seconds) noexcept { m_underWaterTimer = seconds; }
    // Side whose colour is shown: the towing ship's, or Neutral (0).
    [[nodiscard]] int32_t ShownSide() const noexcept { return m_shownSide; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnCollisionStay(const Engine::Collision& collision) override;

private:
    void ShowSide(int32_t side);
    void OnGameFinished(const Game::OnGameFinished& record);

    Engine::Ref<Engine::Rigidbody> m_body;
    Engine::Ref<FloatingObject> m_floating;
    Engine::Ref<Ship> m_ship;
    Engine::Ref<Engine::FixedJoint> m_joint;
    SubscriptionPtr m_gameFinishedSubscription;
    bool m_attached = false;
    float m_freeMass = -1.0f;       // the mass to restore on release; < 0 while untouched
    float m_underWaterTimer = 0.0f; // seconds continuously under water
    int32_t m_shownSide = 0;
};

} // namespace Game
