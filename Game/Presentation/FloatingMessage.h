#pragma once
// A message that rises and fades, then removes itself.

#include "Engine/Core/Component.h"
#include "Engine/Tween/Easing.h"

namespace Game
{

class FloatingMessage final : public Engine::Component
{
public:
    Engine::Ease floatingEase = Engine::Ease::OutQuad;
    float floatingDuration = 1.0f; // seconds
    float floatingHeight = 1.5f;   // world units
    Engine::Ease fadeOutEase = Engine::Ease::InQuad;
    float fadeOutDuration = 1.0f; // seconds

    void Start() override;
};

} // namespace Game
