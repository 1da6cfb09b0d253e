/*
 * Creates the full-screen cover for scene changes, from its template or as a bare object when that
 * fails, starts its appearance and tells callers whether it can animate at all.
 */
#include "GameModules/Scenes/Transition.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/World.h"
#include "Engine/Scenes/Templates.h"

namespace Game
{

PinkTransitionController& Transition::Show(bool autoCloseOnAppearance)
{
    PinkTransitionController* cover = nullptr;
    if (const Engine::Template coverTemplate =
            Engine::Templates::Load(PinkTransitionController::TEMPLATE_PATH))
        cover = Engine::Instantiate(coverTemplate).GetComponent<PinkTransitionController>();
    // Still null both when the template did not load and when it lacks the component.
    if (!cover)
    {
        Engine::Log::Error(std::string("[Scenes] The transition template '") +
                           PinkTransitionController::TEMPLATE_PATH +
                           "' is missing or has no PinkTransitionController");
        cover = &Engine::GameObject::Create(PinkTransitionController::TEMPLATE_PATH)
                     .AddComponent<PinkTransitionController>();
    }
    Engine::KeepAcrossLoads(cover->GetGameObject());
    cover->autoCloseOnAppearance = autoCloseOnAppearance;
    cover->autoDestroyOnDisappearance = true;
    cover->PlayAppearance();
    return *cover;
}

bool Transition::CanAnimate(const PinkTransitionController& cover) noexcept
{
    // If one of the three is missing, Transition::SwitchTo does not wait for onAppeared but
    // switches at once.
    return cover.m_animation && cover.m_appearanceClip && cover.m_disappearanceClip;
}

} // namespace Game
