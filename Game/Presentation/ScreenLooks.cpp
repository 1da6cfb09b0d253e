/*
 * Builds canvases, panels, texts and buttons in code, fits canvases, cameras and objects to
 * portrait or landscape, and adds simple meshes as markers, backdrops and icons. Interface pieces
 * are sized in canvas units, of which the screen's short side holds SHORT_SIDE, and the camera fit
 * converts its insets by the same number. The transition cover is two shutters posed by one value
 * from 0 to 1, which its animation clips drive. RegisterTemplates ties cover, icons and fitting
 * effect to their paths, so it has to run before they are instantiated.
 */
#include "Game/Presentation/ScreenLooks.h"

#include "Engine/Animation/Animation.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/CanvasTexture.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Match/Ship.h"
#include "Game/Presentation/AlwaysRotate.h"
#include "Game/Presentation/EnergyCostLabel.h"
#include "Game/Presentation/InterfaceLook.h"
#include "Game/Presentation/LocalizedLabel.h"
#include "Game/Presentation/MatchVisuals.h"
#include "GameModules/Scenes/PinkTransitionController.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Game::ScreenLooks
{
namespace
{
using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;

constexpr float SHORT_SIDE = 720.0f; // canvas units along the screen's short side

GameObject& Child(GameObject& parent, const char* name, const Vector3& localPosition = Vector3(0.0f))
{
    GameObject& child = GameObject::Create(name, &parent.GetTransform());
    child.SetLayer(parent.Layer());
    child.GetTransform().SetLocalPosition(localPosition);
    return child;
}

Engine::MeshRenderer& AddMesh(GameObject& parent, const char* name, std::shared_ptr<Engine::Mesh> mesh,
                              const Color& color, const Vector3& localPosition,
                              const Engine::Quaternion& localRotation = Engine::IdentityRotation)
{
    GameObject& object = Child(parent, name, localPosition);
    object.GetTransform().SetLocalRotation(localRotation);
    return object.AddComponent<Engine::MeshRenderer>(std::move(mesh), Visuals::SolidMaterial(color));
}

uint32_t Pack(float r, float g, float b, float a)
{
    // Clamped first, so no channel can spill into its neighbour's byte. White at alpha 0.5 rounds
    // 127.5 up to 128 and packs to 0xFFFFFF80.
    const auto byte = [](float v)
    { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(r) << 24 | byte(g) << 16 | byte(b) << 8 | byte(a);
}

// A white rounded square whose corners are `radius` pixels; `softness` pixels of fade at the
// edge (1 for a crisp antialiased edge, more for a shadow).
Engine::Sprite RoundedSprite(int radius, int softness)
{
    static std::map<std::pair<int, int>, Engine::Sprite> cache;
    // The lookup inserts an empty sprite for a new pair; a missing texture is what marks it as not
    // yet drawn. Each radius and softness pair is therefore drawn once and its texture shared.
    auto& cached = cache[{radius, softness}];
    if (cached.texture)
        return cached;
    // Radius 18 and softness 1 give edge 19, size 40, centre 20 and inner 1: a flat middle of two
    // pixels with 19 pixels of corner around it.
    const int edge = radius + softness;
    const int size = 2 * edge + 2;
    auto texture = std::make_shared<Engine::CanvasTexture>(size, size, 0u);
    const float centre = static_cast<float>(size) / 2.0f;
    const float inner = centre - static_cast<float>(edge); // half of the flat middle
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = std::max(0.0f, std::abs(static_cast<float>(x) + 0.5f - centre) - inner);
            const float dy = std::max(0.0f, std::abs(static_cast<float>(y) + 0.5f - centre) - inner);
            const float distance = std::sqrt(dx * dx + dy * dy); // from the flat middle
            // With edge 19 and softness 1, the middle of the outermost column is 18.5 from the
            // flat part and gets 0.5; a corner pixel is about 26 away and gets 0. Softness must be
            // above 0, as it divides.
            const float alpha =
                std::clamp((static_cast<float>(edge) - distance) / static_cast<float>(softness), 0.0f, 1.0f);
            // Smoothstep flattens the fade at both ends, so no band shows where it starts: 0.25
            // becomes about 0.16, and 0.5 stays 0.5.
            texture->SetPixel(x, y, Pack(1.0f, 1.0f, 1.0f, alpha * alpha * (3.0f - 2.0f * alpha)));
        }
    Engine::Sprite sprite = Engine::Sprite::FromTexture(texture);
    const float border = static_cast<float>(edge + 1);
    sprite.border = {border, border, border, border};
    cached = sprite;
    return sprite;
}

void RaycastOff(GameObject& object)
{
    if (auto* graphic = object.GetComponent<Engine::Graphic>())
        graphic->SetRaycastTarget(false);
}

} // namespace

// ---- Canvases and fitting

bool IsPortrait() noexcept
{
    // A square screen counts as landscape.
    return Engine::Screen::Height() > Engine::Screen::Width();
}

void ShortSideScaler::Apply()
{
    // 0 matches the canvas to the screen's width and 1 to its height, so the short side is what
    // keeps its length. At 1080 by 1920 the width is matched: the scale is 1.5 and the canvas 720
    // by 1280 units.
    if (auto* scaler = GetGameObject().GetComponent<Engine::CanvasScaler>())
        scaler->matchWidthOrHeight = IsPortrait() ? 0.0f : 1.0f;
}

GameObject& AddScreenCanvas(const char* name, int sortOrder, Engine::Transform* parent)
{
    GameObject& object = GameObject::Create(name, parent);
    object.AddComponent<Engine::RectTransform>();
    object.AddComponent<Engine::Canvas>().SetSortOrder(sortOrder);
    auto& scaler = object.AddComponent<Engine::CanvasScaler>();
    scaler.referenceResolution = {SHORT_SIDE, SHORT_SIDE};
    object.AddComponent<ShortSideScaler>();
    return object;
}

// Moves the camera, without turning it, so that the points fit in the part of the view the insets
// leave free. It looks for an aim point and a distance back along the view direction: the distance
// is the smallest that holds all points, and the aim slides sideways to centre them. Each slide
// alters the distance needed, so the two steps are repeated four times.
void FitCameraToPoints::Fit()
{
    auto* camera = GetGameObject().GetComponent<Engine::Camera>();
    const std::vector<Vector3>& fitted = IsPortrait() && !portraitPoints.empty() ? portraitPoints : points;
    if (!camera || fitted.empty())
        return;
    // Remembered for LateUpdate to compare. The return above leaves them as they were, so a fit
    // that lacked a camera or points is tried again while the size still differs.
    m_fittedWidth = Engine::Screen::Width();
    m_fittedHeight = Engine::Screen::Height();
    const float aspect =
        m_fittedHeight > 0 ? static_cast<float>(m_fittedWidth) / static_cast<float>(m_fittedHeight) : 1.0f;
    // Half the view's height and width at depth 1. A 60 degree field of view at 16:9 gives about
    // 0.58 and 1.03.
    const float tanV = std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
    const float tanH = tanV * aspect;
    Engine::Transform& self = GetTransform();
    const Engine::Quaternion rotation = self.Rotation();
    const Vector3 forward = rotation * Vector3(0.0f, 0.0f, 1.0f);
    const Vector3 right = rotation * Vector3(1.0f, 0.0f, 0.0f);
    const Vector3 up = rotation * Vector3(0.0f, 1.0f, 0.0f);
    // Canvas units to shares of the screen: the canvas's short side is SHORT_SIDE units.
    const float shortSide = static_cast<float>(std::max(1, std::min(m_fittedWidth, m_fittedHeight)));
    const float unitsHigh = SHORT_SIDE * static_cast<float>(std::max(1, m_fittedHeight)) / shortSide;
    const float unitsWide = SHORT_SIDE * static_cast<float>(std::max(1, m_fittedWidth)) / shortSide;
    // At 1920 by 1080 the canvas is 1280 by 720 units, so an insetTop of 72 is a share of 0.1.
    // Measured against the upper half alone that doubles, leaving 0.8 of it. The floor of 0.05
    // keeps the divisors below positive when insets take up a whole half.
    const float topShare = insetTop / unitsHigh;
    const float bottomShare = insetBottom / unitsHigh;
    const float top = std::max(0.05f, 1.0f - 2.0f * topShare);
    const float bottom = std::max(0.05f, 1.0f - 2.0f * bottomShare);
    const float sides = std::max(0.05f, 1.0f - 2.0f * insetSides / unitsWide);
    // Fit, then slide the aim so the points sit in the middle of the free band, and fit again.
    Vector3 aim = target;
    float distance = 0.5f;
    for (int pass = 0; pass < 4; ++pass)
    {
        distance = 0.5f;
        for (const Vector3& point : fitted)
        {
            const Vector3 offset = point - aim;
            const float x = glm::dot(offset, right);
            const float y = glm::dot(offset, up);
            const float z = glm::dot(offset, forward); // the point's depth beyond the aim
            // A point is inside when its sideways offset is at most its depth times the usable
            // tangent, and its depth is distance + z. Solved for distance: with tanH 1, sides 1, x
            // 4 and z 1, the camera needs 4 - 1 = 3. The largest demand of all points wins.
            distance = std::max(distance, std::abs(x) / (tanH * sides) - z);
            distance = std::max(distance, (y >= 0.0f ? y / (tanV * top) : -y / (tanV * bottom)) - z);
        }
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vector3& point : fitted)
        {
            const Vector3 offset = point - aim;
            // Kept above zero so that a point level with or behind the camera cannot divide by
            // zero or flip sides.
            const float depth = std::max(0.01f, distance + glm::dot(offset, forward));
            const float x = glm::dot(offset, right) / (depth * tanH);
            const float y = glm::dot(offset, up) / (depth * tanV);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        // The free band runs from -1 + 2 * bottomShare to 1 - 2 * topShare, and this is its
        // middle. Shares of 0.3 below and 0.1 above give a band from -0.4 to 0.8 with its middle
        // at 0.2.
        const float bandCentre = bottomShare - topShare; // in -1 .. 1 screen units
        const float shiftX = 0.5f * (minX + maxX);
        const float shiftY = 0.5f * (minY + maxY) - bandCentre;
        // Screen units become world units at the aim's depth. The slide is at right angles to the
        // view, so each point's depth beyond the aim stays the same.
        aim += right * (shiftX * distance * tanH) + up * (shiftY * distance * tanV);
    }
    self.SetPosition(aim - forward * distance);
}

// Refits only when the screen size changes; after changing the points, insets, target or field of
// view, Fit has to be called directly.
void FitCameraToPoints::LateUpdate()
{
    if (Engine::Screen::Width() != m_fittedWidth || Engine::Screen::Height() != m_fittedHeight)
        Fit();
}

void UprightChild::Apply()
{
    Engine::Transform& self = GetTransform();
    const Engine::Transform* parent = self.Parent();
    // Only the parent's position counts: the offset is in world axes and the rotation is reset, so
    // a turning parent does not carry this object around. Without a parent the offset is the world
    // position itself.
    const Vector3 base = parent ? parent->Position() : Vector3(0.0f);
    self.SetPositionAndRotation(base + (IsPortrait() ? portraitOffset : landscapeOffset),
                                Engine::IdentityRotation);
}

void OrientationLayout::Apply()
{
    const int orientation = IsPortrait() ? 1 : 0;
    // Recorded so that LateUpdate applies again only on a change of orientation. Entries added in
    // between are not placed until then, unless the caller runs Apply, as DressLobbyBackdrop does.
    m_applied = orientation;
    for (const Entry& entry : entries)
        if (entry.transform)
        {
            entry.transform->SetLocalPosition(orientation == 1 ? entry.portrait : entry.landscape);
            entry.transform->SetLocalRotation(
                Engine::EulerDegrees(0.0f, orientation == 1 ? entry.portraitYaw : entry.landscapeYaw, 0.0f));
        }
}

void OrientationLayout::LateUpdate()
{
    if ((IsPortrait() ? 1 : 0) != m_applied)
        Apply();
}

// ---- Panels, texts and buttons

Engine::Image& AddRoundedImage(GameObject& object, const Color& color, int radius)
{
    auto& image = object.AddComponent<Engine::Image>();
    image.SetSprite(RoundedSprite(radius, 1));
    image.SetType(Engine::ImageType::Sliced);
    image.SetColor(color);
    return image;
}

// The named holder takes the placement and the returned Body fills it with the card look. A caller
// that needs the outer object, as AddButton does, goes through the body's parent.
GameObject& AddPanel(GameObject& parent, const char* name, Vector2 anchor, Vector2 pivot, Vector2 position,
                     Vector2 size, const Color& color, int radius)
{
    GameObject& holder = Child(parent, name);
    holder.AddComponent<Engine::RectTransform>().SetFixed(anchor, pivot, position, size);
    // The interface's card look (outline, shadow, rounding) from its style assets, in `color`.
    GameObject& body = Child(holder, "Body");
    body.AddComponent<Engine::RectTransform>().Stretch();
    InterfaceLook::Card(body, color);
    return body;
}

Engine::Text& AddText(GameObject& object, const std::string& text, float size, const Color& color,
                      Engine::TextAnchor alignment, bool bold)
{
    auto& label = object.AddComponent<Engine::Text>();
    if (bold)
        label.SetFont(Engine::Font::DefaultBold());
    label.SetText(text);
    label.SetFontSize(size);
    label.SetColor(color);
    label.SetAlignment(alignment);
    label.SetWrap(true);
    label.SetRaycastTarget(false);
    return label;
}

Engine::Text& AddLabel(GameObject& parent, const char* name, const std::string& text, float size,
                       const Color& color, Engine::TextAnchor alignment)
{
    GameObject& label = Child(parent, name);
    label.AddComponent<Engine::RectTransform>().Stretch();
    return AddText(label, text, size, color, alignment, true);
}

// Two copies of the words, a navy one 4 units lower and a white one made after it. The returned
// text is the white face alone, so a caller that changes the words has to update the Shadow child
// as well.
Engine::Text& AddTitle(GameObject& parent, const char* name, const std::string& text, float size,
                       Vector2 anchor, Vector2 position, Vector2 box)
{
    GameObject& holder = Child(parent, name);
    holder.AddComponent<Engine::RectTransform>().SetFixed(anchor, {0.5f, 0.5f}, position, box);
    GameObject& shadow = Child(holder, "Shadow");
    auto& shadowRect = shadow.AddComponent<Engine::RectTransform>();
    shadowRect.Stretch();
    shadowRect.SetAnchoredPosition({0.0f, -4.0f});
    AddText(shadow, text, size, Palette::Navy.WithAlpha(0.45f));
    GameObject& face = Child(holder, "Face");
    face.AddComponent<Engine::RectTransform>().Stretch();
    return AddText(face, text, size, Color::White());
}

Engine::Button& AddButton(GameObject& parent, const char* name, const std::string& label, Vector2 anchor,
                          Vector2 pivot, Vector2 position, Vector2 size, const Color& fill,
                          const Color& textColor, float fontSize)
{
    GameObject& body =
        AddPanel(parent, name, anchor, pivot, position, size, fill, static_cast<int>(size.y * 0.5f) - 2);
    GameObject& holder = body.GetTransform().Parent()->GetGameObject();
    // A lighter band across the top half: the pill reads as raised.
    GameObject& shine = Child(body, "Shine");
    auto& shineRect = shine.AddComponent<Engine::RectTransform>();
    shineRect.SetAnchors({0.0f, 0.5f}, {1.0f, 1.0f});
    shineRect.SetOffsetMin({10.0f, 0.0f});
    shineRect.SetOffsetMax({-10.0f, -6.0f});
    AddRoundedImage(shine, Color::White().WithAlpha(0.16f), static_cast<int>(size.y * 0.25f))
        .SetRaycastTarget(false);
    // The button sits on the holder, which has the given name and place, and tints the body. The
    // body's graphic is fetched after restyling, so the button gets the one that is in place by
    // then.
    auto& button = holder.AddComponent<Engine::Button>();
    InterfaceLook::RestyleAsButton(body);
    button.SetTargetGraphic(body.GetComponent<Engine::Graphic>());
    button.pressedColor = {0.82f, 0.82f, 0.86f, 1.0f};
    AddLabel(body, "Label", label, fontSize, textColor);
    return button;
}

GameObject& AddInputSurface(GameObject& canvas, const char* name)
{
    GameObject& surface = Child(canvas, name);
    surface.AddComponent<Engine::RectTransform>().Stretch();
    // A clear graphic shows nothing but still has a shape for pointer hits, which makes the whole
    // canvas area respond to input.
    surface.AddComponent<Engine::Graphic>().SetColor(Color::Clear());
    return surface;
}

void UseEnergySprite(Engine::Text& text)
{
    text.SetSprites({EnergyCostLabel::EnergySign()});
}

// ---- Transition cover

namespace
{
// Shutters meet in the middle at `closed` 1 and are out of sight at 0.
void PoseCover(GameObject& root, float closed)
{
    closed = std::clamp(closed, 0.0f, 1.0f);
    // Each shutter covers at most half the height. At closed 0.5 the share is 0.25: the top one
    // spans 0.75 to 1 and the bottom one 0 to 0.25.
    const float share = 0.5f * closed;
    // Found by name, since the clip's callback is handed only the root. The names have to match
    // those BuildTransitionCover passes to AddShutter; a shutter not found is skipped.
    if (GameObject* top =
            root.GetTransform().Find("Top") ? &root.GetTransform().Find("Top")->GetGameObject() : nullptr)
        if (auto* rect = top->GetComponent<Engine::RectTransform>())
        {
            rect->SetAnchors({0.0f, 1.0f - share}, {1.0f, 1.0f});
            // Fully closed, each shutter reaches 2 units past the middle, so rounding leaves no
            // gap between them.
            rect->SetOffsetMin({0.0f, closed >= 1.0f ? -2.0f : 0.0f});
            rect->SetOffsetMax({0.0f, 0.0f});
        }
    if (GameObject* bottom = root.GetTransform().Find("Bottom")
                                 ? &root.GetTransform().Find("Bottom")->GetGameObject()
                                 : nullptr)
        if (auto* rect = bottom->GetComponent<Engine::RectTransform>())
        {
            rect->SetAnchors({0.0f, 0.0f}, {1.0f, share});
            rect->SetOffsetMin({0.0f, 0.0f});
            rect->SetOffsetMax({0.0f, closed >= 1.0f ? 2.0f : 0.0f});
        }
}

std::shared_ptr<Engine::AnimationClip> CoverClip(const char* name, float from, float to, bool appearing)
{
    auto clip = std::make_shared<Engine::AnimationClip>(name);
    clip->SetFloatCurve("closed", Engine::AnimationCurve::EaseInOut(0.0f, from, COVER_SECONDS, to),
                        [](GameObject& root, float value) { PoseCover(root, value); });
    // Fires at the time of the curve's last key, so the controller is told once the pose has
    // reached its end. It is looked up on the root at that moment, and nothing happens if it is
    // absent.
    clip->AddEvent(COVER_SECONDS, appearing ? "OnAppeared" : "OnDisappeared",
                   [appearing](GameObject& root)
                   {
                       if (auto* cover = root.GetComponent<PinkTransitionController>())
                       {
                           if (appearing)
                               cover->OnAppeared();
                           else
                               cover->OnDisappeared();
                       }
                   });
    return clip;
}

// Each shutter carries half of the game's name at its closing edge: the two halves meet as
// the emblem when the screen is covered.
void AddShutter(GameObject& canvas, const char* name, bool top)
{
    GameObject& shutter = Child(canvas, name);
    shutter.AddComponent<Engine::RectTransform>();
    shutter.AddComponent<Engine::Image>().SetColor(Palette::Pink);
    GameObject& word = Child(shutter, "Word");
    auto& wordRect = word.AddComponent<Engine::RectTransform>();
    // Anchor and pivot both sit on the closing edge, the lower edge of the top shutter and the
    // upper edge of the bottom one, so the word travels with that edge.
    wordRect.SetAnchors({0.5f, top ? 0.0f : 1.0f}, {0.5f, top ? 0.0f : 1.0f});
    wordRect.SetPivot({0.5f, top ? 0.0f : 1.0f});
    wordRect.SetAnchoredPosition({0.0f, top ? 12.0f : -14.0f});
    wordRect.SetSizeDelta({640.0f, top ? 96.0f : 70.0f});
    Localize(AddText(word, "", top ? 84.0f : 54.0f, top ? Color::White() : Palette::Navy,
                     top ? Engine::TextAnchor::LowerCenter : Engine::TextAnchor::UpperCenter),
             top ? "QX_GAME_TITLE_TOP" : "QX_GAME_TITLE_BOTTOM");
    // A deeper pink lip where the two shutters meet.
    GameObject& lip = Child(shutter, "Lip");
    auto& lipRect = lip.AddComponent<Engine::RectTransform>();
    lipRect.SetAnchors({0.0f, top ? 0.0f : 1.0f}, {1.0f, top ? 0.0f : 1.0f});
    lipRect.SetPivot({0.5f, top ? 0.0f : 1.0f});
    lipRect.SetSizeDelta({0.0f, 14.0f});
    lip.AddComponent<Engine::Image>().SetColor(Palette::PinkDeep);
    RaycastOff(lip);
}
} // namespace

void BuildTransitionCover(GameObject& root)
{
    root.AddComponent<Engine::RectTransform>();
    root.AddComponent<Engine::Canvas>().SetSortOrder(1000);
    root.AddComponent<Engine::CanvasScaler>().referenceResolution = {SHORT_SIDE, SHORT_SIDE};
    root.AddComponent<ShortSideScaler>();
    AddShutter(root, "Top", true);
    AddShutter(root, "Bottom", false);
    auto& animation = root.AddComponent<Engine::Animation>();
    animation.SetPlayAutomatically(false);
    auto& cover = root.AddComponent<PinkTransitionController>();
    cover.m_animation = &animation;
    cover.m_appearanceClip = CoverClip("PinkAppearance", 0.0f, 1.0f, true);
    cover.m_disappearanceClip = CoverClip("PinkDisappearance", 1.0f, 0.0f, false);
    animation.AddClip(cover.m_appearanceClip);
    animation.AddClip(cover.m_disappearanceClip);
    // Leaves the shutters out of sight until a clip is played; it needs the Top and Bottom
    // children and their rectangles, so it comes after AddShutter.
    PoseCover(root, 0.0f);
}

// ---- Editor pieces

std::shared_ptr<const Engine::AnimationClip> RefusalClip(Engine::Graphic* panel, Engine::Text* text)
{
    auto clip = std::make_shared<Engine::AnimationClip>("NotEnoughEnergy");
    Engine::AnimationCurve shake({{0.0f, 0.0f},
                                  {0.05f, -14.0f},
                                  {0.12f, 12.0f},
                                  {0.19f, -9.0f},
                                  {0.26f, 6.0f},
                                  {0.33f, -3.0f},
                                  {0.4f, 0.0f}});
    const Engine::Ref<Engine::Graphic> panelRef(panel);
    const Engine::Ref<Engine::Text> textRef(text);
    // Taken when the clip is made: this is the colour the flash fades back to, so a later change
    // of the panel's colour is overwritten when the clip plays.
    const Color panelColor = panel ? panel->GetColor() : Palette::NavyGlass;
    clip->SetFloatCurve("shake", shake,
                        [](GameObject& root, float x)
                        {
                            // Writes x outright and keeps y. The object therefore has to rest at x
                            // 0, or the first key would move it there.
                            if (auto* rect = root.GetComponent<Engine::RectTransform>())
                                rect->SetAnchoredPosition({x, rect->AnchoredPosition().y});
                        });
    // Red stays full for 0.5 seconds and is gone at 0.8. At 1 the text's green and blue tint drops
    // to 0.8; at 0 the panel has its old colour and the tint is white.
    clip->SetFloatCurve("flash", Engine::AnimationCurve({{0.0f, 1.0f}, {0.5f, 1.0f}, {0.8f, 0.0f}}),
                        [panelRef, textRef, panelColor](GameObject&, float red)
                        {
                            if (panelRef)
                                panelRef->SetColor({glm::mix(panelColor.r, Palette::Invalid.r, red),
                                                    glm::mix(panelColor.g, Palette::Invalid.g * 0.6f, red),
                                                    glm::mix(panelColor.b, Palette::Invalid.b * 0.6f, red),
                                                    panelColor.a});
                            if (textRef)
                                textRef->SetTint({1.0f, 1.0f - 0.2f * red, 1.0f - 0.2f * red, 1.0f});
                        });
    return clip;
}

void DressSlotMarkers(Ship& ship)
{
    if (!Visuals::IsEnabled())
        return;
    // Slots that are empty or already have a Marker child are passed over, so a second call adds
    // only what is missing.
    for (const auto& slot : ship.AttachmentSlots())
        if (slot && !slot->Find("Marker"))
        {
            GameObject& marker = Child(slot->GetGameObject(), "Marker", {0.0f, 0.02f, 0.0f});
            AddMesh(marker, "Ring", Engine::Primitives::Cylinder(0.26f, 0.03f, 24),
                    Palette::Cream.WithAlpha(0.9f), Vector3(0.0f));
            AddMesh(marker, "Hole", Engine::Primitives::Cylinder(0.19f, 0.04f, 24),
                    {0.20f, 0.55f, 0.85f, 1.0f}, Vector3(0.0f));
        }
}

GameObject& AddPlacementMarker(const char* name, bool valid, Engine::Transform* parent)
{
    GameObject& marker = GameObject::Create(name, parent);
    // Handed back switched off, and also when visuals are off, so callers can show, hide and move
    // it without asking.
    marker.SetActive(false);
    if (Visuals::IsEnabled())
    {
        const Color color = valid ? Palette::Valid : Palette::Invalid;
        AddMesh(marker, "Ring", Engine::Primitives::Cylinder(0.36f, 0.02f, 28), color, {0.0f, 0.04f, 0.0f});
        AddMesh(marker, "Inner", Engine::Primitives::Cylinder(0.30f, 0.03f, 28), color.WithAlpha(0.5f),
                {0.0f, 0.045f, 0.0f});
    }
    return marker;
}

void DressEditorBackdrop()
{
    if (!Visuals::IsEnabled())
        return;
    Visuals::AddSea(30.0f, 30.0f);
    GameObject& raft = GameObject::Create("Raft");
    // Seven planks, 0.74 wide and 0.78 apart, leave gaps of 0.04. The outermost edge is at 2.34 +
    // 0.37 = 2.71, where the rails, centred at 2.75, cover it.
    for (int i = -3; i <= 3; ++i)
        AddMesh(raft, "Plank", Engine::Primitives::Box({0.74f, 0.3f, 5.8f}),
                i % 2 == 0 ? Visuals::Palette::Wood : Color{0.62f, 0.42f, 0.25f, 1.0f},
                {0.78f * static_cast<float>(i), 0.05f, 0.5f});
    for (int x : {-1, 1})
        AddMesh(raft, "Rail", Engine::Primitives::Box({0.18f, 0.3f, 5.8f}), Color{0.45f, 0.30f, 0.18f, 1.0f},
                {2.75f * static_cast<float>(x), 0.3f, 0.5f});
}

void DressLobbyBackdrop(const std::vector<Engine::Ref<Engine::Transform>>& slots, OrientationLayout& layout,
                        const std::vector<Vector3>& landscape, const std::vector<Vector3>& portrait)
{
    if (!Visuals::IsEnabled())
        return;
    Visuals::AddSea(40.0f, 40.0f);
    // Stops at the shortest list. Only the number of slots matters: the berths are placed from the
    // two position lists.
    for (size_t i = 0; i < slots.size() && i < landscape.size() && i < portrait.size(); ++i)
    {
        GameObject& berth = GameObject::Create(("Berth" + std::to_string(i)).c_str());
        // A finger pier along the ship's right side, a post at each end and a buoy off the bow.
        AddMesh(berth, "Deck", Engine::Primitives::Box({0.42f, 0.12f, 2.6f}), Visuals::Palette::Wood,
                {1.15f, 0.28f, -0.3f});
        for (float z : {-1.5f, 0.9f})
            AddMesh(berth, "Post", Engine::Primitives::Cylinder(0.08f, 1.0f, 8),
                    Color{0.45f, 0.30f, 0.18f, 1.0f}, {1.3f, 0.1f, z});
        AddMesh(berth, "Buoy", Engine::Primitives::Sphere(0.2f, 1), Palette::Pink, {-0.9f, 0.05f, 1.9f});
        layout.entries.push_back({&berth.GetTransform(), landscape[i], portrait[i]});
    }
    // The berths still stand at the origin here, and LateUpdate places nothing until the
    // orientation changes.
    layout.Apply();
}

void DressAttachmentTile(GameObject& tile, Vector3 size)
{
    if (!Visuals::IsEnabled())
        return;
    // For a tile 0.2 high the shadow's top is at -0.11 and the slab's underside at -0.1, so the
    // faces do not coincide. The shift makes it show along the +x and -z edges.
    AddMesh(tile, "Shadow", Engine::Primitives::Box({size.x + 0.06f, 0.02f, size.z + 0.06f}),
            Color{0.02f, 0.08f, 0.18f, 1.0f}, {0.04f, -0.5f * size.y - 0.02f, -0.05f});
    AddMesh(tile, "Slab", Engine::Primitives::Box(size), Palette::Tile, Vector3(0.0f));
    AddMesh(tile, "Rim", Engine::Primitives::Box({size.x * 0.86f, 0.01f, size.z * 0.86f}),
            Color{0.86f, 0.90f, 0.97f, 1.0f}, {0.0f, 0.5f * size.y + 0.005f, 0.0f});
}

// ---- Templates

namespace
{
const Engine::Quaternion kAlongZ = Engine::EulerDegrees(90.0f, 0.0f, 0.0f);

void BuildSawIcon(GameObject& root)
{
    if (!Visuals::IsEnabled())
        return;
    AddMesh(root, "Post", Engine::Primitives::Cylinder(0.06f, 0.16f, 8), Visuals::Palette::Metal,
            {0.0f, 0.08f, 0.0f});
    // A separate object, because AlwaysRotate is to turn the blade and not the post.
    GameObject& blade = Child(root, "Blade", {0.0f, 0.17f, 0.0f});
    blade.AddComponent<Engine::MeshRenderer>(Engine::Primitives::SawBlade(0.3f, 12, 0.07f, 0.04f),
                                             Visuals::SolidMaterial(Visuals::Palette::Metal));
    blade.AddComponent<AlwaysRotate>();
}

void BuildCannonIcon(GameObject& root)
{
    if (!Visuals::IsEnabled())
        return;
    AddMesh(root, "Base", Engine::Primitives::Box({0.34f, 0.12f, 0.34f}), Visuals::Palette::Wood,
            {0.0f, 0.06f, 0.0f});
    AddMesh(root, "Barrel", Engine::Primitives::Cylinder(0.08f, 0.46f, 12), Visuals::Palette::Rubber,
            {0.0f, 0.2f, 0.08f}, kAlongZ);
}

void BuildHarpoonIcon(GameObject& root)
{
    if (!Visuals::IsEnabled())
        return;
    AddMesh(root, "Base", Engine::Primitives::Cylinder(0.14f, 0.1f, 12), Visuals::Palette::Metal,
            {0.0f, 0.05f, 0.0f});
    AddMesh(root, "Shaft", Engine::Primitives::Cylinder(0.03f, 0.5f, 8), Visuals::Palette::Rope,
            {0.0f, 0.16f, 0.05f}, kAlongZ);
    AddMesh(root, "Tip", Engine::Primitives::Box({0.12f, 0.04f, 0.12f}), Visuals::Palette::Steel,
            {0.0f, 0.16f, 0.3f}, Engine::EulerDegrees(0.0f, 45.0f, 0.0f));
}

void BuildBumperIcon(GameObject& root)
{
    if (!Visuals::IsEnabled())
        return;
    AddMesh(root, "Pad", Engine::Primitives::Cylinder(0.12f, 0.5f, 12), Visuals::Palette::Rubber,
            {0.0f, 0.12f, 0.0f}, Engine::EulerDegrees(0.0f, 0.0f, 90.0f));
    AddMesh(root, "Band", Engine::Primitives::Cylinder(0.13f, 0.08f, 12), Palette::Gold, {0.0f, 0.12f, 0.0f},
            Engine::EulerDegrees(0.0f, 0.0f, 90.0f));
}

void BuildFittingEffect(GameObject& root)
{
    Engine::ParticleSettings burst;
    burst.looping = false;
    burst.playOnAwake = true;
    burst.duration = 0.6f;
    // No steady stream: all 22 particles come in one burst at time 0. They live 0.35 to 0.7
    // seconds, so the last may fade after the 0.6 second duration.
    burst.rateOverTime = 0.0f;
    burst.bursts = {{0.0f, 22}};
    burst.lifetimeMin = 0.35f;
    burst.lifetimeMax = 0.7f;
    burst.speedMin = 1.2f;
    burst.speedMax = 2.6f;
    burst.sizeMin = 0.08f;
    burst.sizeMax = 0.16f;
    burst.sizeAtEnd = 0.3f;
    burst.colorAtStart = Palette::Gold;
    burst.colorAtEnd = Palette::Pink.WithAlpha(0.0f);
    burst.coneAngle = 70.0f;
    burst.gravityModifier = 0.3f;
    root.GetTransform().SetRotation(Engine::EulerDegrees(-90.0f, 0.0f, 0.0f));
    if (Visuals::IsEnabled())
        root.AddComponent<Engine::ParticleSystem>(burst);
}
} // namespace

// Only ties paths to builders; nothing is built yet. The icon and effect builders ask whether
// visuals are on when they run, so a switch made after registration still counts.
void RegisterTemplates()
{
    Engine::Templates::Register(PinkTransitionController::TEMPLATE_PATH, BuildTransitionCover);
    Engine::Templates::Register("Ships/AttachmentIcons/Saw", BuildSawIcon);
    Engine::Templates::Register("Ships/AttachmentIcons/Cannon", BuildCannonIcon);
    Engine::Templates::Register("Ships/AttachmentIcons/HarpoonLauncher", BuildHarpoonIcon);
    Engine::Templates::Register("Ships/AttachmentIcons/Bumper", BuildBumperIcon);
    Engine::Templates::Register(FITTING_EFFECT, BuildFittingEffect);
}

} // namespace Game::ScreenLooks
