/*
 * Checks the free bombs after the frame's updates while the match runs and moves a lost one back
 * to the reset position.
 */
#include "Game/Match/KeepTheBombVisible.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Physics/Rigidbody.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/GameFinished.h"
#include "GameModules/Frame/ObjectTracker.h"

#include <cmath>

namespace Game
{

void KeepTheBombVisible::LateUpdate()
{
    if (IsMatchOver())
        return;
    for (Bomb* bomb : ObjectTracker::Get<Bomb>())
    {
        if (!bomb || bomb->IsAttached())
            continue;
        const Engine::Vector3 p = bomb->GetTransform().Position();
        // The limits are inclusive and must all hold: with a maxHorizontalDistance of 8, a bomb at
        // x = -8 stays and one at x = -8.1 is moved.
        if (bomb->UnderWaterTimer() <= maxUnderWaterTime && std::abs(p.x) <= maxHorizontalDistance &&
            std::abs(p.z) <= maxVerticatDistance)
            continue;
        // The velocity is kept on purpose.
        if (auto* body = bomb->GetComponent<Engine::Rigidbody>())
            body->MovePosition(RESET_POSITION);
        else
            bomb->GetTransform().SetPosition(RESET_POSITION);
        // Otherwise a bomb reset for its time under water could still exceed the limit on the next
        // frame and be moved again.
        bomb->SetUnderWaterTimer(0.0f);
    }
}

} // namespace Game
