#pragma once
// A button that switches the game to the next supported language, storing it as the player's
// choice, and names the current language in that language ("Deutsch", "Русский").

#include "Engine/Core/Component.h"

namespace Game
{

class LanguageButton final : public Engine::Component
{
public:
    // Hooks the Button of this object and puts its first Text under the current-language text.
    void Awake() override;
    void OnDestroy() override;

    // The language after the current one in the list, wrapping round.
    void SwitchToNextLanguage();

private:
    int m_clickListener = 0; // on the Button of this object; 0 when there is none
};

} // namespace Game
