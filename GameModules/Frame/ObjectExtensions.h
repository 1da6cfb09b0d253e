#pragma once
// Small helpers on scene objects and transforms used across the game.

#include "Engine/Core/GameObject.h"

#include <algorithm>
#include <vector>

namespace Game
{

// The T on that scene object; adds one when there is none.
template <class T> T& GetOrAddComponent(Engine::GameObject& gameObject)
{
    if (T* existing = gameObject.GetComponent<T>())
        return *existing;
    return gameObject.AddComponent<T>();
}
template <class T> T& GetOrAddComponent(const Engine::Component& component)
{
    return GetOrAddComponent<T>(component.GetGameObject());
}

// Destroys the object of every direct child at the end of the frame.
void DestroyChildren(Engine::Transform& transform);
// Destroys every direct child at once, last child first.
void DestroyChildrenImmediate(Engine::Transform& transform);
// Sets the layer of the object and of all its descendants, inactive ones included; nothing
// for a missing object.
void SetLayerRecursively(Engine::GameObject* gameObject, int layerNumber);

// Sorts every T of the object's subtree (inactive ones included) with `comparer` (a strict
// "less") and gives each one's object the sibling index of its rank.
template <class T, class Comparer> void ReorderChildren(Engine::GameObject& gameObject, Comparer comparer)
{
    std::vector<T*> found;
    gameObject.GetComponentsInChildren(found, true);
    std::stable_sort(found.begin(), found.end(), [&](const T* a, const T* b) { return comparer(*a, *b); });
    for (size_t rank = 0; rank < found.size(); ++rank)
        found[rank]->GetTransform().SetSiblingIndex(static_cast<int>(rank));
}

} // namespace Game
