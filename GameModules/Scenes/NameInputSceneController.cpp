/*
 * Takes the player's name and leaves for the lobby. Waking fills the input and hooks its change
 * event to CheckInteractable, which keeps its verdict in the confirm button's active state.
 * OnReady reads that state as its permission to go on, then reports, stores and switches scene, in
 * that order.
 */
#include "GameModules/Scenes/NameInputSceneController.h"

#include "Engine/UI/Button.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Game/Ships/LobbySceneController.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Scenes/PlayerProfile.h"
#include "GameModules/Scenes/Transition.h"
#include "GameModules/Storage/IStorage.h"

namespace Game
{

std::string NameInputSceneController::Trimmed(const std::string& text)
{
    const auto isSpace = [](char c)
    { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isSpace(text[first]))
        ++first;
    while (last > first && isSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

void NameInputSceneController::OnAwake()
{
    if (m_inputField)
    {
        if (IStorage* storage = Services::Get<IStorage>())
            m_inputField->SetText(storage->GetRef<PlayerProfile>()->name);
        m_inputField->onValueChanged.AddListener([this](const std::string&) { CheckInteractable(); });
    }
    if (onShown)
        onShown();
    // The text was filled in before the listener was added, so the button's first state is worked
    // out here.
    CheckInteractable();
}

void NameInputSceneController::CheckInteractable()
{
    const std::string name = m_inputField ? Trimmed(m_inputField->GetText()) : std::string();
    // Counts decoded characters, not bytes: "Zoë" takes four bytes in UTF-8 but counts as three.
    const bool longEnough = static_cast<int>(Engine::DecodeUtf8(name).size()) >= m_minNameLength;
    if (m_button)
        m_button->GetGameObject().SetActive(longEnough);
}

void NameInputSceneController::OnReady()
{
    // Judges the text as it is now, not as it was at the last change event.
    CheckInteractable();
    if (m_leaving || !m_button || !m_button->GetGameObject().IsActiveSelf())
        return;
    // Never reset, so a second press while the transition runs cannot store or switch again.
    m_leaving = true;
    const std::string name = Trimmed(m_inputField->GetText());
    if (onNameConfirmed)
        onNameConfirmed(name);
    if (IStorage* storage = Services::Get<IStorage>())
    {
        const std::shared_ptr<PlayerProfile> profile = storage->GetRef<PlayerProfile>();
        profile->name = name;
        storage->Commit(*profile);
    }
    Transition::SwitchTo<LobbySceneController, LobbySceneSettings>(std::make_shared<LobbySceneSettings>());
}

} // namespace Game
