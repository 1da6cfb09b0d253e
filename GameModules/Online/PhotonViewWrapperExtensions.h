#pragma once
// Attaching view wrappers to the objects of a scene, and switching off the service's own
// per-object networking for objects that the match wrappers run.

#include "Engine/Core/GameObject.h"
#include "GameModules/Online/PhotonViewWrapper.h"

namespace Game
{

// Operations on objects of a scene.
namespace PhotonViewWrapperExtensions
{
// The object's view wrapper; made when absent and `createIfAbsent`, else null.
PhotonViewWrapper* GetPhotonViewWrapper(Engine::GameObject& gameObject, bool createIfAbsent);
PhotonViewWrapper& InjectPhotonViewWrapper(Engine::GameObject& gameObject, PhotonWrapper* photonWrapper);
// Injects into the object of every network view among the object and its descendants
// (inactive ones too).
void InjectPhotonViewWrapperInChildren(Engine::GameObject& gameObject, PhotonWrapper* photonWrapper);
// Disables every network view and every state-streaming service component among the object
// and its descendants (inactive ones too).
void DisableAllPhotonViewsInChildren(Engine::GameObject& gameObject);
void InjectPhotonViewWrapperInSameScene(Engine::GameObject& gameObject, PhotonWrapper* photonWrapper);
void DisableAllPhotonViewsInSameScene(Engine::GameObject& gameObject);
} // namespace PhotonViewWrapperExtensions

} // namespace Game
