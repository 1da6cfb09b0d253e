#pragma once
// Makes the match audible without the match knowing about audio: it watches the object
// tracker and the game event bus and plays sound templates through the audio service.
//   launch     a tracked Ship that is not passive (docked ships and the drag preview are)
//   cannon     a new tracked Cannonball
//   harpoon    a harpoon launcher holding a new harpoon
//   saw        while any saw cuts, restarted at most every `sawGrindInterval` seconds
//   bumper     a bumper whose reload timer jumped up (it just landed a blow)
//   explosion  OnShipKilled;  victory / defeat  OnGameFinished
//   refused    OnNotEnoughEnergy, and PlayRefused for a drop that launched nothing
// What exists when it is enabled counts as already heard. Without an audio service it stays
// silent but keeps watching, so nothing old is played once one appears.

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Scenes/Templates.h"
#include "GameModules/Frame/EventBus.h"

#include <vector>

namespace Game
{

class Bumper;
class Cannonball;
class HarpoonProjectile;
class HarpoonShooter;
class IAudioManager;
class Saw;
class Ship;
class ShipAttachment;

class MatchAudio final : public Engine::Component
{
public:
    // Sound templates; those left invalid are loaded from "Sounds/<name>" on Awake.
    Engine::Template launchSound;
    Engine::Template cannonShotSound;
    Engine::Template harpoonThrowSound;
    Engine::Template sawGrindSound;
    Engine::Template bumperThudSound;
    Engine::Template explosionSound;
    Engine::Template victorySound;
    Engine::Template defeatSound;
    Engine::Template refusedSound;
    float sawGrindInterval = 0.6f; // seconds; the length of the grind clip

    // A press or a drop that launched nothing, for another reason than energy.
    void PlayRefused();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    // One weapon-bearing attachment and what was last seen of it.
    struct WatchedAttachment
    {
        Engine::Ref<ShipAttachment> attachment;
        Engine::Ref<Saw> saw;
        Engine::Ref<Bumper> bumper;
        Engine::Ref<HarpoonShooter> harpoonShooter;
        Engine::Ref<HarpoonProjectile> harpoon; // the last one heard
        float bumperReload = 0.0f;              // the bumper's reload timer at the last look
    };

    // Forgets the dead, then hears ships and cannonballs; `audio` null: remember silently.
    void Listen(IAudioManager* audio);
    void HearLaunches(IAudioManager* audio);
    void HearCannonballs(IAudioManager* audio);
    void WatchNewAttachments();
    // Answers whether any saw is cutting.
    bool HearAttachments(IAudioManager* audio);
    static void Play(IAudioManager* audio, const Engine::Template& sound);
    // Played from where it happens: panned by the point's place across the screen.
    static void PlayAt(IAudioManager* audio, const Engine::Template& sound, const Engine::Vector3& where);

public:
    static constexpr float MAX_PAN = 0.8f;
    // -MAX_PAN at the screen's left edge, MAX_PAN at its right, 0 without a camera.
    [[nodiscard]] static float PanOf(const Engine::Vector3& where);

private:
    std::vector<Engine::Ref<Ship>> m_launchedShips;     // heard, still alive
    std::vector<Engine::Ref<Cannonball>> m_cannonballs; // heard, still alive
    std::vector<WatchedAttachment> m_attachments;       // still alive
    float m_sinceGrind = 1e9f;                          // seconds since the grind last started
    Subscriptions m_subscriptions;
};

} // namespace Game
