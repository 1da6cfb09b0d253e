/*
 * Builds the rate-me popups in code and turns a button press into an answer on the popup's model.
 * A scene builder makes a canvas, puts the controller on it and then adds the visuals, with
 * buttons that hold a Ref to the controller. A press runs Answer or Close on the controller, which
 * unloads the scene and then closes the model shared through the settings. If the scene is
 * destroyed first, OnDestroy closes the model instead. The builders look for the flow's layer by
 * name to decide whether to draw their own backdrop, so the layer has to exist before a popup
 * scene is built.
 */
#include "TarnModules/RateMe/RateMePopups.h"

// Sections: the popups' controllers; looks (palette, canvases, panels, texts, buttons); the
// three popup scenes and the popup layer; registration.

#include "Engine/Core/GameObject.h"
#include "Engine/Core/World.h"
#include "Engine/Platform/Screen.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Font.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "TarnModules/Localization/Localization.h"
#include "TarnModules/Localization/LocalizedText.h"
#include "TarnModules/Localization/Translator.h"
#include "TarnModules/ProceduralPolygons/ProceduralPolygon.h"
#include "TarnModules/RateMe/RateMeInstance.h"

#include <functional>
#include <string>
#include <vector>

namespace TarnModules::RateMe
{

// ---- Controllers

void RequestPopupController::Answer(RequestPopup::EResponse response)
{
    // The scene goes first: the flow, resumed by the close, may open the next popup at once.
    UnloadScene();
    // The model is reached through settings(), so the settings must still be there after
    // UnloadScene returns.
    popup().Close(response);
}

// Covers a scene that goes away with no button pressed. Once Answer has closed the model,
// isClosed() is true and the response it gave stands. m_settings is tested first because popup()
// would dereference the settings without a check.
void RequestPopupController::OnDestroy()
{
    if (m_settings && !m_settings->popup->isClosed())
        m_settings->popup->CloseWithRemindMeLaterResponse();
}

// Stores the typed text on the model whatever the response is, so RATE and REMIND_ME_LATER carry
// it along as SEND does.
void FeedbackPopupController::Answer(FeedbackPopup::EResponse response)
{
    // The text is copied before the unload because the input field belongs to the scene. With no
    // live field, m_text keeps the value it had.
    if (Engine::InputField* field = input.Get())
        popup().m_text = field->GetText();
    UnloadScene();
    popup().Close(response);
}

// Same fallback as for the request popup, but a half-written message is saved to the model before
// it closes. The early return keeps an already answered model, text included, from being
// overwritten.
void FeedbackPopupController::OnDestroy()
{
    if (!m_settings || m_settings->popup->isClosed())
        return;
    if (Engine::InputField* field = input.Get())
        m_settings->popup->m_text = field->GetText();
    m_settings->popup->CloseAndRemindMeLater();
}

void StoreReviewPopupController::Close()
{
    UnloadScene();
    popup().Close();
}

// This model takes no response, so there is no earlier answer to protect and Close is called
// without asking isClosed().
void StoreReviewPopupController::OnDestroy()
{
    if (m_settings)
        m_settings->popup->Close();
}

namespace
{

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;

// ---- Looks

struct Palette
{
    static constexpr Color Navy{0.06f, 0.12f, 0.25f, 1.0f};
    static constexpr Color Panel{1.0f, 0.97f, 0.90f, 1.0f}; // cream
    static constexpr Color Ink{0.10f, 0.15f, 0.28f, 1.0f};
    static constexpr Color SoftInk{0.33f, 0.38f, 0.50f, 1.0f};
    static constexpr Color Pink{1.0f, 0.38f, 0.58f, 1.0f};
    static constexpr Color PinkDeep{0.84f, 0.19f, 0.42f, 1.0f};
    static constexpr Color Gold{1.0f, 0.77f, 0.16f, 1.0f};
    static constexpr Color Sky{0.50f, 0.76f, 0.95f, 1.0f};
    static constexpr Color Field{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color Dim{0.0f, 0.02f, 0.08f, 0.55f};
    static constexpr Color Shadow{0.0f, 0.02f, 0.08f, 0.35f};
    // Zero alpha also works as a switch: AddButton draws no outline when a look's stroke has it.
    static constexpr Color Clear{0.0f, 0.0f, 0.0f, 0.0f};
    static constexpr Color White{1.0f, 1.0f, 1.0f, 1.0f};
    // The colour of an unlit star, paired with Gold for a lit one; the feedback field's hint text
    // uses it too.
    static constexpr Color StarOff{0.78f, 0.80f, 0.86f, 1.0f};
};

constexpr float SHORT_SIDE = 720.0f; // canvas units along the screen's short side
constexpr int LAYER_SORT_ORDER = 200;
// One above LAYER_SORT_ORDER, so a popup is drawn over the layer's dimming and not under it. Keep
// this order if either number changes.
constexpr int POPUP_SORT_ORDER = 201;

// Keeps the canvas's short side at SHORT_SIDE units as the screen turns.
class ShortSideFit final : public Engine::Component
{
public:
    void Awake() override { Apply(); }
    // Repeated each frame because the screen can turn while a popup is open; Awake alone would
    // leave the canvas fitted to the old orientation.
    void LateUpdate() override { Apply(); }

private:
    // Picks the side that is matched to the square reference resolution: 0 for the width, 1 for
    // the height. A 1080x1920 screen gives 0, so its width is 720 units and its height 1280;
    // turned to 1920x1080 it gives 1 and the height becomes the 720. On a square screen both
    // choices come to the same scale.
    void Apply()
    {
        if (auto* scaler = GetGameObject().GetComponent<Engine::CanvasScaler>())
            scaler->matchWidthOrHeight = Engine::Screen::Height() > Engine::Screen::Width() ? 0.0f : 1.0f;
    }
};

// Gives the new object a RectTransform at once, which Place and the Stretch calls dereference
// without a null check.
GameObject& Child(GameObject& parent, const char* name)
{
    GameObject& child = GameObject::Create(name, &parent.GetTransform());
    child.AddComponent<Engine::RectTransform>();
    return child;
}

// The object must already have a RectTransform. The same anchor goes in for both points SetFixed
// takes, so position is the offset between that point of the parent and the same point of the
// object. With {0.5, 1} and y = -40 the object's top edge sits 40 units under the parent's top.
Engine::RectTransform& Place(GameObject& object, Vector2 anchor, Vector2 position, Vector2 size)
{
    auto& rect = *object.GetComponent<Engine::RectTransform>();
    rect.SetFixed(anchor, anchor, position, size);
    return rect;
}

// Turns an object without a RectTransform into a root canvas. ShortSideFit comes after the
// CanvasScaler because it looks the scaler up on the same object and does nothing when there is
// none.
GameObject& AddCanvas(GameObject& object, int sortOrder)
{
    object.AddComponent<Engine::RectTransform>();
    object.AddComponent<Engine::Canvas>().SetSortOrder(sortOrder);
    object.AddComponent<Engine::CanvasScaler>().referenceResolution = {SHORT_SIDE, SHORT_SIDE};
    object.AddComponent<ShortSideFit>();
    return object;
}

// A rounded rectangle drawn as a procedural polygon: `radius` canvas units at each corner,
// an optional stroke and a soft shadow below.
ProceduralPolygons::ProceduralPolygon& AddRounded(GameObject& object, const Color& color, float radius,
                                                  float stroke = 0.0f,
                                                  const Color& strokeColor = Palette::Navy,
                                                  bool shadow = false)
{
    using namespace ProceduralPolygons;
    auto& polygon = object.AddComponent<ProceduralPolygon>();
    std::vector<ShapeGenerator::Corner> corners;
    // The anchors run round the outline from (0,0) up to (0,1), across to (1,1) and down to (1,0).
    // Another order could make the edges cross. Since they are fractions of the rect, the shape
    // follows the object's size.
    for (const Vector2 anchor :
         {Vector2{0.0f, 0.0f}, Vector2{0.0f, 1.0f}, Vector2{1.0f, 1.0f}, Vector2{1.0f, 0.0f}})
        corners.push_back(
            ShapeGenerator::Corner::Create(Vector2{0.0f}, anchor, radius, false, Color::White()));
    polygon.SetCorners(corners);
    polygon.SetBodySettings(BodySettings::Colored(color));
    // A width of zero keeps the strokeless settings, and strokeColor is then ignored.
    StrokeSettings strokeSettings = StrokeSettings::WithoutStroke();
    if (stroke > 0.0f)
    {
        strokeSettings = StrokeSettings::DefaultValues();
        strokeSettings.SetWidth(stroke);
        strokeSettings.SetColor(strokeColor);
    }
    polygon.SetStrokeSettings(strokeSettings);
    ShadowSettings shadowSettings;
    shadowSettings.SetHasShadow(shadow > 0.0f);
    shadowSettings.m_width = shadow;
    shadowSettings.m_offset = shadow * 0.6f;
    shadowSettings.m_angle = -90.0f;
    shadowSettings.m_color = Palette::Shadow;
    polygon.SetShadowSettings(shadowSettings);
    VerticesSettings vertices;
    vertices.SetUnitsPerVertexInRounds(2.0f); // round ends stay round at the popups' sizes
    polygon.SetVerticesSettings(vertices);
    // Panels and buttons take the presses over them (the polygon's own default is not to).
    polygon.SetRaycastTarget(true);
    return polygon;
}

// The text of `identifier` in the player's language when the translations know it, else
// the English text given here.
void SetTranslated(Engine::Text& text, std::string_view identifier, std::string english)
{
    // The choice is made once, when the text is built. An unknown identifier gets plain English
    // and no LocalizedText component, so translations that arrive later do not reach that text.
    if (Localization::Localization::translator().KnowsIdentifier(identifier))
    {
        auto& localized = text.GetGameObject().AddComponent<Localization::LocalizedText>();
        // The widget is set before the identifier, so a lookup made by SetIdentifier already has a
        // text to write to.
        localized.textWidget = &text;
        localized.SetIdentifier(std::string(identifier));
    }
    else
        text.SetText(std::move(english));
}

Engine::Text& AddText(GameObject& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size,
                      float fontSize, const Color& color, bool bold,
                      Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter)
{
    GameObject& object = Child(parent, name);
    Place(object, anchor, position, size);
    auto& text = object.AddComponent<Engine::Text>();
    text.SetFont(bold ? Engine::Font::DefaultBold() : Engine::Font::Default());
    text.SetFontSize(fontSize);
    text.SetColor(color);
    text.SetAlignment(alignment);
    text.SetWrap(true);
    // Labels let presses through to the button body behind them. AddStars turns this back on for
    // stars that can be tapped.
    text.SetRaycastTarget(false);
    return text;
}

struct ButtonLook
{
    Color fill;
    Color label;
    Color stroke;
};
constexpr ButtonLook PRIMARY{Palette::Pink, Palette::White, Palette::PinkDeep};
constexpr ButtonLook SECONDARY{Palette::Sky, Palette::Navy, Palette::Navy};
// With a clear fill and stroke just the label shows, yet the body still takes presses because
// AddRounded makes it a raycast target.
constexpr ButtonLook QUIET{Palette::Clear, Palette::SoftInk, Palette::Clear};

// The label is a child with the button's own size, and its font scales with the height: a 64-unit
// button gets about 27 units of text, a 40-unit one about 17. Presses land on the body, which is
// also the button's target graphic.
Engine::Button& AddButton(GameObject& parent, const char* name, Vector2 anchor, Vector2 position,
                          Vector2 size, const ButtonLook& look, std::string_view identifier,
                          std::string english, std::function<void()> onClick)
{
    GameObject& object = Child(parent, name);
    Place(object, anchor, position, size);
    // A radius of half the height makes the ends full half-circles, for example 32 on a 64-unit
    // button. The outline is 3 units wide unless the look's stroke is fully transparent.
    auto& body = AddRounded(object, look.fill, size.y * 0.5f, look.stroke.a > 0.0f ? 3.0f : 0.0f, look.stroke,
                            look.fill.a > 0.0f ? 3.0f : 0.0f);
    auto& button = object.AddComponent<Engine::Button>();
    button.SetTargetGraphic(&body);
    button.onClick.AddListener(std::move(onClick));
    Engine::Text& label =
        AddText(object, "Label", {0.5f, 0.5f}, {0.0f, 2.0f}, size, size.y * 0.42f, look.label, true);
    SetTranslated(label, identifier, std::move(english));
    return button;
}

// The card every popup is drawn on, centred on its canvas; a backdrop dims what is under it
// when the popup shows without the flow's layer (opened on its own).
GameObject& AddCard(GameObject& canvas, Vector2 size)
{
    // With the layer present its dimming is enough. A second coat at 0.55 alpha would let through
    // about 20% of the game's brightness instead of 45%.
    if (!Engine::World::Current().Find(RateMeInstance::LAYER_NAME))
    {
        // Made before the card so that it is the earlier sibling and lies behind it.
        GameObject& backdrop = Child(canvas, "Backdrop");
        backdrop.GetComponent<Engine::RectTransform>()->Stretch();
        backdrop.AddComponent<Engine::Image>().SetColor(Palette::Dim);
    }
    GameObject& card = Child(canvas, "Card");
    Place(card, {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    AddRounded(card, Palette::Panel, 36.0f, 5.0f, Palette::Navy, 12.0f);
    return card;
}

// A row of five stars; interactive ones are buttons (their listeners are the caller's).
std::vector<Engine::Ref<Engine::Text>> AddStars(GameObject& parent, Vector2 position, float size,
                                                bool interactive)
{
    std::vector<Engine::Ref<Engine::Text>> stars;
    for (int i = 0; i < 5; ++i)
    {
        // Centres the row on position.x: i - 2 runs from -2 to 2 and the step is 1.15 star sizes.
        // At size 54 the step is 62.1, so the stars sit at -124.2, -62.1, 0, 62.1 and 124.2.
        const float x = position.x + (static_cast<float>(i) - 2.0f) * size * 1.15f;
        Engine::Text& star = AddText(parent, "Star", {0.5f, 1.0f}, {x, position.y}, {size, size}, size * 0.9f,
                                     interactive ? Palette::StarOff : Palette::Gold, true);
        star.SetText("\u2605");
        if (interactive)
        {
            // AddText switched raycasts off; without this line the star's button would get no
            // presses.
            star.SetRaycastTarget(true);
            star.GetGameObject().AddComponent<Engine::Button>();
        }
        stars.emplace_back(&star);
    }
    return stars;
}

// ---- Scenes

template <class TController> TController& AddController(GameObject& canvas)
{
    return canvas.AddComponent<TController>();
}

// Sizes are laid out by hand. From the card's top the text ends at 264 of 560 units, and from the
// bottom the Rate button reaches 264, which leaves 32 units between them. Longer texts or new
// buttons need the card height and these offsets changed together.
void BuildRequestPopup(Engine::Scene)
{
    GameObject& canvas = AddCanvas(GameObject::Create("RateMeRequestPopup"), POPUP_SORT_ORDER);
    auto& controller = AddController<RequestPopupController>(canvas);
    const Engine::Ref<RequestPopupController> self(&controller);
    // Makes one click handler per response. The handler holds a Ref and tests it, so a press that
    // arrives after the controller is gone does nothing.
    const auto answer = [self](RequestPopup::EResponse response)
    {
        return [self, response]
        {
            if (self)
                self->Answer(response);
        };
    };
    GameObject& card = AddCard(canvas, {600.0f, 560.0f});
    AddStars(card, {0.0f, -40.0f}, 54.0f, false);
    SetTranslated(
        AddText(card, "Title", {0.5f, 1.0f}, {0.0f, -110.0f}, {520.0f, 56.0f}, 38.0f, Palette::Ink, true),
        "QX_RATE_ME_TITLE", "Enjoying the game?");
    SetTranslated(
        AddText(card, "Text", {0.5f, 1.0f}, {0.0f, -180.0f}, {520.0f, 84.0f}, 22.0f, Palette::SoftInk, false),
        "QX_RATE_ME_TEXT",
        "If you like playing, please take a moment to rate the game. Thank you for your support!");
    using R = RequestPopup::EResponse;
    AddButton(card, "Rate", {0.5f, 0.0f}, {0.0f, 200.0f}, {300.0f, 64.0f}, PRIMARY, "QX_RATE_ME_BUTTON",
              "Rate", answer(R::POSITIVE));
    AddButton(card, "No", {0.5f, 0.0f}, {-130.0f, 116.0f}, {220.0f, 54.0f}, SECONDARY, "QX_RATE_ME_NO",
              "Not really", answer(R::NEGATIVE));
    AddButton(card, "Later", {0.5f, 0.0f}, {130.0f, 116.0f}, {220.0f, 54.0f}, SECONDARY, "QX_RATE_ME_LATER",
              "Later", answer(R::REMIND_ME_LATER));
    AddButton(card, "DontShowAgain", {0.5f, 0.0f}, {0.0f, 44.0f}, {360.0f, 40.0f}, QUIET,
              "QX_RATE_ME_DONT_ASK", "Don't ask me again", answer(R::DONT_SHOW_AGAIN));
}

// Works as the request popup does, with an input field added that the controller reads when it
// closes.
void BuildFeedbackPopup(Engine::Scene)
{
    GameObject& canvas = AddCanvas(GameObject::Create("RateMeFeedbackPopup"), POPUP_SORT_ORDER);
    auto& controller = AddController<FeedbackPopupController>(canvas);
    const Engine::Ref<FeedbackPopupController> self(&controller);
    const auto answer = [self](FeedbackPopup::EResponse response)
    {
        return [self, response]
        {
            if (self)
                self->Answer(response);
        };
    };
    GameObject& card = AddCard(canvas, {600.0f, 590.0f});
    SetTranslated(
        AddText(card, "Title", {0.5f, 1.0f}, {0.0f, -40.0f}, {520.0f, 56.0f}, 36.0f, Palette::Ink, true),
        "QX_RATE_ME_FEEDBACK_TITLE", "How can we do better?");
    SetTranslated(
        AddText(card, "Text", {0.5f, 1.0f}, {0.0f, -104.0f}, {520.0f, 56.0f}, 21.0f, Palette::SoftInk, false),
        "QX_RATE_ME_FEEDBACK_TEXT", "Tell us what you would change. Every message is read by the team.");

    // The field is a rounded box with two texts on it, the hint and the typed text. Both use the
    // same 490x150 area and upper-left alignment, so typing starts where the hint stood, 15 units
    // in from the sides and 10 from the top.
    GameObject& field = Child(card, "Feedback");
    Place(field, {0.5f, 1.0f}, {0.0f, -176.0f}, {520.0f, 170.0f});
    AddRounded(field, Palette::Field, 18.0f, 3.0f, Palette::Sky);
    Engine::Text& placeholder = AddText(field, "Placeholder", {0.5f, 0.5f}, {0.0f, 0.0f}, {490.0f, 150.0f},
                                        21.0f, Palette::StarOff, false, Engine::TextAnchor::UpperLeft);
    SetTranslated(placeholder, "QX_RATE_ME_FEEDBACK_HINT", "Write your feedback here...");
    Engine::Text& typed = AddText(field, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {490.0f, 150.0f}, 21.0f,
                                  Palette::Ink, false, Engine::TextAnchor::UpperLeft);
    auto& input = field.AddComponent<Engine::InputField>();
    input.SetTextComponent(&typed);
    input.SetCharacterLimit(2000);
    // The hint hides at the first character and returns when the field is emptied.
    input.onValueChanged.AddListener(
        [hint = Engine::Ref<Engine::Text>(&placeholder)](const std::string& text)
        {
            if (hint)
                hint->SetEnabled(text.empty());
        });
    // Without this link Answer and OnDestroy find no field and the typed text is lost.
    controller.input = &input;

    using R = FeedbackPopup::EResponse;
    AddButton(card, "Send", {0.5f, 0.0f}, {0.0f, 140.0f}, {300.0f, 64.0f}, PRIMARY, "QX_RATE_ME_SEND", "Send",
              answer(R::SEND));
    AddButton(card, "Rate", {0.5f, 0.0f}, {-130.0f, 50.0f}, {220.0f, 54.0f}, SECONDARY, "QX_RATE_ME_BUTTON",
              "Rate", answer(R::RATE));
    AddButton(card, "Later", {0.5f, 0.0f}, {130.0f, 50.0f}, {220.0f, 54.0f}, SECONDARY, "QX_RATE_ME_LATER",
              "Later", answer(R::REMIND_ME_LATER));
}

void BuildStoreReviewPopup(Engine::Scene)
{
    GameObject& canvas = AddCanvas(GameObject::Create("RateMeStoreReviewPopup"), POPUP_SORT_ORDER);
    auto& controller = AddController<StoreReviewPopupController>(canvas);
    const Engine::Ref<StoreReviewPopupController> self(&controller);
    // Repeats AddCard's backdrop rule, because this popup draws a sheet at the bottom instead of a
    // centred card.
    if (!Engine::World::Current().Find(RateMeInstance::LAYER_NAME))
    {
        GameObject& backdrop = Child(canvas, "Backdrop");
        backdrop.GetComponent<Engine::RectTransform>()->Stretch();
        backdrop.AddComponent<Engine::Image>().SetColor(Palette::Dim);
    }
    // A sheet rising from the bottom edge, as the stores show their review.
    GameObject& sheet = Child(canvas, "Sheet");
    // The sheet hangs 30 units below the screen's bottom edge, which hides nearly all of its
    // 32-unit lower corners and leaves 390 of its 420 units in view. Offsets from the sheet's
    // bottom lose those 30 units: the buttons at 70 appear 40 above the screen edge.
    sheet.GetComponent<Engine::RectTransform>()->SetFixed({0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, -30.0f},
                                                          {640.0f, 420.0f});
    AddRounded(sheet, Palette::White, 32.0f, 0.0f, Palette::Clear, 12.0f);

    GameObject& icon = Child(sheet, "Icon");
    Place(icon, {0.0f, 1.0f}, {44.0f, -44.0f}, {84.0f, 84.0f});
    AddRounded(icon, Palette::Navy, 20.0f, 3.0f, Palette::Sky);
    AddText(icon, "Glyph", {0.5f, 0.5f}, {0.0f, 2.0f}, {84.0f, 84.0f}, 48.0f, Palette::Gold, true)
        .SetText("\u2693");
    AddText(sheet, "Game", {0.0f, 1.0f}, {150.0f, -46.0f}, {450.0f, 40.0f}, 28.0f, Palette::Ink, true,
            Engine::TextAnchor::MiddleLeft)
        .SetText("Naval Battle");
    SetTranslated(AddText(sheet, "Store", {0.0f, 1.0f}, {150.0f, -86.0f}, {450.0f, 50.0f}, 19.0f,
                          Palette::SoftInk, false, Engine::TextAnchor::MiddleLeft),
                  "QX_RATE_ME_STORE_NOTE", "Rate this game (stands in for the store's review)");

    // The stars light up to the one tapped.
    const std::vector<Engine::Ref<Engine::Text>> stars = AddStars(sheet, {0.0f, -170.0f}, 60.0f, true);
    // Each listener keeps its own copy of the star list, since the local one ends with this
    // function, and its own pick from 1 to 5.
    for (int i = 0; i < static_cast<int>(stars.size()); ++i)
        stars[i]->GetGameObject().GetComponent<Engine::Button>()->onClick.AddListener(
            [self, stars, pick = i + 1]
            {
                if (!self)
                    return;
                self->stars = pick;
                // Recolours the whole row, so a lower choice also puts stars out. With pick = 3,
                // indexes 0 to 2 turn gold and 3 and 4 go grey.
                for (int j = 0; j < static_cast<int>(stars.size()); ++j)
                    if (Engine::Text* each = stars[j].Get())
                        each->SetColor(j < pick ? Palette::Gold : Palette::StarOff);
            });
    // Submit and Not now share this handler, as the model has no response to tell them apart.
    const auto close = [self]
    {
        if (self)
            self->Close();
    };
    AddButton(sheet, "Submit", {1.0f, 0.0f}, {-44.0f, 70.0f}, {200.0f, 56.0f}, PRIMARY, "QX_RATE_ME_SUBMIT",
              "Submit", close);
    AddButton(sheet, "NotNow", {1.0f, 0.0f}, {-264.0f, 70.0f}, {200.0f, 56.0f}, QUIET, "QX_RATE_ME_NOT_NOW",
              "Not now", close);
}

// The layer that hosts the flow's popups: it dims the game and takes every press meant for
// what is under it.
void BuildLayer(GameObject& root)
{
    // The root comes from the template system, so the canvas is put on it directly. The popup
    // builders search for RateMeInstance::LAYER_NAME and not for the template's name, so the
    // object made from this template must carry that name.
    AddCanvas(root, LAYER_SORT_ORDER);
    GameObject& dim = Child(root, "Dim");
    dim.GetComponent<Engine::RectTransform>()->Stretch();
    dim.AddComponent<Engine::Image>().SetColor(Palette::Dim);
}

} // namespace

// ---- Registration

void RegisterRateMePopups()
{
    // Registering under the controllers' own SCENE_NAME constants keeps the scene names in one
    // place.
    Engine::SceneManager::Register(RequestPopupController::SCENE_NAME, &BuildRequestPopup);
    Engine::SceneManager::Register(FeedbackPopupController::SCENE_NAME, &BuildFeedbackPopup);
    Engine::SceneManager::Register(StoreReviewPopupController::SCENE_NAME, &BuildStoreReviewPopup);
    // This string is the key the template is found by, so a canvas entry in the settings has to
    // match it exactly.
    Engine::Templates::Register("RateMe/Canvas", &BuildLayer);
}

} // namespace TarnModules::RateMe
