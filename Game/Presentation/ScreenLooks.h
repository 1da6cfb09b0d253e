#pragma once
// The look of the screens around the match (start-up, lobby, ship editor, name entry, message
// popup) and of the transition cover: colours, rounded panels and buttons, titles, the
// cover's shutters and clips, the editor's attachment pictures, slot markers and effects, and
// the camera and canvas fitting that keeps every screen whole in landscape and portrait.
//
// The interface pieces (canvases, images, texts, buttons) are built headless too: they are
// what the pointer hits. 3D decoration is added only while the match visuals are enabled.
//
// Sections: palette / canvases and fitting / panels, texts and buttons / transition cover /
// editor pieces / templates.

#include "Engine/Animation/AnimationClip.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine
{
class Button;
class Camera;
class Graphic;
class Image;
class RectTransform;
} // namespace Engine

namespace Game
{
class Ship;
}

namespace Game::ScreenLooks
{

// ---- Palette
struct Palette
{
    static constexpr Engine::Color Pink{1.0f, 0.38f, 0.58f, 1.0f};
    static constexpr Engine::Color PinkDeep{0.84f, 0.19f, 0.42f, 1.0f};
    static constexpr Engine::Color Navy{0.06f, 0.12f, 0.25f, 1.0f};
    static constexpr Engine::Color NavyGlass{0.05f, 0.10f, 0.22f, 0.78f};
    static constexpr Engine::Color Gold{1.0f, 0.77f, 0.16f, 1.0f};
    static constexpr Engine::Color Cream{1.0f, 0.97f, 0.90f, 1.0f};
    static constexpr Engine::Color Sky{0.50f, 0.76f, 0.95f, 1.0f};
    static constexpr Engine::Color Valid{0.32f, 0.92f, 0.50f, 1.0f};
    static constexpr Engine::Color Invalid{1.0f, 0.33f, 0.30f, 1.0f};
    static constexpr Engine::Color Shadow{0.0f, 0.02f, 0.08f, 0.35f};
    static constexpr Engine::Color Tile{0.86f, 0.92f, 1.0f, 1.0f};
};

// ---- Canvases and fitting
// A root screen canvas laid out in canvas units whose short side is 720 (1280 x 720 in
// landscape, 720 x 1280 in portrait), sorted by `sortOrder`.
Engine::GameObject& AddScreenCanvas(const char* name, int sortOrder, Engine::Transform* parent = nullptr);

// Keeps a canvas scaler matching the screen's short side as the orientation changes.
class ShortSideScaler final : public Engine::Component
{
public:
    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    void Apply();
};

// Moves its camera, along its own viewing direction, as close to `target` as it can while
// every point of `points` (world positions) stays inside the screen less the insets (shares
// of the screen kept free for the interface). Re-fits whenever the screen's shape changes.
class FitCameraToPoints final : public Engine::Component
{
public:
    Engine::Vector3 target{0.0f};
    std::vector<Engine::Vector3> points;
    std::vector<Engine::Vector3> portraitPoints; // on a tall screen, when not empty
    float insetTop = 0.0f;                       // canvas units (the short side is 720) kept free at the top
    float insetBottom = 0.0f;                    // canvas units kept free at the bottom
    float insetSides = 24.0f;                    // canvas units kept free on each side

    void Fit();
    void Start() override { Fit(); }
    void LateUpdate() override;

private:
    int m_fittedWidth = 0;
    int m_fittedHeight = 0;
};

// Two layouts of the same transforms, one for a wide screen and one for a tall one; applied
// whenever the orientation changes.
class OrientationLayout final : public Engine::Component
{
public:
    struct Entry
    {
        Engine::Ref<Engine::Transform> transform;
        Engine::Vector3 landscape{0.0f}; // local positions
        Engine::Vector3 portrait{0.0f};
        float landscapeYaw = 0.0f; // degrees about the vertical
        float portraitYaw = 0.0f;
    };
    std::vector<Entry> entries;

    void Apply();
    void Awake() override { Apply(); }
    void LateUpdate() override;

private:
    int m_applied = -1; // 0 landscape, 1 portrait
};

[[nodiscard]] bool IsPortrait() noexcept;

// Keeps an object upright at an offset from its parent in world space, whatever the parent's
// turn: a button's picture and label stay readable when its row stands up as a column.
class UprightChild final : public Engine::Component
{
public:
    Engine::Vector3 landscapeOffset{0.0f}; // world units from the parent
    Engine::Vector3 portraitOffset{0.0f};

    void Apply();
    void Start() override { Apply(); }
    void LateUpdate() override { Apply(); }
};

// ---- Panels, texts and buttons
// A rounded rectangle `radius` canvas units round at the corners.
Engine::Image& AddRoundedImage(Engine::GameObject& object, const Engine::Color& color, int radius);
// A rectangle with a soft shadow under it; answers the body.
Engine::GameObject& AddPanel(Engine::GameObject& parent, const char* name, Engine::Vector2 anchor,
                             Engine::Vector2 pivot, Engine::Vector2 position, Engine::Vector2 size,
                             const Engine::Color& color, int radius);
Engine::Text& AddText(Engine::GameObject& object, const std::string& text, float size,
                      const Engine::Color& color,
                      Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter, bool bold = true);
// A label child covering its parent.
Engine::Text& AddLabel(Engine::GameObject& parent, const char* name, const std::string& text, float size,
                       const Engine::Color& color,
                       Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter);
// A title with a soft drop shadow, fixed at `anchor`.
Engine::Text& AddTitle(Engine::GameObject& parent, const char* name, const std::string& text, float size,
                       Engine::Vector2 anchor, Engine::Vector2 position, Engine::Vector2 box);
// A pill button with a shadow and a bold label; the button's target graphic is its body.
Engine::Button& AddButton(Engine::GameObject& parent, const char* name, const std::string& label,
                          Engine::Vector2 anchor, Engine::Vector2 pivot, Engine::Vector2 position,
                          Engine::Vector2 size, const Engine::Color& fill, const Engine::Color& textColor,
                          float fontSize);
// A full-screen transparent element that hears the pointer.
Engine::GameObject& AddInputSurface(Engine::GameObject& canvas, const char* name);

// The energy icon the "<sprite=0>" tags show.
void UseEnergySprite(Engine::Text& text);

// ---- Transition cover
// Builds the "PinkTransitionCanvas" template on `root`: two pink shutters that close over the
// screen and the game's emblem; its clips end with the controller's events.
void BuildTransitionCover(Engine::GameObject& root);
// The cover's closing share at `time` seconds into the appearance (0 open, 1 covered).
inline constexpr float COVER_SECONDS = 0.45f;

// ---- Editor pieces
// The read-out's refusal: a shake and a red flash of `panel` and `text`.
[[nodiscard]] std::shared_ptr<const Engine::AnimationClip> RefusalClip(Engine::Graphic* panel,
                                                                       Engine::Text* text);
// Rings on the free slots of a ship shown in the editor.
void DressSlotMarkers(Ship& ship);
// A ring under the dragged attachment, green when it snaps to a slot, red when not.
Engine::GameObject& AddPlacementMarker(const char* name, bool valid, Engine::Transform* parent = nullptr);
// A backdrop for the editor: a calm sea and a workshop raft under the ship.
void DressEditorBackdrop();
// A backdrop for the lobby: the sea, a far shore and berths under the ships (berths follow
// `slots` through an OrientationLayout of their own).
void DressLobbyBackdrop(const std::vector<Engine::Ref<Engine::Transform>>& slots, OrientationLayout& layout,
                        const std::vector<Engine::Vector3>& landscape,
                        const std::vector<Engine::Vector3>& portrait);
// The tile of an attachment button: a rounded white slab the pointer ray hits.
void DressAttachmentTile(Engine::GameObject& tile, Engine::Vector3 size);

// ---- Templates
inline constexpr const char* FITTING_EFFECT = "Screens/Editor/FittingEffect";
// The pictures named by the catalogue's "ingameUiTemplate" ("Ships/AttachmentIcons/...").
void RegisterTemplates();

} // namespace Game::ScreenLooks
