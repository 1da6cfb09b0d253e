/*
 * Shows or hides marked elements by setting the alpha of an InterfaceGroup on each one's object to
 * 1 or 0, following one static flag.
 */
#include "Game/Presentation/InvisibleUI.h"

#include "Engine/Core/World.h"
#include "Game/Presentation/InterfaceGroup.h"

#include <vector>

namespace Game
{

void InvisibleUI::SetInvisible(bool isInvisible)
{
    // Stored before the world lookup, so the choice holds even with no current world and Awake can
    // apply it to elements made later.
    s_isInvisible = isInvisible;
    Engine::World* world = Engine::World::TryCurrent();
    if (!world)
        return;
    std::vector<InvisibleUI*> elements;
    world->FindObjectsOfType(elements, true);
    for (InvisibleUI* element : elements)
        element->Apply(isInvisible);
}

void InvisibleUI::Awake()
{
    if (s_isInvisible)
        Apply(true);
}

void InvisibleUI::Apply(bool isInvisible)
{
    if (!m_canvasGroup)
    {
        m_canvasGroup = GetComponent<InterfaceGroup>();
        if (!m_canvasGroup)
            m_canvasGroup = &GetGameObject().AddComponent<InterfaceGroup>();
    }
    m_canvasGroup->SetAlpha(isInvisible ? 0.0f : 1.0f);
}

} // namespace Game
