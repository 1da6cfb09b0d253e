#include "Game/Presentation/HealthBar.h"

#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Match/Health.h"
#include "Game/Match/Passive.h"

namespace Game
{

void HealthBar::OnEnable()
{
    if (!passive && health)
        passive = health->GetComponent<Passive>();
    if (Engine::Image* image = fill.Get())
        if (Engine::Transform* parent = image->GetTransform().Parent())
            m_visual = &parent->GetGameObject();
    SetShown(false);
}

void HealthBar::Update()
{
    const Health* h = health.Get();
    if (!h || IsSetPassive(passive.Get()) || h->Value() >= HIDDEN_ABOVE * h->FullValue())
    {
        SetShown(false);
        return;
    }
    SetShown(true);
    m_fillAmount = h->Value() / h->FullValue();
    // The engine's images have no filled kind: the fill's x scale carries the amount, and
    // since the interface draws rectangles unscaled, its right anchor shows it.
    if (Engine::Image* image = fill.Get())
    {
        image->GetTransform().SetLocalScale({m_fillAmount, 1.0f, 1.0f});
        if (auto* rect = image->GetComponent<Engine::RectTransform>())
        {
            rect->SetAnchors({0.0f, 0.0f}, {m_fillAmount, 1.0f});
            rect->SetSizeDelta({0.0f, 0.0f});
            rect->SetAnchoredPosition({0.0f, 0.0f});
        }
    }
}

void HealthBar::SetShown(bool shown)
{
    if (Engine::GameObject* visual = m_visual.Get())
        if (visual->IsActiveSelf() != shown)
            visual->SetActive(shown);
}

} // namespace Game
