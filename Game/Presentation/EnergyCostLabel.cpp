#include "Game/Presentation/EnergyCostLabel.h"

#include "Engine/UI/Text.h"
#include "Game/Match/Health.h"
#include "Game/Match/Ship.h"

#include <cmath>
#include <memory>

namespace Game
{

void EnergyCostLabel::Refresh()
{
    if (const Health* h = health.Get(); h && h->IsDead())
    {
        GetGameObject().SetActive(false);
        return;
    }
    if (!source || !text || source->text == m_shown)
        return;
    m_shown = source->text;
    text->SetText(m_shown);
}

const Engine::Sprite& EnergyCostLabel::EnergySign()
{
    static const Engine::Sprite sign = []
    {
        constexpr int WIDTH = 12;
        constexpr int HEIGHT = 20;
        auto texture = std::make_shared<Engine::CanvasTexture>(WIDTH, HEIGHT, 0x00000000u);
        // A bolt: a band from the top right down to the middle, then from the middle to the
        // bottom left, drawn row by row (rows go bottom to top).
        for (int y = 0; y < HEIGHT; ++y)
        {
            const float t = static_cast<float>(y) / (HEIGHT - 1); // 0 bottom, 1 top
            const float centre = t > 0.5f ? 2.0f + (t - 0.5f) * 2.0f * 7.0f : 3.0f + t * 2.0f * 5.0f;
            const float halfWidth = std::fabs(t - 0.5f) < 0.08f ? 4.5f : 2.0f;
            for (int x = 0; x < WIDTH; ++x)
                if (std::fabs(static_cast<float>(x) - centre) <= halfWidth)
                    texture->SetPixel(x, y, 0xFFD22EFFu);
        }
        return Engine::Sprite::FromTexture(std::move(texture));
    }();
    return sign;
}

} // namespace Game
