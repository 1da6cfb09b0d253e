#pragma once
// A rectangle of solid colour or of a sprite, stretched (simple) or nine-sliced (the sprite's
// borders keep their size, the middle stretches).

#include "Engine/UI/CanvasTexture.h"
#include "Engine/UI/Graphic.h"

#include <optional>

namespace Engine
{

enum class ImageType
{
    Simple,
    Sliced,
};

class Image : public Graphic
{
public:
    [[nodiscard]] const std::optional<Sprite>& GetSprite() const noexcept { return m_sprite; }
    void SetSprite(std::optional<Sprite> sprite);
    [[nodiscard]] ImageType Type() const noexcept { return m_type; }
    void SetType(ImageType type);

    [[nodiscard]] std::shared_ptr<const CanvasTexture> MainTexture() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::optional<Sprite> m_sprite;
    ImageType m_type = ImageType::Simple;
};

} // namespace Engine
