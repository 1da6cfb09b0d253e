/*
 * Drives the ship editor through simulated pointer and key input and compares the edited ShipDef,
 * the energy read-out and the saved file with what should follow. Each test opens the lobby, taps
 * a docked ship and waits for the editor; Show() can then swap in another ship. Def() refers to
 * the very definition the editor changes, so the result of a drag is read there. Screen points
 * come from the positions of live tiles and slots, so they must be asked for after the shown ship
 * was last rebuilt.
 */
#include "Game/Ships/ShipEditorSceneController.h"

#include "Engine/Core/World.h"
#include "Engine/Platform/Files.h"
#include "Engine/UI/Text.h"
#include "Game/Content/ScreenScenes.h"
#include "Game/Match/SelectableShipMarker.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipAttachment.h"
#include "Game/Match/ShipDock.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/SelectableAttachment.h"
#include "Game/Ships/ShipEditorDragAndDrop.h"
#include "Game/Ships/ShipEditorEnergyIndicator.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Frame/ObjectTracker.h"
#include "tests/Support/ScreensFixture.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace Game;

namespace
{

constexpr int32_t SAW = 0;
constexpr int32_t CANNON = 1;
constexpr int32_t HARPOON = 2;
constexpr int32_t BUMPER = 3;

class ShipEditorTest : public Testing::ScreensTest
{
protected:
    void OpenEditorOn(int shipNumber)
    {
        // Goes through the lobby as a player does, so its hand-over to the editor is exercised
        // too. The switch takes some frames, so m_editor is looked up only after RunUntil sees the
        // editor shown.
        OpenFirst<LobbySceneController>(LobbySceneController::SCENE_NAME);
        const auto& docked = Find<LobbySceneController>()->m_localPlayerDock->Ships();
        ASSERT_GT(docked.size(), static_cast<size_t>(shipNumber));
        Tap(ScreenPoint(docked[static_cast<size_t>(shipNumber)]->GetTransform().Position()));
        ASSERT_TRUE(RunUntil([this] { return IsShown<ShipEditorSceneController>(); }));
        m_editor = Find<ShipEditorSceneController>();
    }

    ShipDef& Def() { return *m_editor->settings().shipDef; }
    Ship& ShownShip() { return *m_editor->m_ship; }
    ShipEditorDragAndDrop& DragAndDrop() { return *m_editor->m_dragAndDrop; }
    std::string EnergyText() { return m_editor->m_energyIndicator->m_energyText->GetText(); }

    // Replaces the edited definition and shows it.
    void Show(ShipDef def)
    {
        // Assigns into the object that the settings point to instead of replacing the pointer.
        // That alone builds nothing on screen, so RecreateShip() has to follow.
        Def() = std::move(def);
        m_editor->RecreateShip();
        RunFrames(1);
    }

    Engine::Vector2 Tile(int32_t attachmentId)
    {
        std::vector<SelectableAttachment*> tiles;
        World().FindObjectsOfType(tiles);
        for (SelectableAttachment* tile : tiles)
            if (tile->attachmentId() == attachmentId)
                return ScreenPoint(tile->GetTransform().Position());
        ADD_FAILURE() << "no tile for attachment " << attachmentId;
        return {};
    }

    Engine::Vector2 Slot(int32_t slotId)
    {
        // The slot id is the index into the shown ship's slot list and is not range-checked here.
        return ScreenPoint(ShownShip().AttachmentSlots()[static_cast<size_t>(slotId)]->Position());
    }

    // The screen point of a spot on the deck's plane, `offset` world units from slot `slotId`.
    Engine::Vector2 NearSlot(int32_t slotId, const Engine::Vector3& offset)
    {
        return ScreenPoint(ShownShip().AttachmentSlots()[static_cast<size_t>(slotId)]->Position() + offset);
    }

    static Engine::Vector2 OpenWater() { return {20.0f, 360.0f}; }

    // Not owned; valid only while the editor scene lives.
    ShipEditorSceneController* m_editor = nullptr;
};

TEST_F(ShipEditorTest, LobbyTapFitRemoveRefuseAndBackKeepTheEditInTheFleet)
{
    OpenEditorOn(0);
    // The built-in first ship: a skiff (1 of 4) with a saw on slot 0 and a bumper on slot 1.
    ASSERT_EQ(Def(), ShipDef(0, {{SAW, 0}, {BUMPER, 1}}));
    EXPECT_EQ(EnergyText(), "<sprite=0>4/4");

    Drag(Slot(1), OpenWater());
    EXPECT_EQ(Def(), ShipDef(0, {{SAW, 0}}));
    EXPECT_EQ(EnergyText(), "<sprite=0>3/4") << "the read-out drops by the bumper's cost";

    Pointer(Engine::PointerPhase::Down, Tile(CANNON));
    EXPECT_FALSE(DragAndDrop().HasPreview()) << "3 + 2 is over the budget of 4";
    EXPECT_EQ(m_editor->m_energyIndicator->RefusalsShown(), 1);
    // The pointer is released even after a refusal, so that the next drag starts with it up; the
    // release itself must fit nothing.
    Pointer(Engine::PointerPhase::Up, Slot(1));
    EXPECT_EQ(Def(), ShipDef(0, {{SAW, 0}}));

    Drag(Tile(BUMPER), Slot(1));
    EXPECT_EQ(Def(), ShipDef(0, {{SAW, 0}, {BUMPER, 1}}));
    EXPECT_EQ(EnergyText(), "<sprite=0>4/4");
    EXPECT_GT(m_editor->m_effectsContainer->Children().size(), 0u) << "the fitting effect plays on the slot";

    Drag(Slot(0), Slot(1)); // picked up and dropped on an occupied slot
    EXPECT_EQ(Def(), ShipDef(0, {{BUMPER, 1}})) << "a picked-up part dropped where it cannot go is removed";
    // Without the saw the cost is 1 + 1 = 2, so the cannon's 2 just fits the budget of 4. New
    // parts go to the end of the list, which is why the bumper stands first in the expected
    // definition.
    Drag(Tile(CANNON), Slot(0));
    const ShipDef edited(0, {{BUMPER, 1}, {CANNON, 0}});
    EXPECT_EQ(Def(), edited);

    TapElement(ScreenScenes::BACK_BUTTON);
    ASSERT_TRUE(RunUntil([this] { return IsShown<LobbySceneController>(); }));
    const std::optional<std::string> file = Engine::Files::ReadText(
        Engine::DataFolder::PersistentDataPath() / ShipsRegistry::CUSTOM_SHIPS_FOLDER / "0.json");
    ASSERT_TRUE(file) << "leaving the editor saved the fleet";
    EXPECT_EQ(nlohmann::json::parse(*file).get<ShipDef>(), edited);
    EXPECT_EQ(Find<LobbySceneController>()
                  ->m_localPlayerDock->Ships()[0]
                  ->GetComponent<SelectableShipMarker>()
                  ->shipDef,
              edited)
        << "the lobby docks the edited ship";

    // As after a restart of the program: a registry that has only the files.
    auto restarted = std::make_shared<ShipsRegistry>(Services::Get<ShipsRegistry>()->SharedConfig());
    // The fresh registry shares the catalogue but none of the live records, so the edited ship can
    // only have come from the file. It becomes the service before the switch, so that the lobby
    // docks its ships from it.
    EXPECT_EQ(*restarted->GetPlayerShip(0), edited);
    Services::Set<ShipsRegistry>(restarted);
    Scenes::SwitchTo<LobbySceneController, LobbySceneSettings>(std::make_shared<LobbySceneSettings>());
    ASSERT_TRUE(RunUntil(
        [this]
        {
            return IsShown<LobbySceneController>() &&
                   Find<LobbySceneController>()->m_localPlayerDock->Ships().size() > 0;
        }));
    EXPECT_EQ(Find<LobbySceneController>()
                  ->m_localPlayerDock->Ships()[0]
                  ->GetComponent<SelectableShipMarker>()
                  ->shipDef,
              edited);
}

TEST_F(ShipEditorTest, ButtonRowIsCentredOneOffsetApart)
{
    OpenEditorOn(0);
    std::vector<float> xs;
    for (const Engine::Transform* tile : m_editor->m_selectableAttachmentContainer->Children())
        xs.push_back(tile->LocalPosition().x);
    // Four tiles one unit apart start at -(4 - 1) / 2 = -1.5. Halves are exact in binary, so the
    // floats can be compared for equality.
    EXPECT_EQ(xs, (std::vector<float>{-1.5f, -0.5f, 0.5f, 1.5f}));
    // rfind with position 0 can match only at the start, which makes this a test for the prefix.
    for (const Engine::Transform* tile : m_editor->m_selectableAttachmentContainer->Children())
        EXPECT_EQ(tile->GetGameObject().GetComponent<SelectableAttachment>()->m_energyText->GetText().rfind(
                      "<sprite=0>", 0),
                  0u);
}

TEST_F(ShipEditorTest, DragFromTheRowStartsOnlyWithinTheBudget)
{
    OpenEditorOn(0);
    struct Case
    {
        const char* what;
        ShipDef ship;
        int32_t attachment;
        bool starts;
    };
    // The sums are 1 + 3 = 4, 1 + 1 + 3 = 5, 1 + 1 + 2 = 4 and 4 + 1 = 5; a drag may start up to
    // and including 4.
    const std::vector<Case> cases{
        {"bare skiff 1/4, harpoon 3: exactly the budget", ShipDef(0, {}), HARPOON, true},
        {"skiff with a bumper 2/4, harpoon 3: one over", ShipDef(0, {{BUMPER, 0}}), HARPOON, false},
        {"skiff with a bumper 2/4, cannon 2", ShipDef(0, {{BUMPER, 0}}), CANNON, true},
        {"full skiff 4/4, bumper 1", ShipDef(0, {{SAW, 0}, {BUMPER, 1}}), BUMPER, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Show(c.ship);
        // The editor stays open across the cases, so the count is compared with its value before
        // this press.
        const int refusals = m_editor->m_energyIndicator->RefusalsShown();
        Pointer(Engine::PointerPhase::Down, Tile(c.attachment));
        EXPECT_EQ(DragAndDrop().HasPreview(), c.starts);
        EXPECT_EQ(m_editor->m_energyIndicator->RefusalsShown(), refusals + (c.starts ? 0 : 1));
        if (c.starts)
        {
            EXPECT_EQ(DragAndDrop().DraggedAttachmentId(), c.attachment);
        }
        Pointer(Engine::PointerPhase::Up, OpenWater());
        EXPECT_EQ(Def(), c.ship) << "released over the water: nothing fitted";
    }
}

TEST_F(ShipEditorTest, PreviewSnapsOnlyToFreeSlotsWithinTheCaptureDistance)
{
    OpenEditorOn(0);
    // Read from the loaded config, so the cases follow the asset when its capture distance is
    // tuned. The factors 0.9 and 1.1 leave room for rounding on the way from world to screen and
    // back.
    const float capture = m_editor->m_shipsConfig->shipSlotCaptureOffset;
    struct Case
    {
        const char* what;
        ShipDef ship;
        int32_t slot;
        Engine::Vector3 offset; // from that slot, world units on the deck's plane
        int32_t snapped;        // -1: no slot
    };
    // In the last case slot 1 is free but farther from slot 0 than the capture distance, so it
    // does not take the part either.
    const std::vector<Case> cases{
        {"on a free slot", ShipDef(0, {}), 1, {0.0f, 0.0f, 0.0f}, 1},
        {"just inside the capture distance", ShipDef(0, {}), 1, {capture * 0.9f, 0.0f, 0.0f}, 1},
        {"just beyond it", ShipDef(0, {}), 1, {capture * 1.1f, 0.0f, 0.0f}, -1},
        {"on an occupied slot, the other too far", ShipDef(0, {{SAW, 0}}), 0, {0.0f, 0.0f, 0.0f}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Show(c.ship);
        Pointer(Engine::PointerPhase::Down, Tile(BUMPER));
        ASSERT_TRUE(DragAndDrop().HasPreview());
        const Engine::Vector2 target = NearSlot(c.slot, c.offset);
        Pointer(Engine::PointerPhase::Move, target);
        EXPECT_EQ(DragAndDrop().PreviewPositionIsValid(), c.snapped >= 0);
        EXPECT_EQ(DragAndDrop().Preview()->shipSlotId, c.snapped);
        Pointer(Engine::PointerPhase::Up, target);
        // A release fits the part just where the preview had snapped, at the end of the list;
        // without a snap the definition stays as it was.
        ShipDef expected = c.ship;
        if (c.snapped >= 0)
            expected.attachments.push_back({BUMPER, c.snapped});
        EXPECT_EQ(Def(), expected);
    }
}

TEST_F(ShipEditorTest, OfTwoFreeSlotsAtTheSameDistanceTheLaterOneWins)
{
    OpenEditorOn(0);
    // A frigate whose slot 2 is put exactly where slot 1 is: every pointer is then equally far
    // from both, to the last bit.
    Show(ShipDef(1, {}));
    const auto& slots = ShownShip().AttachmentSlots();
    slots[2]->SetPosition(slots[1]->Position());
    // The small shift keeps the pointer off the slots, so the tie is between equal distances other
    // than zero. The result asks for a search in which an equal distance replaces the earlier
    // find.
    Drag(Tile(BUMPER), Slot(1) + Engine::Vector2(3.0f, 2.0f));
    EXPECT_EQ(Def(), ShipDef(1, {{BUMPER, 2}}));
}

TEST_F(ShipEditorTest, LeavingCallsTheExitCallbackOnceBeforeTheLobbyIsRequested)
{
    OpenEditorOn(0);
    int calls = 0;
    bool lobbyRequestedFirst = false;
    // Records at the moment of the call whether a scene change is already pending. The locals are
    // captured by reference, and the test waits for the lobby before they go out of scope.
    m_editor->settings().onExitCallback = [&]
    {
        ++calls;
        lobbyRequestedFirst = !Scenes::NothingToShow();
    };
    // Escape, the back button and the direct call below make up to three requests to leave, and
    // together they may run the callback only once.
    Backend().QueueKey({ShipEditorSceneController::ESCAPE_KEY, true});
    // Turns null when the editor is destroyed, unlike the raw m_editor, so the second press can be
    // skipped then.
    const Engine::Ref<ShipEditorSceneController> editor(m_editor);
    TapElement(ScreenScenes::BACK_BUTTON);
    // Pressed again in code, as long as the editor is still there to hear it.
    if (editor)
        editor->OnBackButtonPressed();
    ASSERT_TRUE(RunUntil([this] { return IsShown<LobbySceneController>(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(lobbyRequestedFirst);
}

TEST_F(ShipEditorTest, DamagedStoredShipOpensWithItsTrueCostAndCanBeMended)
{
    // Over the budget, two parts on one slot, an unknown part id and a slot the hull lacks.
    ASSERT_TRUE(Engine::Files::WriteTextAtomic(
        Engine::DataFolder::PersistentDataPath() / ShipsRegistry::CUSTOM_SHIPS_FOLDER / "0.json",
        R"({"hullId":0,"attachments":[{"attachmentId":2,"slotId":0},{"attachmentId":2,"slotId":0},)"
        R"({"attachmentId":99,"slotId":1},{"attachmentId":1,"slotId":7}]})"));
    OpenEditorOn(0);
    // The unknown part became a saw (the registry's repair), the slot-7 part cannot be shown
    // and is dropped, and a ship costs what it carries, one part a slot: 1 + 3 + 2.
    EXPECT_EQ(Def(), ShipDef(0, {{HARPOON, 0}, {HARPOON, 0}, {SAW, 1}}));
    EXPECT_EQ(EnergyText(), "<sprite=0>6/4");
    Drag(Slot(0), OpenWater());
    EXPECT_EQ(Def(), ShipDef(0, {{SAW, 1}})) << "both parts on slot 0 leave with one pick";
    EXPECT_EQ(EnergyText(), "<sprite=0>3/4");
    // 1 + 2 + 1 = 4 is within the budget again, so this drag may start.
    Drag(Tile(BUMPER), Slot(0));
    EXPECT_EQ(Def(), ShipDef(0, {{SAW, 1}, {BUMPER, 0}}));
}

} // namespace
