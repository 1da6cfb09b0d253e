#include "GameModules/Scenes/PinkTransitionController.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Scenes/SceneManager.h"

namespace Game
{

void PinkTransitionController::Play(const std::shared_ptr<const Engine::AnimationClip>& clip)
{
    if (!m_animation || !clip)
        return;
    m_animation->Stop();
    m_animation->SetClip(clip);
    m_animation->SetPlayAutomatically(true);
    m_animation->Play(clip->Name());
}

void PinkTransitionController::PlayAppearance()
{
    Play(m_appearanceClip);
}

void PinkTransitionController::PlayDisappearance()
{
    Play(m_disappearanceClip);
}

void PinkTransitionController::SetAppearedState()
{
    if (!m_animation || !m_disappearanceClip)
        return;
    m_animation->SetClip(m_disappearanceClip);
    m_animation->Play(m_disappearanceClip->Name());
    m_animation->SetTime(0.0f);
    m_animation->Sample();
    m_animation->Stop();
    // A cover made while a scene is being built is enabled only after this: it must not then
    // start its default clip by itself.
    m_animation->SetPlayAutomatically(false);
}

void PinkTransitionController::OnAppeared()
{
    // A callback may add others; those run from the next appearance on.
    const std::vector<std::function<void()>> callbacks = onAppeared;
    for (const auto& callback : callbacks)
        if (callback)
            callback();
    if (autoCloseOnAppearance)
        PlayDisappearance();
}

void PinkTransitionController::OnDisappeared()
{
    const std::vector<std::function<void()>> callbacks = onDisappeared;
    for (const auto& callback : callbacks)
        if (callback)
            callback();
    if (autoDestroyOnDisappearance)
        Engine::Destroy(GetGameObject());
}

void PinkTransitionController::OnEnable()
{
    // A cover made while a scene is being built (the start-up scene's) hears that scene's own
    // loaded notice; it waits for the scene it hides the switch to.
    m_sceneWhenMade = Engine::SceneManager::Instance().GetActiveScene().id;
    m_loadedListener = Engine::SceneManager::Instance().AddLoadedListener(
        [handle = Engine::Ref<PinkTransitionController>(this)](Engine::Scene scene, Engine::LoadSceneMode)
        {
            if (!handle || !handle->autoCloseOnSceneLoad || scene.id == handle->m_sceneWhenMade)
                return;
            const Engine::SceneManager& engine = Engine::SceneManager::Instance();
            // Additive scenes that do not become active (popups) leave the cover in place.
            if (!scene.IsLoaded() || !(engine.GetActiveScene() == scene))
                return;
            handle->StopListening();
            handle->PlayDisappearance();
        });
}

void PinkTransitionController::OnDisable()
{
    StopListening();
}

void PinkTransitionController::StopListening()
{
    if (m_loadedListener == 0)
        return;
    if (Engine::World* world = Engine::World::TryCurrent(); world && !world->IsTearingDown())
        Engine::SceneManager::Instance().RemoveListener(m_loadedListener);
    m_loadedListener = 0;
}

} // namespace Game
