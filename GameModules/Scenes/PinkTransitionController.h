#pragma once
// The full-screen cover that hides a scene change: an appearance clip brings it in (its last
// frame covers the whole screen), a disappearance clip takes it away (its first frame is the
// covered screen). Events at the clips' ends call OnAppeared and OnDisappeared. The cover is
// kept across scene loads, so it outlives the switch it hides.
//
// appearing -> covered (onAppeared) -> disappearing -> gone (destroyed when asked to be)

#include "Engine/Animation/Animation.h"
#include "Engine/Animation/AnimationClip.h"
#include "Engine/Core/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace Game
{

class PinkTransitionController final : public Engine::Component
{
public:
    static constexpr const char* TEMPLATE_PATH = "PinkTransitionCanvas";

    Engine::Ref<Engine::Animation> m_animation;                       // plays the two clips
    std::shared_ptr<const Engine::AnimationClip> m_appearanceClip;    // ends fully covered
    std::shared_ptr<const Engine::AnimationClip> m_disappearanceClip; // starts fully covered
    bool autoDestroyOnDisappearance = true;           // destroy the cover once it has gone away
    bool autoCloseOnAppearance = false;               // go away as soon as it has come in
    bool autoCloseOnSceneLoad = false;                // go away when a scene has loaded and is active
    std::vector<std::function<void()>> onAppeared;    // called in order when covered
    std::vector<std::function<void()>> onDisappeared; // called in order when gone

    void PlayAppearance();
    void PlayDisappearance();
    // Shows the covered screen at once, without animating in.
    void SetAppearedState();
    // Called by the event at the end of the appearance clip.
    void OnAppeared();
    // Called by the event at the end of the disappearance clip.
    void OnDisappeared();

    void OnEnable() override;
    void OnDisable() override;

private:
    void Play(const std::shared_ptr<const Engine::AnimationClip>& clip);
    void StopListening();

    int m_loadedListener = 0; // the engine's scene-loaded listener while enabled, else 0
    int m_sceneWhenMade = 0;  // the scene active when the cover came up; its own load is not the awaited one
};

} // namespace Game
