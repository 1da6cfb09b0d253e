/*
 * Starts two independent tweens, a rise and a fade. The object's life is tied to the rise alone:
 * its completion destroys the object, so a fade longer than floatingDuration is cut short.
 */
#include "Game/Presentation/FloatingMessage.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Tween/Tween.h"
#include "Engine/UI/Text.h"

namespace Game
{

void FloatingMessage::Start()
{
    Engine::Transform& transform = GetTransform();
    Engine::Ref<Engine::GameObject> self = &GetGameObject();
    Engine::Tween::MoveY(transform, transform.Position().y + floatingHeight, floatingDuration)
        .SetEase(floatingEase)
        .OnComplete(
            [self]
            {
                // The tween can outlast the object, so the callback holds a Ref and checks it
                // instead of keeping a raw pointer.
                if (Engine::GameObject* object = self.Get())
                    Engine::Destroy(*object);
            });
    if (Engine::Text* text = GetComponentInChildren<Engine::Text>(true))
    {
        Engine::Ref<Engine::Text> label = text;
        Engine::Tween::To([label] { return label ? label->GetColor().a : 0.0f; },
                          [label](const float& alpha)
                          {
                              if (label)
                                  label->SetColor(label->GetColor().WithAlpha(alpha));
                          },
                          0.0f, fadeOutDuration)
            .SetEase(fadeOutEase)
            .SetTarget(*text);
    }
}

} // namespace Game
