#include "GameModules/Scenes/MessagePopupController.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Text.h"
#include "TarnModules/Localization/LocalizedText.h"

namespace Game
{

void MessagePopupController::Play(const std::shared_ptr<const Engine::AnimationClip>& clip)
{
    if (!m_animation || !clip)
        return;
    m_animation->AddClip(clip);
    m_animation->Play(clip->Name());
}

void MessagePopupController::OnAwake()
{
    // The message follows the player's language while the popup is up.
    if (Engine::Text* message = m_message.Get())
    {
        using TarnModules::Localization::LocalizedText;
        auto* localized = message->GetComponent<LocalizedText>();
        if (!localized)
        {
            localized = &message->GetGameObject().AddComponent<LocalizedText>();
            localized->textWidget = message;
        }
        localized->SetIdentifier(settings().message);
    }
    Play(m_apperance);
}

void MessagePopupController::OnCloseButtonPressed()
{
    if (m_closing)
        return;
    m_closing = true;
    if (m_animation)
        m_animation->Stop();
    // Without its clip the popup would stay up for good: it closes at once instead.
    if (!m_animation || !m_disapperance)
    {
        OnDisappeared();
        return;
    }
    Play(m_disapperance);
}

void MessagePopupController::OnDisappeared()
{
    UnloadScene();
}

} // namespace Game
