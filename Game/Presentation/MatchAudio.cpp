/*
 * Turns changes in the match into sounds, partly by polling in LateUpdate and partly by handling
 * bus events. Polling compares tracked objects with what was remembered at the last look, so a
 * difference is heard once. OnEnable runs the same polling with a null audio service, which fills
 * that memory silently. Play and PlayAt drop the request when the service or template is missing,
 * so the detection code updates its memory either way.
 */
#include "Game/Presentation/MatchAudio.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"
#include "Game/Match/Bumper.h"
#include "Game/Match/Cannonball.h"
#include "Game/Match/HarpoonProjectile.h"
#include "Game/Match/HarpoonShooter.h"
#include "Game/Match/MatchRules.h"
#include "Game/Match/Saw.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipAttachment.h"
#include "Game/Presentation/IAudioManager.h"
#include "GameModules/Frame/GameEvents.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "GameModules/Frame/Services.h"

#include <algorithm>
#include <string>

namespace Game
{
namespace
{

constexpr size_t ExpectedCount = 64; // reserved so that a busy sea does not grow the lists

// True when `item` was not yet in `known` (it is then added).
template <class T> bool Remember(std::vector<Engine::Ref<T>>& known, T& item)
{
    // Asking also records the item, so a caller must test its other conditions first: a passive
    // ship recorded too early would stay silent when it becomes active.
    for (const Engine::Ref<T>& entry : known)
        if (entry.Is(&item))
            return false;
    known.emplace_back(&item);
    return true;
}

void LoadDefault(Engine::Template& sound, const char* path, std::string& missing)
{
    if (!sound)
        sound = Engine::Templates::Load(path);
    // Tested again after the load, so a path is listed only when loading failed too. The separator
    // is added from the second path on.
    if (!sound)
        missing += std::string(missing.empty() ? "" : ", ") + path;
}

} // namespace

void MatchAudio::Awake()
{
    std::string missing;
    LoadDefault(launchSound, "Sounds/Launch", missing);
    LoadDefault(cannonShotSound, "Sounds/CannonShot", missing);
    LoadDefault(harpoonThrowSound, "Sounds/HarpoonThrow", missing);
    LoadDefault(sawGrindSound, "Sounds/SawGrind", missing);
    LoadDefault(bumperThudSound, "Sounds/BumperThud", missing);
    LoadDefault(explosionSound, "Sounds/Explosion", missing);
    LoadDefault(victorySound, "Sounds/Victory", missing);
    LoadDefault(defeatSound, "Sounds/Defeat", missing);
    LoadDefault(refusedSound, "Sounds/Refused", missing);
    if (!missing.empty())
        Engine::Log::Warning("[Audio] MatchAudio: no sound template " + missing + "; those stay silent");
    m_launchedShips.reserve(ExpectedCount);
    m_cannonballs.reserve(ExpectedCount);
    m_attachments.reserve(ExpectedCount);
}

void MatchAudio::OnEnable()
{
    // Listen goes first to drop dead entries and add new ones. HearAttachments then refreshes
    // entries kept from before a disable, so a harpoon thrown meanwhile is not played late.
    Listen(nullptr);
    (void)HearAttachments(nullptr); // remembers the current harpoons and reload timers
    // Far above the interval, so the first cutting saw is heard at once.
    m_sinceGrind = 1e9f;
    IEventBus* bus = Services::Get<IEventBus>();
    if (!bus)
        return;
    m_subscriptions.Subscribe<OnShipKilled>(*bus,
                                            [this](const OnShipKilled& e)
                                            {
                                                // Looked up at each event rather than captured, so a
                                                // service registered after enabling is still used.
                                                IAudioManager* audio = Services::Get<IAudioManager>();
                                                // The reference may be empty by the time the event
                                                // is handled; the explosion then plays without a
                                                // position.
                                                if (const Ship* ship = e.killed.Get())
                                                    PlayAt(audio, explosionSound,
                                                           ship->GetTransform().Position());
                                                else
                                                    Play(audio, explosionSound);
                                            });
    m_subscriptions.Subscribe<OnGameFinished>(
        *bus, [this](const OnGameFinished& e)
        { Play(Services::Get<IAudioManager>(), e.localPlayerWon ? victorySound : defeatSound); });
    m_subscriptions.Subscribe<OnNotEnoughEnergy>(*bus, [this](const OnNotEnoughEnergy&) { PlayRefused(); });
}

void MatchAudio::PlayRefused()
{
    Play(Services::Get<IAudioManager>(), refusedSound);
}

void MatchAudio::OnDisable()
{
    // The handlers capture this component, so they must not stay subscribed. The remembered lists
    // are kept for the next enable.
    m_subscriptions.Unsubscribe();
}

void MatchAudio::LateUpdate()
{
    IAudioManager* audio = Services::Get<IAudioManager>();
    Listen(audio);
    m_sinceGrind += Engine::Time::DeltaTime();
    // HearAttachments must stay on the left: it also plays and records bumpers and harpoons, and
    // the other order would skip it while the interval runs. With 0.6 s and frames of 0.25 s, the
    // grind restarts on the third frame, at 0.75 s.
    if (HearAttachments(audio) && m_sinceGrind >= sawGrindInterval)
    {
        Play(audio, sawGrindSound);
        m_sinceGrind = 0.0f;
    }
}

void MatchAudio::Listen(IAudioManager* audio)
{
    // Dead references go first, so the lists searched below hold live objects and do not grow with
    // every object of the match.
    std::erase_if(m_launchedShips, [](const Engine::Ref<Ship>& ship) { return !ship; });
    std::erase_if(m_cannonballs, [](const Engine::Ref<Cannonball>& ball) { return !ball; });
    std::erase_if(m_attachments, [](const WatchedAttachment& w) { return !w.attachment; });
    HearLaunches(audio);
    HearCannonballs(audio);
    WatchNewAttachments();
}

void MatchAudio::HearLaunches(IAudioManager* audio)
{
    // A ship is heard once, when first seen active; passive ones may still become active.
    for (Ship* ship : ObjectTracker::Get<Ship>())
        if (ship && !IsPassiveObject(ship->GetGameObject()) && Remember(m_launchedShips, *ship))
            PlayAt(audio, launchSound, ship->GetTransform().Position());
}

void MatchAudio::HearCannonballs(IAudioManager* audio)
{
    for (Cannonball* ball : ObjectTracker::Get<Cannonball>())
        if (ball && Remember(m_cannonballs, *ball))
            PlayAt(audio, cannonShotSound, ball->GetTransform().Position());
}

void MatchAudio::WatchNewAttachments()
{
    for (ShipAttachment* attachment : ObjectTracker::Get<ShipAttachment>())
    {
        if (!attachment ||
            std::any_of(m_attachments.begin(), m_attachments.end(),
                        [attachment](const WatchedAttachment& w) { return w.attachment.Is(attachment); }))
            continue;
        WatchedAttachment& w = m_attachments.emplace_back();
        w.attachment = attachment;
        w.saw = attachment->GetComponent<Saw>();
        w.bumper = attachment->GetComponent<Bumper>();
        w.harpoonShooter = attachment->GetComponent<HarpoonShooter>();
        // Starting from the present values keeps a bumper already reloading, or a harpoon already
        // loaded, from being heard as new.
        if (const Bumper* bumper = w.bumper.Get())
            w.bumperReload = bumper->ReloadTimer();
        if (const HarpoonShooter* shooter = w.harpoonShooter.Get())
            w.harpoon = shooter->CurrentHarpoon();
    }
}

bool MatchAudio::HearAttachments(IAudioManager* audio)
{
    // A cutting saw does not end the loop early, because the bumpers and harpoons of the remaining
    // entries still need their look.
    bool anyCutting = false;
    for (WatchedAttachment& w : m_attachments)
    {
        // A saw on an inactive object keeps its last state forever: only running saws count.
        if (const Saw* saw = w.saw.Get())
            anyCutting = anyCutting || (saw->IsActiveAndEnabled() && saw->IsCutting());
        if (const Bumper* bumper = w.bumper.Get())
        {
            const float reload = bumper->ReloadTimer();
            // Only a rise counts: from 0.1 to 1.5 is a blow, while 1.5 to 1.4 just updates the
            // memory.
            if (reload > w.bumperReload)
                PlayAt(audio, bumperThudSound, bumper->GetTransform().Position());
            w.bumperReload = reload;
        }
        if (const HarpoonShooter* shooter = w.harpoonShooter.Get())
        {
            HarpoonProjectile* harpoon = shooter->CurrentHarpoon();
            // An empty launcher leaves the last harpoon remembered, so the same one seen again
            // stays silent.
            if (harpoon && !w.harpoon.Is(harpoon))
            {
                PlayAt(audio, harpoonThrowSound, shooter->GetTransform().Position());
                w.harpoon = harpoon;
            }
        }
    }
    return anyCutting;
}

void MatchAudio::Play(IAudioManager* audio, const Engine::Template& sound)
{
    if (audio && sound)
        audio->PlaySoundTemplate(sound, 0.0f);
}

float MatchAudio::PanOf(const Engine::Vector3& where)
{
    const Engine::Camera* camera = Engine::Camera::Main();
    if (!camera)
        return 0.0f;
    const Engine::Vector3 screen = camera->WorldToScreenPoint(where);
    // At least 1, so a zero width cannot divide by zero. On a screen 1000 wide, x = 750 gives 0.75
    // and a pan of 0.4; a point off screen at 1500 would give 1.6 and is clamped to 0.8.
    const float x = screen.x / static_cast<float>(std::max(1, Engine::Screen::Width()));
    // Never hard left or right: a sound at the screen's edge still reaches both ears a little.
    return std::clamp((2.0f * x - 1.0f) * MAX_PAN, -MAX_PAN, MAX_PAN);
}

void MatchAudio::PlayAt(IAudioManager* audio, const Engine::Template& sound, const Engine::Vector3& where)
{
    // The pan is worked out only when there is something to play.
    if (audio && sound)
        audio->PlaySoundTemplateAt(sound, 0.0f, PanOf(where));
}

} // namespace Game
