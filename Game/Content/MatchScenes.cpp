/*
 * Puts together a whole match scene in code: sea, camera, energy, zones, bomb, rules, docks, input
 * and result screen. DefaultAssets loads the configuration once and shares it, a Layout gives the
 * positions that differ between scenes, and Build creates the objects and wires them to each other
 * directly. The order inside Build matters, because later parts take pointers to earlier ones and
 * the controller comes last. RegisterContent registers the templates and the two scenes, each of
 * which runs Build when it is opened.
 */
#include "Game/Content/MatchScenes.h"

#include "Engine/Core/Log.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scenes/SceneManager.h"
#include "Engine/Scenes/Templates.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "Game/Content/MatchTemplates.h"
#include "Game/Content/ShipTemplates.h"
#include "Game/Match/Autopilot.h"
#include "Game/Match/Bomb.h"
#include "Game/Match/BotBehaviour.h"
#include "Game/Match/Cannonball.h"
#include "Game/Match/GameLayers.h"
#include "Game/Match/GameSceneController.h"
#include "Game/Match/GameWinConditions.h"
#include "Game/Match/Health.h"
#include "Game/Match/InterfaceLinking.h"
#include "Game/Match/KeepTheBombVisible.h"
#include "Game/Match/LevelBorderTrigger.h"
#include "Game/Match/MatchStatistics.h"
#include "Game/Match/PlayerEnergy.h"
#include "Game/Match/PlayerId.h"
#include "Game/Match/ResultScreenPanel.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipAttachment.h"
#include "Game/Match/ShipDock.h"
#include "Game/Match/ShipSpawnerDragAndDrop.h"
#include "Game/Match/ShipSpawnerZone.h"
#include "Game/Presentation/CameraRig.h"
#include "Game/Presentation/DragFeedback.h"
#include "Game/Presentation/MatchCameraFraming.h"
#include "Game/Presentation/MatchAudio.h"
#include "Game/Presentation/MatchVisuals.h"
#include "GameModules/Frame/ObjectTracker.h"

#include <string>
#include <vector>

namespace Game::MatchScenes
{
namespace
{
using Engine::GameObject;
using Engine::Vector3;

// The position is set in world space even when a parent is given, so a child made with the default
// sits at the world origin and not at its parent. Callers that want an offset from the parent set
// the local position afterwards, as AddDock does.
GameObject& Make(const char* name, const Vector3& position = Vector3(0.0f),
                 Engine::Transform* parent = nullptr)
{
    GameObject& object = GameObject::Create(name, parent);
    object.GetTransform().SetPosition(position);
    return object;
}

void AddBorder(const char* name, const Vector3& centre, const Vector3& size)
{
    GameObject& border = Make(name, centre);
    border.SetLayer(GameLayers::Border);
    // A trigger reports what enters it without pushing it back, so things can pass into the
    // border.
    border.AddComponent<Engine::BoxCollider>(size).SetTrigger(true);
    border.AddComponent<LevelBorderTrigger>();
}

// The boxes are 1 thick and centred half a unit outside the sea, so their inner faces lie exactly
// on its edge: a half width of 5 puts the left centre at -5.5 and its inner face at -5. The extra
// 2 in length carries each box 1 past both ends, which closes the corners.
void AddBorders(const SimulationSeaConfig& sea)
{
    const float w = sea.halfWidth;
    const float l = sea.halfLength;
    AddBorder("BorderLeft", {-w - 0.5f, 0.0f, 0.0f}, {1.0f, 4.0f, 2.0f * l + 2.0f});
    AddBorder("BorderRight", {w + 0.5f, 0.0f, 0.0f}, {1.0f, 4.0f, 2.0f * l + 2.0f});
    AddBorder("BorderPlayerEnd", {0.0f, 0.0f, -l - 0.5f}, {2.0f * w + 2.0f, 4.0f, 1.0f});
    AddBorder("BorderEnemyEnd", {0.0f, 0.0f, l + 0.5f}, {2.0f * w + 2.0f, 4.0f, 1.0f});
}

ShipDock& AddDock(const char* name, const MatchAssets& assets, const Layout& layout, float z, bool enemy,
                  PlayerEnergy& energy)
{
    GameObject& root = Make(name, {0.0f, 0.0f, z});
    root.SetLayer(GameLayers::Dock);
    // The half turn makes the enemy dock face the other way. It also mirrors the slots, so Slot0,
    // at the negative end in local space, lies on the positive x side of the world.
    if (enemy)
        root.GetTransform().SetRotation(Engine::EulerDegrees(0.0f, 180.0f, 0.0f));
    auto& dock = root.AddComponent<ShipDock>();
    dock.shipsConfig = assets.ships;
    dock.playerEnergy = &energy;
    // Centres the row on the dock: 4 slots with a spacing of 2 start at -3 and follow at -1, 1 and
    // 3. A single slot lands on 0.
    const float first = -0.5f * layout.dockSpacing * static_cast<float>(layout.dockSlots - 1);
    for (int i = 0; i < layout.dockSlots; ++i)
    {
        // The temporary string lives until the end of this whole statement, so the pointer from
        // c_str is good for the call but must not be kept.
        GameObject& slot = Make(("Slot" + std::to_string(i)).c_str(), Vector3(0.0f), &root.GetTransform());
        // Replaces the world position that Make has just set, and so puts the slot in the dock's
        // own space, where the enemy dock's turn applies to it.
        slot.GetTransform().SetLocalPosition(
            {first + layout.dockSpacing * static_cast<float>(i), 0.0f, 0.0f});
        dock.dockSlots.emplace_back(slot.GetTransform());
    }
    Visuals::DressDock(root);
    return dock;
}

ShipSpawnerZone& AddZone(const char* name, const Layout& layout, float z)
{
    auto& zone = Make(name, {0.0f, 0.0f, z}).AddComponent<ShipSpawnerZone>();
    zone.spawnAreaSize = layout.zoneSize;
    return zone;
}

// The interface element covering the sea that hears the launcher's pointer events.
ShipSpawnerDragAndDrop& AddInputSurface(const MatchAssets& assets)
{
    GameObject& canvasObject = Make("MatchCanvas");
    canvasObject.AddComponent<Engine::RectTransform>();
    canvasObject.AddComponent<Engine::Canvas>();
    GameObject& surface = Make("InputSurface", Vector3(0.0f), &canvasObject.GetTransform());
    auto& rect = surface.AddComponent<Engine::RectTransform>();
    // Anchors in opposite corners with no extra size make the surface follow the canvas at any
    // screen size.
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    // The clear colour lets the sea show through the element.
    surface.AddComponent<Engine::Graphic>().SetColor(Engine::Color::Clear());
    auto& spawner = surface.AddComponent<ShipSpawnerDragAndDrop>();
    spawner.shipsConfig = assets.ships;
    spawner.simulationConfig = assets.simulation;
    spawner.selectableShipMask = Engine::LayerMask::Of(GameLayers::Ship);
    return spawner;
}

void AddResultPanel(MatchObjects& match)
{
    GameObject& holder = Make("ResultScreen");
    GameObject& visuals = Make("Visuals", Vector3(0.0f), &holder.GetTransform());
    GameObject& victory = Make("Victory", Vector3(0.0f), &visuals.GetTransform());
    GameObject& defeat = Make("Defeat", Vector3(0.0f), &visuals.GetTransform());
    // The panel component sits on the holder, outside Visuals, so hiding Visuals does not switch
    // off the panel itself.
    auto& panel = holder.AddComponent<ResultScreenPanel>();
    panel.visuals = &visuals;
    panel.victoryVisuals = &victory;
    panel.defeatVisuals = &defeat;
    match.resultPanel = &panel;
    match.victoryVisuals = &victory;
    match.defeatVisuals = &defeat;
}

// What the camera keeps on screen: the strip between the finish lines with its lane edges,
// and the local player's dock with the cost labels over it (a player drags from there).
std::vector<Vector3> FramedPoints(const Layout& layout, const SimulationSeaConfig& sea)
{
    const float laneEdge = sea.halfWidth + 0.3f;
    // Reaches past the outermost slot: with 4 slots and a spacing of 2 the edge is 4.6, while the
    // last slot's centre is at 3.
    const float dockEdge = 0.5f * layout.dockSpacing * static_cast<float>(layout.dockSlots) + 0.6f;
    const float labelHeight = 2.4f;
    std::vector<Vector3> points;
    // Each pass adds four points on one side, so the list holds eight, mirrored about the middle
    // of the sea.
    for (const float side : {-1.0f, 1.0f})
    {
        points.push_back({side * laneEdge, 0.0f, -layout.finishLineZ});
        points.push_back({side * laneEdge, 0.0f, layout.finishLineZ + 1.0f});
        points.push_back({side * dockEdge, 0.4f, -layout.dockZ - 2.4f});
        points.push_back({side * dockEdge, labelHeight, -layout.dockZ});
    }
    return points;
}

void AddWinConditions(MatchObjects& match, const Layout& layout, const SimulationSeaConfig& sea)
{
    GameObject& rules = Make("GameRules");
    auto& win = rules.AddComponent<GameWinConditions>();
    // The player's line lies on the negative z side, the same side as the player's zone and dock,
    // and the enemy's line mirrors it.
    win.playerFinishLine = &Make("PlayerFinishLine", {0.0f, 0.0f, -layout.finishLineZ}).GetTransform();
    win.enemyFinishLine = &Make("EnemyFinishLine", {0.0f, 0.0f, layout.finishLineZ}).GetTransform();
    Visuals::DressFinishLine(win.playerFinishLine->GetGameObject(), PlayerId::LocalPlayer, sea.halfWidth);
    Visuals::DressFinishLine(win.enemyFinishLine->GetGameObject(), PlayerId::Bot, sea.halfWidth);
    auto& keep = rules.AddComponent<KeepTheBombVisible>();
    // The limits reach a little beyond the sea: sideways to the middle of the 1 thick border box,
    // and lengthwise to the outer face of the end border.
    keep.maxHorizontalDistance = sea.halfWidth + 0.5f;
    keep.maxVerticatDistance = sea.halfLength + 1.0f;
    match.winConditions = &win;
    match.keepTheBombVisible = &keep;
    match.statistics = &rules.AddComponent<MatchStatistics>();
}
} // namespace

// The assets are loaded on the first call and the same object is returned from then on, so the
// reference stays good for the rest of the run and a changed configuration is not picked up. If a
// configuration fails to load, its default is used and the error text is kept beside it, so there
// is still something to build a match from.
const MatchAssets& DefaultAssets()
{
    static const MatchAssets assets = []
    {
        MatchAssets loaded;
        ConfigLoad<SimulationConfig> simulation = SimulationConfig::Load();
        loaded.simulation =
            std::make_shared<const SimulationConfig>(simulation ? *simulation.value : SimulationConfig{});
        loaded.simulationError = simulation.error;
        ConfigLoad<ShipsConfig> ships = ShipsConfig::Load();
        ShipsConfig catalogue = ships ? std::move(*ships.value) : ShipsConfig{};
        // A ship is priced by what its hull can carry.
        for (HullConfig& hull : catalogue.hulls)
            for (const ShipTemplates::HullSpec& shape : ShipTemplates::Hulls())
                if (shape.path == hull.templatePath)
                    hull.slotCount = static_cast<int32_t>(shape.slots.size());
        // The catalogue becomes const here, so the slot counts have to be filled in before this
        // line.
        loaded.ships = std::make_shared<const ShipsConfig>(std::move(catalogue));
        // Only the value was moved out of the load result; its error is still intact.
        loaded.shipsError = ships.error;
        return loaded;
    }();
    return assets;
}

Layout GameplayLayout()
{
    return {};
}

// Narrows the playing strip through these three members alone; the docks, camera and bomb keep the
// Layout defaults.
Layout NarrowsLayout()
{
    Layout layout;
    layout.finishLineZ = 10.0f;
    layout.zoneSize = {9.0f, 3.0f};
    layout.zoneZ = 7.5f;
    return layout;
}

MatchObjects Build(const MatchAssets& assets, const Layout& layout)
{
    MatchObjects match;
    // The tracker's groups of what the match makes as it goes, made now with their room: the
    // first ship launched or cannonball fired mid-match then registers without allocating.
    for (const Engine::TypeKey type : {Engine::TypeKeyOf<Ship>(), Engine::TypeKeyOf<Health>(),
                                       Engine::TypeKeyOf<ShipAttachment>(), Engine::TypeKeyOf<Cannonball>()})
        ObjectTracker::Prepare(type);
    // The sea's size comes from the same simulation settings that RegisterContent passes to the
    // ship and match templates, so for the registered scenes the two agree.
    const SimulationSeaConfig& sea = assets.simulation->sea;
    Visuals::AddSea(sea.halfWidth, sea.halfLength);

    GameObject& cameraObject = Make("MainCamera", layout.cameraPosition);
    // The camera already stands at its position, from which this turn is worked out.
    cameraObject.GetTransform().LookAt(layout.cameraTarget);
    auto& camera = cameraObject.AddComponent<Engine::Camera>();
    camera.SetMain(true);
    camera.SetBackgroundColor(Visuals::Palette::Sky);
    match.camera = &camera;
    cameraObject.AddComponent<MatchCameraFraming>().mustShow = FramedPoints(layout, sea);

    auto& linking = Make("InterfaceLinking").AddComponent<InterfaceLinking>();
    linking.ships = &Make("Ships").GetTransform();
    linking.projectiles = &Make("Projectiles").GetTransform();
    linking.effects = &Make("Effects").GetTransform();
    match.linking = &linking;
    // Stays empty when visuals are off; the refusal handler further down copies it and checks it
    // before playing a sound.
    Engine::Ref<MatchAudio> audio;
    if (Visuals::IsEnabled())
        audio = &Make("MatchAudio").AddComponent<MatchAudio>();

    auto& playerEnergy = Make("PlayerEnergy").AddComponent<PlayerEnergy>();
    // The energy gets its configuration before the display that shows it is built.
    playerEnergy.SetConfig(assets.simulation);
    match.playerEnergy = &playerEnergy;
    const Visuals::MatchHud hud =
        Visuals::BuildMatchHud(playerEnergy, assets.simulation, {0.0f, 2.0f, -layout.zoneZ});

    // The zones come before the bot and the spawner because both are given pointers to them.
    match.playerZone = &AddZone("PlayerZone", layout, -layout.zoneZ);
    match.enemyZone = &AddZone("EnemyZone", layout, layout.zoneZ);

    // Without the template the match is still built, only with no bomb in it, and the log tells
    // why.
    if (Engine::Template bomb = Engine::Templates::Load(MatchTemplates::BOMB))
        match.bomb = Engine::Instantiate(bomb, {0.0f, 0.0f, layout.bombZ}, Engine::IdentityRotation)
                         .GetComponent<Bomb>();
    else
        Engine::Log::Error("MatchScenes: the bomb template is not registered");
    AddWinConditions(match, layout, sea);
    AddBorders(sea);

    GameObject& botObject = Make("Bot");
    // Made even when the layout has no bot, since the enemy dock and the spawner both need an
    // energy for that side.
    auto& botEnergy = botObject.AddComponent<PlayerEnergy>();
    botEnergy.SetConfig(assets.simulation);
    match.botEnergy = &botEnergy;
    if (layout.withBot)
    {
        auto& bot = botObject.AddComponent<BotBehaviour>();
        bot.simulationConfig = assets.simulation;
        bot.shipsConfig = assets.ships;
        bot.playerEnergy = &botEnergy;
        bot.spawnZone = match.enemyZone;
        bot.randomPositionOffset = layout.botPositionOffset;
        match.bot = &bot;
    }

    // Each dock is tied to its own side's energy, so the bot and the player spend separately.
    match.playerDock = &AddDock("PlayerDock", assets, layout, -layout.dockZ, false, playerEnergy);
    match.enemyDock = &AddDock("EnemyDock", assets, layout, layout.dockZ, true, botEnergy);

    ShipSpawnerDragAndDrop& spawner = AddInputSurface(assets);
    spawner.shipSpawnerPlayerZone = match.playerZone;
    spawner.shipSpawnerEnemyZone = match.enemyZone;
    spawner.localPlayerEnergy = &playerEnergy;
    spawner.enemyEnergy = &botEnergy;
    spawner.shipPreviewContainer = &Make("ShipPreview").GetTransform();
    match.spawner = &spawner;
    Visuals::DressSpawner(spawner, assets.simulation->controls.shipNoSpawnAreaRadius, hud.canvas.Get());
    // The handler outlives this function, so it captures the audio handle by value. Running out of
    // energy returns early, before both the picture and the sound, so that the player does not get
    // two answers to one press.
    spawner.onRefused = [audio](ShipSpawnerDragAndDrop::Refusal refusal, const Vector3& where)
    {
        if (refusal == ShipSpawnerDragAndDrop::Refusal::NotEnoughEnergy)
            return; // answered through OnNotEnoughEnergy
        Visuals::ShowRefusal(refusal, where);
        if (MatchAudio* sounds = audio.Get())
            sounds->PlayRefused();
    };

    AddResultPanel(match);

    // Last: its set-up builds the docked ships, which need everything above awake.
    auto& controller = Make("GameSceneController").AddComponent<GameSceneController>();
    controller.simulationConfig = assets.simulation;
    controller.localPlayerDock = match.playerDock;
    controller.enemyDock = match.enemyDock;
    match.controller = &controller;
    // Done here and not in AddResultPanel, because the restart handler needs the controller, which
    // did not exist until now. The handle it captures is checked, so a press after the controller
    // is gone does nothing.
    Visuals::DressResultPanel(*match.resultPanel,
                              [c = Engine::Ref<GameSceneController>(&controller)]
                              {
                                  if (c)
                                      c->OnRestartPressed();
                              },
                              match.statistics.Get());
    return match;
}

// Needs a match that Build has already filled in, as the pilot works on its player dock, energy
// and zone. The radius is read from DefaultAssets and not from the match, so it fits matches built
// with those assets. The sink receives the pointer events the pilot makes.
Autopilot& AddAutopilot(const MatchObjects& match, std::function<void(const Engine::PointerEvent&)> sink)
{
    auto& pilot = Make("Autopilot").AddComponent<Autopilot>();
    pilot.dock = match.playerDock;
    pilot.energy = match.playerEnergy;
    pilot.zone = match.playerZone;
    pilot.noSpawnRadius = DefaultAssets().simulation->controls.shipNoSpawnAreaRadius;
    pilot.SetPointerSink(std::move(sink));
    return pilot;
}

void RegisterContent()
{
    RegisterGameLayers();
    Visuals::RegisterTemplates();
    CameraRig::Register();
    // The first call loads the configuration, so this happens at registration and not when a scene
    // first opens.
    const MatchAssets& assets = DefaultAssets();
    ShipTemplates::Register(assets.simulation->sea);
    MatchTemplates::Register(assets.simulation->sea);
    MatchTemplates::ArmAttachments();
    // The scene is built afresh each time it opens. The callback captures nothing and drops the
    // MatchObjects that Build returns, as the scene's objects are already wired to each other.
    Engine::SceneManager::Register(GAMEPLAY_SCENE,
                                   [](Engine::Scene) { Build(DefaultAssets(), GameplayLayout()); });
    Engine::SceneManager::Register(NARROWS_SCENE,
                                   [](Engine::Scene) { Build(DefaultAssets(), NarrowsLayout()); });
}

} // namespace Game::MatchScenes
