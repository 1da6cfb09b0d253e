#pragma once
// Building ships from their definitions, finding docked ships under a screen point, and line
// of sight. Shared by the docks, the launcher, the bot, the lobby and the editor.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Math.h"
#include "Engine/Physics/Physics.h"

#include <array>
#include <cstdint>

namespace Engine
{
class Camera;
}

namespace Game
{

class Ship;
class SelectableShipMarker;
struct ShipDef;
struct ShipsConfig;

class Operations
{
public:
    static constexpr int HITS_BUFFER_SIZE = 5; // hits examined by pointing and sight queries

    // Builds a ship on the sea: the hull, then each attachment on its slot, sides and passive
    // flags set, slot markers hidden. Null (logged) for a hull id outside the catalogue;
    // attachments whose id or slot is outside the lists are skipped and logged.
    static Ship* InstantiateShip(const ShipDef& shipDef, const ShipsConfig& config, Engine::Transform* parent,
                                 const Engine::Vector3& position, const Engine::Quaternion& rotation,
                                 int32_t playerId, bool passive);
    // A display-only ship: passive and kinematic; slot markers shown on request.
    static Ship* InstantiateNonSelectableShip(const ShipDef& shipDef, const ShipsConfig& config,
                                              Engine::Transform* parent, const Engine::Vector3& position,
                                              const Engine::Quaternion& rotation, int32_t playerId,
                                              bool showSlots);
    // A display-only ship that can be picked with the finger.
    static SelectableShipMarker* InstantiateSelectableShip(const ShipDef& shipDef, const ShipsConfig& config,
                                                           Engine::Transform* parent,
                                                           const Engine::Vector3& position,
                                                           const Engine::Quaternion& rotation,
                                                           int32_t playerId, bool showSlots);

    // The camera that turns screen points into rays; null when there is none.
    [[nodiscard]] static Engine::Camera* PointingCamera();

    // The first T (on a hit collider's object or its ancestors) among at most 5 ray hits,
    // taken in the order the physics reports them.
    template <class T>
    static bool IsPointingAtSelectableComponent(const Engine::Vector2& screenPoint,
                                                Engine::LayerMask shipMask, T*& marker)
    {
        marker = nullptr;
        const int count = CastPointingRay(screenPoint, shipMask);
        for (int i = 0; i < count; ++i)
            if (Engine::Collider* collider = m_hitsBuffer[static_cast<size_t>(i)].collider)
                if ((marker = ComponentInParent<T>(*collider)) != nullptr)
                    return true;
        return false;
    }
    static bool IsPointingAtSelectableShip(const Engine::Vector2& screenPoint, Engine::LayerMask shipMask,
                                           SelectableShipMarker*& marker);

    // True when the points are within `maxDistance` and no collider of `obstaclesMask` lies
    // between them.
    static bool CanSeeEachOther(const Engine::Transform& tr1, const Engine::Transform& tr2, float maxDistance,
                                Engine::LayerMask obstaclesMask);
    static bool CanSeeEachOther(const Engine::Vector3& p1, const Engine::Vector3& p2, float maxDistance,
                                Engine::LayerMask obstaclesMask);
    static bool CanSeeEachOtherFast(const Engine::Vector3& p1, const Engine::Vector3& p2,
                                    Engine::LayerMask obstaclesMask, float maxDistance)
    {
        return CanSeeEachOther(p1, p2, maxDistance, obstaclesMask);
    }

private:
    // Casts the camera ray into the shared buffer; answers how many hits it holds.
    static int CastPointingRay(const Engine::Vector2& screenPoint, Engine::LayerMask mask);
    template <class T> static T* ComponentInParent(Engine::Collider& collider);

    static std::array<Engine::RaycastHit, HITS_BUFFER_SIZE> m_hitsBuffer;
};

} // namespace Game

#include "Engine/Physics/Collider.h"

template <class T> T* Game::Operations::ComponentInParent(Engine::Collider& collider)
{
    return collider.GetGameObject().GetComponentInParent<T>();
}
