/*
 * Walks the transform hierarchy to destroy an object's children or to set one layer throughout a
 * subtree.
 */
#include "GameModules/Frame/ObjectExtensions.h"

#include "Engine/Core/World.h"

namespace Game
{

void DestroyChildren(Engine::Transform& transform)
{
    // The child list can be iterated directly because these destructions wait until the end of the
    // frame.
    for (Engine::Transform* child : transform.Children())
        Engine::Destroy(child->GetGameObject());
}

void DestroyChildrenImmediate(Engine::Transform& transform)
{
    // Each destruction detaches the child, so the list shrinks from its end.
    while (transform.ChildCount() > 0)
        Engine::DestroyImmediate(transform.GetChild(transform.ChildCount() - 1).GetGameObject());
}

void SetLayerRecursively(Engine::GameObject* gameObject, int layerNumber)
{
    // Matters for the outermost call only: the recursion passes addresses of existing objects.
    if (!gameObject)
        return;
    gameObject->SetLayer(layerNumber);
    for (Engine::Transform* child : gameObject->GetTransform().Children())
        SetLayerRecursively(&child->GetGameObject(), layerNumber);
}

} // namespace Game
