#pragma once
// Removes a body that leaves the sea sideways: beyond the distance limits, after 6 seconds of
// continuous border contact, or at once when it touches a border while heading outwards.
// Removal kills the body's Health when it has one, else destroys the object.

#include "Engine/Core/Component.h"

namespace Game
{

class Health;
class Passive;

class DestroyIfTooFar final : public Engine::Component
{
public:
    static constexpr float RECENT_CONTACT_SECONDS = 0.1f; // a contact this recent counts as touching
    static constexpr float MAX_CONTACT_SECONDS = 6.0f;    // continuous contact before removal

    DestroyIfTooFar(float maxHorizontalDistance = 0.0f, float maxVerticalDistance = 0.0f) noexcept
        : m_maxHorizontalDistance(maxHorizontalDistance), m_maxVerticatDistance(maxVerticalDistance)
    {
    }

    void SetLimits(float maxHorizontalDistance, float maxVerticalDistance) noexcept
    {
        m_maxHorizontalDistance = maxHorizontalDistance;
        m_maxVerticatDistance = maxVerticalDistance;
    }
    [[nodiscard]] float MaxHorizontalDistance() const noexcept { return m_maxHorizontalDistance; }
    [[nodiscard]] float MaxVerticalDistance() const noexcept { return m_maxVerticatDistance; }
    [[nodiscard]] float TimeSinceLastBorderContact() const noexcept { return m_timeSinceLastBorderContact; }
    [[nodiscard]] float BorderContactDuration() const noexcept { return m_borderContactDurationTimer; }

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerStay(Engine::Collider& other) override;

private:
    void NoteBorderContact(const Engine::Collider& other) noexcept;
    [[nodiscard]] bool MustBeRemoved() const;
    void Remove();

    // Read every frame first; the health only on removal.
    float m_maxHorizontalDistance;                  // world units: largest allowed |x|
    float m_maxVerticatDistance;                    // world units: largest allowed |z|
    float m_timeSinceLastBorderContact = 100500.0f; // seconds
    float m_borderContactDurationTimer = -1.0f;     // seconds of the current contact
    Engine::Ref<Passive> m_passive;
    Engine::Ref<Health> m_health;
};

} // namespace Game
