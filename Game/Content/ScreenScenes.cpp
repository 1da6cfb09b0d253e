/*
 * Assembles the startup, lobby, ship editor, name entry and message popup screens from game
 * objects, and registers a builder for each with the scene manager. A builder typically makes the
 * camera and scenery, then the canvas with its widgets, and last a controller whose fields point
 * at those parts. Buttons reach the controller through Engine::Ref handles that are tested before
 * use. Where a screen has a landscape and a portrait arrangement, both sets of positions are
 * stored up front in a layout component. RegisterContent has to run before the editor is built,
 * because the editor loads a template registered there.
 */
#include "Game/Content/ScreenScenes.h"

#include "Engine/Animation/Animation.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/World.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Game/Analytics/AnalyticsTracker.h"
#include "Game/Content/MatchScenes.h"
#include "Game/Match/GameLayers.h"
#include "Game/Match/ShipDock.h"
#include "Game/Presentation/InterfaceLook.h"
#include "Game/Presentation/LanguageButton.h"
#include "Game/Presentation/LocalizedLabel.h"
#include "Game/Presentation/MatchVisuals.h"
#include "Game/Presentation/ScreenAnchor.h"
#include "Game/Presentation/ScreenLooks.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/SelectableAttachment.h"
#include "Game/Ships/ShipEditorDragAndDrop.h"
#include "Game/Ships/ShipEditorEnergyIndicator.h"
#include "Game/Ships/ShipEditorSceneController.h"
#include "Game/Ships/ShipSelector.h"
#include "GameModules/Frame/Services.h"
#include "GameModules/Online/NetworkManager.h"
#include "GameModules/Scenes/MessagePopupController.h"
#include "GameModules/Scenes/NameInputSceneController.h"
#include "GameModules/Scenes/StartupSceneController.h"

#include <vector>

namespace Game::ScreenScenes
{
namespace
{
using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;
using Engine::Vector3;
using ScreenLooks::Palette;

// Every text a player reads on these screens, by its localization identifier (the meanings
// are in resources/Localization), one block per screen.
namespace Texts
{
// These strings are lookup keys, so they must match the localization resources letter for letter.
// Most are passed twice where they are used: once as the widget's initial text and once as the key
// to localize it by.
constexpr const char* LOBBY_TITLE = "QX_GAME_TITLE";
constexpr const char* LOBBY_SUBTITLE = "QX_FLEET_READY";
constexpr const char* LOBBY_HINT = "QX_TAP_SHIP_TO_FIT";
constexpr const char* LOBBY_PLAY = "QX_PLAY";
constexpr const char* EDITOR_HINT = "QX_EDITOR_HINT";
constexpr const char* EDITOR_BACK = "QX_DONE";
constexpr const char* NAME_TITLE = "QX_WELCOME_ABOARD";
constexpr const char* NAME_QUESTION = "QX_NAME_INPUT_PROPMT";
constexpr const char* NAME_PLACEHOLDER = "QX_NAME_INPUT_PLACEHOLDER";
constexpr const char* NAME_CONFIRM = "QX_SET_SAIL";
constexpr const char* MESSAGE_CLOSE = "QX_OK";
} // namespace Texts

// A title (its face and its shadow) shown in the player's language.
Engine::Text& LocalizeTitle(Engine::Text& face, const char* identifier)
{
    // The face and its shadow hang under one holder, so localizing everything below the holder
    // keeps the two texts the same. A face without a parent is returned untouched.
    if (Engine::Transform* holder = face.GetTransform().Parent())
        LocalizeAllTexts(holder->GetGameObject(), identifier);
    return face;
}

// A text shown in the player's language.
Engine::Text& LocalizeText(Engine::Text& text, const char* identifier)
{
    // Handing back the same reference lets a call wrap the expression that creates the text, as
    // BuildNameInput does.
    Localize(text, identifier);
    return text;
}

// A button's caption shown in the player's language.
Engine::Button& LocalizeButton(Engine::Button& button, const char* identifier)
{
    LocalizeAllTexts(button.GetGameObject(), identifier);
    return button;
}

constexpr int NAME_CHARACTER_LIMIT = 16;

// The position is local: with a parent it is an offset from that parent, without one it is a place
// in the scene.
GameObject& Make(const char* name, const Vector3& position = Vector3(0.0f),
                 Engine::Transform* parent = nullptr)
{
    GameObject& object = GameObject::Create(name, parent);
    object.GetTransform().SetLocalPosition(position);
    return object;
}

// The object is placed before LookAt turns it, since the direction depends on where the camera
// stands.
Engine::Camera& AddCamera(const Vector3& position, const Vector3& target, const Color& background)
{
    GameObject& object = Make("MainCamera", position);
    object.GetTransform().LookAt(target);
    auto& camera = object.AddComponent<Engine::Camera>();
    camera.SetMain(true);
    camera.SetBackgroundColor(background);
    camera.SetFieldOfView(40.0f);
    return camera;
}

// ---- Lobby

const std::vector<Vector3>& LobbySlotsLandscape()
{
    // Four berths in one row, 3.2 apart and centred on x = 0. The list is static, so the returned
    // reference stays valid for callers that keep it.
    static const std::vector<Vector3> slots{
        {-4.8f, 0.0f, 0.0f}, {-1.6f, 0.0f, 0.0f}, {1.6f, 0.0f, 0.0f}, {4.8f, 0.0f, 0.0f}};
    return slots;
}

// The same four berths as two rows of two for tall screens. An index means the same slot in both
// lists, so the lists must keep equal length and order.
const std::vector<Vector3>& LobbySlotsPortrait()
{
    static const std::vector<Vector3> slots{
        {-1.6f, 0.0f, 2.2f}, {1.6f, 0.0f, 2.2f}, {-1.6f, 0.0f, -2.2f}, {1.6f, 0.0f, -2.2f}};
    return slots;
}

// What the camera must keep on screen: every berth with the longest hull on it.
std::vector<Vector3> AroundSlots(const std::vector<Vector3>& slots)
{
    // Each slot adds the eight corners of a box, so four slots give 32 points. The box is not
    // centred: a slot at x = -4.8 covers x from -5.7 to -3.2.
    std::vector<Vector3> points;
    for (const Vector3& slot : slots)
        for (float x : {-0.9f, 1.6f})
            for (float z : {-1.7f, 1.6f})
                for (float y : {0.0f, 0.7f})
                    points.push_back(slot + Vector3(x, y, z));
    return points;
}

// Creates one slot object per ship in the deck and records its place for both orientations. The
// dock and the layout then refer to the same transforms, so moving a slot through the layout moves
// it for the dock as well.
ShipDock& AddLobbyDock(const MatchScenes::MatchAssets& assets, ScreenLooks::OrientationLayout& layout)
{
    GameObject& root = Make("PlayerDock");
    root.SetLayer(GameLayers::Dock);
    auto& dock = root.AddComponent<ShipDock>();
    dock.shipsConfig = assets.ships;
    // The count comes from the ships config, not from the position tables, so it can differ from
    // their four entries.
    const int slots = assets.ships->shipsDeckSize;
    for (int i = 0; i < slots; ++i)
    {
        // All slots start at the root's origin; the layout moves them to their places after the
        // loop.
        GameObject& slot = Make(("Slot" + std::to_string(i)).c_str(), Vector3(0.0f), &root.GetTransform());
        dock.dockSlots.emplace_back(slot.GetTransform());
        const auto at = static_cast<size_t>(i);
        // Slots beyond the table continue at 3.2 per index: index 4 lands at x = 12.8. The tall
        // position falls back to the wide one in the same way.
        const Vector3 wide = at < LobbySlotsLandscape().size() ? LobbySlotsLandscape()[at]
                                                               : Vector3(3.2f * static_cast<float>(i), 0, 0);
        const Vector3 tall = at < LobbySlotsPortrait().size() ? LobbySlotsPortrait()[at] : wide;
        layout.entries.push_back({&slot.GetTransform(), wide, tall});
    }
    // Without this call the slots would still share the origin when the dock is returned.
    layout.Apply();
    return dock;
}

// ---- Editor

constexpr float BUTTON_ROW_Z = -3.1f;
constexpr float SHIP_SCALE = 1.5f;   // the ship shown larger than on the sea, so slots are easy to hit
constexpr float DECK_HEIGHT = 0.25f; // the workshop raft's top
// Used for the drawn tile and for the width and depth of its collider, so the area that can be
// pressed matches what the player sees.
constexpr Vector3 TILE_SIZE{0.86f, 0.1f, 0.86f};

// Builds one button of the editor's attachment row. The picture holder and the cost text are left
// empty, and the SelectableAttachment gets pointers to both so that they can be filled for a
// particular attachment.
void BuildAttachmentButton(GameObject& root)
{
    // BuildEditor makes the drag-and-drop mask from this same layer, so a tile on another layer
    // could not be picked up.
    root.SetLayer(SELECTABLE_ATTACHMENT_LAYER);
    // The collider is 0.4 high while the tile is 0.1, which leaves it easier to hit from a slanted
    // camera.
    root.AddComponent<Engine::BoxCollider>(Vector3(TILE_SIZE.x, 0.4f, TILE_SIZE.z));
    ScreenLooks::DressAttachmentTile(root, TILE_SIZE);
    auto& button = root.AddComponent<SelectableAttachment>();
    GameObject& picture = Make("Picture", {0.0f, 0.06f, 0.05f}, &root.GetTransform());
    picture.GetTransform().SetLocalScale(Vector3(1.3f));
    auto& upright = picture.AddComponent<ScreenLooks::UprightChild>();
    // Both orientations use the offset the picture was created with, so it keeps its place over
    // the tile when the row turns into a column.
    upright.landscapeOffset = upright.portraitOffset = {0.0f, 0.06f, 0.05f};
    button.m_attachmentContainer = &picture.GetTransform();
    // The cost under the tile, on a little canvas of its own pinned to the tile's edge.
    GameObject& holder = Make("CostLabel", {0.0f, 0.0f, -0.62f}, &root.GetTransform());
    // Under the tile in a row, before it (towards the ship) in a column.
    auto& labelPlace = holder.AddComponent<ScreenLooks::UprightChild>();
    labelPlace.portraitOffset = {0.0f, 0.0f, -0.62f};
    // The column stands at x = 3.5 and the ship at x = 0, so negative x leads from the tile
    // towards the ship.
    labelPlace.landscapeOffset = {-0.95f, 0.0f, 0.0f};
    holder.AddComponent<Engine::RectTransform>();
    // Sort order 20 puts the cost above the editor's main canvas, which uses 10.
    holder.AddComponent<Engine::Canvas>().SetSortOrder(20);
    auto& scaler = holder.AddComponent<Engine::CanvasScaler>();
    scaler.referenceResolution = {720.0f, 720.0f};
    holder.AddComponent<ScreenLooks::ShortSideScaler>();
    GameObject& pill = ScreenLooks::AddPanel(holder, "Pill", {0.0f, 0.0f}, {0.5f, 0.5f},
                                             ScreenAnchor::OFF_SCREEN, {112.0f, 52.0f}, Palette::Navy, 24);
    // AddPanel returns the inner body. The anchor goes on the object around it, so that the whole
    // pill follows the tile and not just its content.
    GameObject& pinned = pill.GetTransform().Parent()->GetGameObject();
    pinned.AddComponent<ScreenAnchor>().target = &holder.GetTransform();
    Engine::Text& cost = ScreenLooks::AddLabel(pill, "Cost", "", 34.0f, Palette::Gold);
    ScreenLooks::UseEnergySprite(cost);
    button.m_energyText = &cost;
}

// Tall screens show the row of buttons under the ship; wide ones stand it up as a column on
// the ship's right (the row turned a quarter about the vertical, the first button on top).
constexpr Vector3 ROW_UNDER_THE_SHIP{0.0f, DECK_HEIGHT + 0.1f, BUTTON_ROW_Z};
// The height of DECK_HEIGHT + 0.1 = 0.35 is the same as for the row, so changing orientation does
// not lift or sink the buttons.
constexpr Vector3 COLUMN_BESIDE_THE_SHIP{3.5f, DECK_HEIGHT + 0.1f, 0.2f};
constexpr float COLUMN_YAW = 90.0f;

// Lists what the editor camera must keep in view: eight corners around the ship and four around
// the buttons, twelve in all. `offset` is the distance between neighbouring buttons, and `column`
// selects the wide-screen arrangement.
std::vector<Vector3> EditorPoints(int buttons, float offset, bool column)
{
    // The scale and shift applied to the hull corners repeat those of "ShipParent" in BuildEditor
    // and must change with them. With scale 1.5, the hull spans x from -1.65 to 1.65 and z from
    // -2.2 to 2.75.
    std::vector<Vector3> points;
    // The largest hull on its raft...
    for (float x : {-1.1f, 1.1f})
        for (float z : {-1.6f, 1.7f})
            for (float y : {0.0f, 0.8f})
                points.emplace_back(Vector3(x, y, z) * SHIP_SCALE + Vector3(0.0f, DECK_HEIGHT, 0.2f));
    // ...and every button with its cost label.
    const float half = 0.5f * offset * static_cast<float>(std::max(buttons - 1, 0)) + 0.5f;
    // `half` is the distance from the middle of the row to its outer edge: five buttons at offset
    // 1 give 0.5 * 4 + 0.5 = 2.5. Zero buttons and one button both give 0.5. The reach across is
    // longer on the label's side, and longer still in a column, where the label sits 0.95 from the
    // tile instead of 0.62.
    for (float along : {-half, half})
        for (float across : {column ? -1.4f : -1.0f, 0.5f})
            points.push_back(column ? COLUMN_BESIDE_THE_SHIP + Vector3(across, 0.0f, along)
                                    : ROW_UNDER_THE_SHIP + Vector3(along, 0.0f, across));
    return points;
}

// Makes the energy display at the top centre and stores its text in `objects`, while the indicator
// is returned for the caller to store.
ShipEditorEnergyIndicator& AddEnergyReadout(GameObject& canvas, EditorObjects& objects)
{
    GameObject& body = ScreenLooks::AddPanel(canvas, "EnergyReadout", {0.5f, 1.0f}, {0.5f, 1.0f},
                                             {0.0f, -28.0f}, {230.0f, 88.0f}, Palette::NavyGlass, 42);
    // The animation and the indicator sit on the panel's outer object; the text and the background
    // graphic belong to the body inside it.
    GameObject& holder = body.GetTransform().Parent()->GetGameObject();
    Engine::Text& text = ScreenLooks::AddLabel(body, "Energy", "", 50.0f, Palette::Gold);
    ScreenLooks::UseEnergySprite(text);
    auto& animation = holder.AddComponent<Engine::Animation>();
    // The clip signals a refusal, so it must not run merely because the screen opens.
    animation.SetPlayAutomatically(false);
    auto& indicator = holder.AddComponent<ShipEditorEnergyIndicator>();
    indicator.m_animation = &animation;
    indicator.m_energyText = &text;
    auto* panel = body.GetComponent<Engine::Graphic>();
    indicator.m_notEnoughEnergyClip = ScreenLooks::RefusalClip(panel, &text);
    // The callback holds a Ref and not the bare reference, so a call that comes after the text is
    // destroyed does nothing. The colour is set on each call, which turns it back to gold once the
    // ship fits the budget again.
    indicator.onBudgetShown = [textRef = Engine::Ref<Engine::Text>(&text)](bool overBudget)
    {
        if (textRef)
            textRef->SetColor(overBudget ? Palette::Invalid : Palette::Gold);
    };
    objects.energyText = &text;
    return indicator;
}

// ---- Name entry and message popup

Engine::InputField& AddNameField(GameObject& parent, Vector2 position)
{
    // The placeholder and the typed text are two labels on the same body, and the listener below
    // decides whether the placeholder shows.
    GameObject& body = ScreenLooks::AddPanel(parent, NAME_FIELD, {0.5f, 0.5f}, {0.5f, 0.5f}, position,
                                             {480.0f, 100.0f}, Palette::Cream, 26);
    GameObject& holder = body.GetTransform().Parent()->GetGameObject();
    Engine::Text& placeholder =
        LocalizeText(ScreenLooks::AddLabel(body, "Placeholder", Texts::NAME_PLACEHOLDER, 40.0f,
                                           Palette::Navy.WithAlpha(0.35f)),
                     Texts::NAME_PLACEHOLDER);
    Engine::Text& shown = ScreenLooks::AddLabel(body, "Text", "", 44.0f, Palette::Navy);
    // The field hears clicks on its own body.
    auto& field = body.AddComponent<Engine::InputField>();
    field.SetCharacterLimit(NAME_CHARACTER_LIMIT);
    field.SetTextComponent(&shown);
    // Typing the first character hides the placeholder and deleting the last one brings it back.
    // This follows value changes only, so the field has to start empty for the two labels not to
    // overlap.
    field.onValueChanged.AddListener(
        [p = Engine::Ref<Engine::Text>(&placeholder)](const std::string& text)
        {
            if (p)
                p->GetGameObject().SetActive(text.empty());
        });
    (void)holder;
    return field;
}

// Makes a clip that moves the child named "Card" vertically from `from` to `to`. `ending` selects
// the leaving motion, and `atEnd` may be empty when nothing has to follow.
std::shared_ptr<Engine::AnimationClip> SlideClip(const char* name, float from, float to, bool ending,
                                                 std::function<void(GameObject&)> atEnd)
{
    // Arriving from -900 to 0, the card reaches 18 after 0.28 seconds and settles back to 0 at
    // 0.4. Leaving takes 0.3 seconds without overshoot.
    auto clip = std::make_shared<Engine::AnimationClip>(name);
    // Out of a shallow overshoot when arriving, straight down when leaving.
    Engine::AnimationCurve curve =
        ending ? Engine::AnimationCurve::EaseInOut(0.0f, from, 0.3f, to)
               : Engine::AnimationCurve({{0.0f, from}, {0.28f, to + 18.0f}, {0.4f, to}});
    // The card is looked up by name on each sample, so the clip holds no pointer to it. If the
    // card or its RectTransform is missing, the sample has no effect.
    clip->SetFloatCurve("slide", curve,
                        [](GameObject& root, float y)
                        {
                            if (Engine::Transform* card = root.GetTransform().Find("Card"))
                                if (auto* rect = card->GetGameObject().GetComponent<Engine::RectTransform>())
                                    rect->SetAnchoredPosition({0.0f, y});
                        });
    // The event is added after the curve, because its time is the clip's length. An empty function
    // adds no event.
    if (atEnd)
        clip->AddEvent(clip->Length(), "End", std::move(atEnd));
    return clip;
}

} // namespace

// This screen gets just a camera and a controller; no widgets are placed here.
void BuildStartup()
{
    AddCamera({0.0f, 2.0f, -10.0f}, Vector3(0.0f), Palette::Pink);
    Make("StartupSceneController").AddComponent<StartupSceneController>();
}

// Builds the ship dock, its backdrop and the interface over them, and returns pointers to the
// parts a caller may want to reach.
LobbyObjects BuildLobby()
{
    LobbyObjects objects;
    const MatchScenes::MatchAssets& assets = MatchScenes::DefaultAssets();
    Engine::Camera& camera = AddCamera({-5.0f, 9.0f, -12.0f}, {0.0f, 0.0f, 0.0f}, Palette::Sky);
    auto& fit = camera.GetGameObject().AddComponent<ScreenLooks::FitCameraToPoints>();
    // The landscape and portrait points come from the same tables that place the slots, so a moved
    // berth stays in the picture.
    fit.points = AroundSlots(LobbySlotsLandscape());
    fit.portraitPoints = AroundSlots(LobbySlotsPortrait());
    // The insets reserve room for the two titles above and for the hint and the Play button below;
    // the button alone takes up 48 + 116 = 164 from the bottom edge.
    fit.insetTop = 175.0f;
    fit.insetBottom = 215.0f;
    // Frames the berths at once, now that points and insets are set; the position given to
    // AddCamera is just a starting view.
    fit.Fit();
    objects.camera = &camera;

    auto& layout = Make("LobbyLayout").AddComponent<ScreenLooks::OrientationLayout>();
    ShipDock& dock = AddLobbyDock(assets, layout);
    objects.dock = &dock;
    // The backdrop has a layout of its own, fed with the same slot tables, so the berths change
    // places together with the dock's slots.
    auto& berths = Make("BerthLayout").AddComponent<ScreenLooks::OrientationLayout>();
    ScreenLooks::DressLobbyBackdrop(dock.dockSlots, berths, LobbySlotsLandscape(), LobbySlotsPortrait());

    GameObject& canvas = ScreenLooks::AddScreenCanvas("LobbyCanvas", 10);
    // The surface goes on the canvas before the buttons, so they lie over it and it does not cover
    // them.
    auto& selector = ScreenLooks::AddInputSurface(canvas, "ShipSelector").AddComponent<ShipSelector>();
    // Only the ship layer is in the mask, so the dock, which is on its own layer, cannot be
    // selected.
    selector.m_selectableShipMask = Engine::LayerMask::Of(GameLayers::Ship);
    objects.selector = &selector;
    LocalizeTitle(ScreenLooks::AddTitle(canvas, "Title", Texts::LOBBY_TITLE, 76.0f, {0.5f, 1.0f},
                                        {0.0f, -78.0f}, {700.0f, 100.0f}),
                  Texts::LOBBY_TITLE);
    LocalizeTitle(ScreenLooks::AddTitle(canvas, "Subtitle", Texts::LOBBY_SUBTITLE, 32.0f, {0.5f, 1.0f},
                                        {0.0f, -144.0f}, {700.0f, 44.0f}),
                  Texts::LOBBY_SUBTITLE);
    LocalizeTitle(ScreenLooks::AddTitle(canvas, "Hint", Texts::LOBBY_HINT, 28.0f, {0.5f, 0.0f},
                                        {0.0f, 190.0f}, {700.0f, 40.0f}),
                  Texts::LOBBY_HINT);
    Engine::Button& play = LocalizeButton(
        ScreenLooks::AddButton(canvas, PLAY_BUTTON, Texts::LOBBY_PLAY, {0.5f, 0.0f}, {0.5f, 0.0f},
                               {0.0f, 48.0f}, {380.0f, 116.0f}, Palette::Gold, Palette::Navy, 58.0f),
        Texts::LOBBY_PLAY);
    objects.playButton = &play;
    // Each press switches to the next language and stores it as the player's choice.
    ScreenLooks::AddButton(canvas, "LanguageButton", "", {1.0f, 1.0f}, {1.0f, 1.0f}, {-24.0f, -190.0f},
                           {210.0f, 64.0f}, Palette::NavyGlass, Color::White(), 28.0f)
        .GetGameObject()
        .AddComponent<LanguageButton>();

    // Called once the canvas has all its widgets, since one added later would not be there to be
    // moved.
    InterfaceLook::MoveIntoSafeArea(canvas);
    // The controller comes last because its fields need the parts built above. A scene builder
    // runs as one group, so these fields are set before the controller wakes.
    auto& controller = Make("LobbySceneController").AddComponent<LobbySceneController>();
    controller.m_simulationConfig = assets.simulation;
    controller.m_localPlayerDock = &dock;
    controller.m_shipSelector = &selector;
    objects.controller = &controller;
    // The Ref makes a press harmless once the controller has been destroyed.
    play.onClick.AddListener(
        [c = Engine::Ref<LobbySceneController>(&controller)]
        {
            if (c)
                c->OnReady();
        });
    return objects;
}

// Builds the workshop: the enlarged ship, the attachment buttons, the drag-and-drop surface and
// the energy display. The ship and the buttons themselves are not created here; the controller
// receives their containers and the button template.
EditorObjects BuildEditor()
{
    EditorObjects objects;
    const MatchScenes::MatchAssets& assets = MatchScenes::DefaultAssets();
    // The number of attachments is used only to frame the camera around all of their buttons.
    const auto buttons = static_cast<int>(assets.ships->attachments.size());
    // One value for the framing and for the controller's button spacing; if they differed, the
    // outer buttons could fall outside the view.
    constexpr float offset = 1.0f;
    Engine::Camera& camera = AddCamera({0.0f, 9.0f, -7.0f}, {0.0f, 0.0f, -0.3f}, Palette::Sky);
    auto& fit = camera.GetGameObject().AddComponent<ScreenLooks::FitCameraToPoints>();
    fit.target = {0.0f, 0.0f, -0.3f};
    // `true` asks for the column on wide screens, `false` for the row on tall ones, matching the
    // positions given to the row layout below.
    fit.points = EditorPoints(buttons, offset, true);
    fit.portraitPoints = EditorPoints(buttons, offset, false);
    fit.insetTop = 130.0f;
    fit.insetBottom = 110.0f;
    fit.Fit();
    objects.camera = &camera;
    ScreenLooks::DressEditorBackdrop();

    GameObject& shipParent = Make("ShipParent", {0.0f, DECK_HEIGHT, 0.2f});
    shipParent.GetTransform().SetLocalScale(Vector3(SHIP_SCALE));
    GameObject& effects = Make("Effects");
    GameObject& preview = Make("AttachmentPreview");
    // Scaled like the ship, so an attachment being dragged appears as large as it will be once
    // fitted.
    preview.GetTransform().SetLocalScale(Vector3(SHIP_SCALE));
    GameObject& row = Make("AttachmentButtons", ROW_UNDER_THE_SHIP);
    objects.buttonRow = &row.GetTransform();
    auto& rowLayout = row.AddComponent<ScreenLooks::OrientationLayout>();
    // The entry holds the landscape place, the portrait place and then the yaw for each: 90
    // degrees for the column, 0 for the row. Turning the container carries all buttons with it.
    rowLayout.entries.push_back(
        {&row.GetTransform(), COLUMN_BESIDE_THE_SHIP, ROW_UNDER_THE_SHIP, COLUMN_YAW, 0.0f});
    rowLayout.Apply();

    GameObject& canvas = ScreenLooks::AddScreenCanvas("EditorCanvas", 10);
    GameObject& surface = ScreenLooks::AddInputSurface(canvas, "EditingArea");
    auto& dragAndDrop = surface.AddComponent<ShipEditorDragAndDrop>();
    dragAndDrop.m_shipsConfig = assets.ships;
    dragAndDrop.m_attachmentPreviewContainer = &preview.GetTransform();
    dragAndDrop.m_selectableAttachmentMask = Engine::LayerMask::Of(SELECTABLE_ATTACHMENT_LAYER);
    // Two separate markers are made, one for a spot where the attachment may go and one for a spot
    // where it may not.
    dragAndDrop.m_validPlacementEffect = &ScreenLooks::AddPlacementMarker("ValidPlacement", true);
    dragAndDrop.m_invalidPlacementEffect = &ScreenLooks::AddPlacementMarker("InvalidPlacement", false);
    objects.dragAndDrop = &dragAndDrop;
    objects.energyIndicator = &AddEnergyReadout(canvas, objects);
    Engine::Button& back = LocalizeButton(
        ScreenLooks::AddButton(canvas, BACK_BUTTON, Texts::EDITOR_BACK, {0.0f, 1.0f}, {0.0f, 1.0f},
                               {24.0f, -28.0f}, {170.0f, 88.0f}, Palette::Pink, Color::White(), 38.0f),
        Texts::EDITOR_BACK);
    objects.backButton = &back;
    LocalizeTitle(ScreenLooks::AddTitle(canvas, "Hint", Texts::EDITOR_HINT, 25.0f, {0.5f, 0.0f},
                                        {0.0f, 50.0f}, {700.0f, 70.0f}),
                  Texts::EDITOR_HINT);

    InterfaceLook::MoveIntoSafeArea(canvas);
    auto& controller = Make("ShipEditorSceneController").AddComponent<ShipEditorSceneController>();
    controller.m_shipsConfig = assets.ships;
    controller.m_shipParent = &shipParent.GetTransform();
    controller.m_effectsContainer = &effects.GetTransform();
    controller.m_dragAndDrop = &dragAndDrop;
    controller.m_energyIndicator = objects.energyIndicator;
    controller.m_selectableAttachmentContainer = &row.GetTransform();
    controller.m_selectableAttachmentOffset = offset;
    // Loaded by path, so RegisterContent must have registered the button template before this
    // scene is built.
    controller.m_selectableAttachmentTemplate = Engine::Templates::Load(ATTACHMENT_BUTTON);
    controller.m_onAttachmentAddedEffectTemplate = Engine::Templates::Load(ScreenLooks::FITTING_EFFECT);
    // Slot markers are added through this hook because no ship exists yet while the scene is being
    // built.
    controller.onShipShown = [](Ship& ship) { ScreenLooks::DressSlotMarkers(ship); };
    objects.controller = &controller;
    back.onClick.AddListener(
        [c = Engine::Ref<ShipEditorSceneController>(&controller)]
        {
            if (c)
                c->OnBackButtonPressed();
        });
    return objects;
}

// Builds the screen that asks for the player's name. The controller gets the field and the button,
// while the two hooks link it to analytics and to the network manager.
NameInputObjects BuildNameInput()
{
    NameInputObjects objects;
    AddCamera({0.0f, 3.0f, -12.0f}, {0.0f, 1.5f, 0.0f}, Palette::Sky);
    // The sea is decoration, so it is left out when visuals are off; the form does not depend on
    // it.
    if (Visuals::IsEnabled())
        Visuals::AddSea(40.0f, 40.0f);
    GameObject& canvas = ScreenLooks::AddScreenCanvas("NameInputCanvas", 10);
    LocalizeTitle(ScreenLooks::AddTitle(canvas, "Title", Texts::NAME_TITLE, 70.0f, {0.5f, 0.5f},
                                        {0.0f, 250.0f}, {700.0f, 96.0f}),
                  Texts::NAME_TITLE);
    GameObject& card = ScreenLooks::AddPanel(canvas, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 30.0f},
                                             {620.0f, 300.0f}, Palette::NavyGlass, 36);
    GameObject& question = Make("Question", Vector3(0.0f), &card.GetTransform());
    // SetFixed gives the question its place and size on the card, so the zero position passed to
    // Make has no lasting meaning.
    question.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -34.0f},
                                                            {560.0f, 60.0f});
    LocalizeText(ScreenLooks::AddText(question, Texts::NAME_QUESTION, 34.0f, Color::White()),
                 Texts::NAME_QUESTION);
    Engine::InputField& field = AddNameField(card, {0.0f, -40.0f});
    objects.field = &field;
    Engine::Button& confirm = LocalizeButton(
        ScreenLooks::AddButton(canvas, CONFIRM_BUTTON, Texts::NAME_CONFIRM, {0.5f, 0.5f}, {0.5f, 0.5f},
                               {0.0f, -210.0f}, {360.0f, 110.0f}, Palette::Gold, Palette::Navy, 50.0f),
        Texts::NAME_CONFIRM);
    objects.confirmButton = &confirm;
    InterfaceLook::MoveIntoSafeArea(canvas);
    auto& controller = Make("NameInputSceneController").AddComponent<NameInputSceneController>();
    controller.m_inputField = &field;
    controller.m_button = &confirm;
    controller.onShown = [] { AnalyticsTracker::Instance().TrackNameInputScreenShown(); };
    controller.onNameConfirmed = [](const std::string& name)
    {
        // The service is looked up on confirmation, not when the screen is built, so it may appear
        // in the meantime. If there is none, the name is not sent and no error is raised.
        if (NetworkManager* network = Services::Get<NetworkManager>())
            network->SetPlayerName(name);
    };
    objects.controller = &controller;
    confirm.onClick.AddListener(
        [c = Engine::Ref<NameInputSceneController>(&controller)]
        {
            if (c)
                c->OnReady();
        });
    return objects;
}

// Builds a popup meant to lie over another screen, so it adds no camera. The card waits below the
// view; a close press goes to the controller, and the end of the leaving clip reports back to it
// through OnDisappeared.
MessagePopupObjects BuildMessagePopup()
{
    MessagePopupObjects objects;
    // Sort order 500 keeps the popup above the other screens' canvases at 10 and the editor's cost
    // labels at 20.
    GameObject& canvas = ScreenLooks::AddScreenCanvas("MessagePopupCanvas", 500);
    // The shade takes every press meant for the screen below while the popup is up.
    GameObject& shade = Make("Shade", Vector3(0.0f), &canvas.GetTransform());
    shade.AddComponent<Engine::RectTransform>().Stretch();
    shade.AddComponent<Engine::Image>().SetColor(Palette::Navy.WithAlpha(0.55f));
    // The card starts at -900, the value where the appearance clip begins and the disappearance
    // clip ends. These numbers must agree, or the card would jump.
    GameObject& cardBody = ScreenLooks::AddPanel(canvas, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -900.0f},
                                                 {600.0f, 400.0f}, Palette::Cream, 40);
    GameObject& messageObject = Make("Message", Vector3(0.0f), &cardBody.GetTransform());
    messageObject.AddComponent<Engine::RectTransform>().SetFixed({0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -40.0f},
                                                                 {520.0f, 200.0f});
    Engine::Text& message = ScreenLooks::AddText(messageObject, "", 36.0f, Palette::Navy);
    objects.message = &message;
    GameObject& buttonHolder = Make("Buttons", Vector3(0.0f), &cardBody.GetTransform());
    // The holder is stretched over the card, so the button's anchor refers to the card's lower
    // edge and leaves it 36 above that edge.
    buttonHolder.AddComponent<Engine::RectTransform>().Stretch();
    Engine::Button& close = LocalizeButton(
        ScreenLooks::AddButton(buttonHolder, CLOSE_BUTTON, Texts::MESSAGE_CLOSE, {0.5f, 0.0f}, {0.5f, 0.0f},
                               {0.0f, 36.0f}, {260.0f, 100.0f}, Palette::Pink, Color::White(), 46.0f),
        Texts::MESSAGE_CLOSE);
    objects.closeButton = &close;

    InterfaceLook::MoveIntoSafeArea(canvas);
    auto& animation = canvas.AddComponent<Engine::Animation>();
    // Keeps the card out of view until the controller plays a clip.
    animation.SetPlayAutomatically(false);
    auto& controller = Make("MessagePopupController").AddComponent<MessagePopupController>();
    controller.m_message = &message;
    controller.m_animation = &animation;
    controller.m_apperance = SlideClip("PopupAppearance", -900.0f, 0.0f, false, nullptr);
    // This clip carries an end event, unlike the appearance, so the controller hears that the card
    // has left only after the slide is over.
    controller.m_disapperance = SlideClip("PopupDisappearance", 0.0f, -900.0f, true,
                                          [c = Engine::Ref<MessagePopupController>(&controller)](GameObject&)
                                          {
                                              if (c)
                                                  c->OnDisappeared();
                                          });
    objects.controller = &controller;
    close.onClick.AddListener(
        [c = Engine::Ref<MessagePopupController>(&controller)]
        {
            if (c)
                c->OnCloseButtonPressed();
        });
    return objects;
}

// Registers the layer name, the templates and the five scenes. The scene lambdas drop the returned
// object structs, which serve code that calls a Build function directly.
void RegisterContent()
{
    Engine::Layers::SetName(SELECTABLE_ATTACHMENT_LAYER, SELECTABLE_ATTACHMENT_LAYER_NAME);
    ScreenLooks::RegisterTemplates();
    // Registration stores the builder function; the button's parts are made when the template is
    // used.
    Engine::Templates::Register(ATTACHMENT_BUTTON, BuildAttachmentButton);
    Engine::SceneManager::Register(StartupSceneController::SCENE_NAME, [](Engine::Scene) { BuildStartup(); });
    Engine::SceneManager::Register(LobbySceneController::SCENE_NAME, [](Engine::Scene) { BuildLobby(); });
    Engine::SceneManager::Register(ShipEditorSceneController::SCENE_NAME,
                                   [](Engine::Scene) { BuildEditor(); });
    Engine::SceneManager::Register(NameInputSceneController::SCENE_NAME,
                                   [](Engine::Scene) { BuildNameInput(); });
    Engine::SceneManager::Register(MessagePopupController::SCENE_NAME,
                                   [](Engine::Scene) { BuildMessagePopup(); });
}

} // namespace Game::ScreenScenes
