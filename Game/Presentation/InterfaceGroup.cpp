/*
 * Writes one alpha into the tints of the graphics below, at once when it changes and again late in
 * every frame.
 */
#include "Game/Presentation/InterfaceGroup.h"

#include "Engine/Core/GameObject.h"
#include "Engine/UI/Graphic.h"

#include <vector>

namespace Game
{

void InterfaceGroup::SetAlpha(float alpha)
{
    m_alpha = alpha;
    ApplyToGraphics();
}

void InterfaceGroup::LateUpdate()
{
    ApplyToGraphics();
}

void InterfaceGroup::ApplyToGraphics() const
{
    std::vector<Engine::Graphic*> graphics;
    GetGameObject().GetComponentsInChildren(graphics, true);
    // The tint's alpha is replaced, not multiplied, so a graphic's own transparency there is lost;
    // graphics that already match are skipped.
    for (Engine::Graphic* graphic : graphics)
        if (graphic->Tint().a != m_alpha)
            graphic->SetTint(graphic->Tint().WithAlpha(m_alpha));
}

} // namespace Game
