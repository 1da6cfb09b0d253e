/*
 * Plays the name entry, lobby, ship editor and message popups as a player would, then measures
 * where things land on screen. The first fixture types and taps through the real input path and
 * checks what shows and what is stored. The second derives from it, sets one of four screen sizes
 * before a scene opens and compares rectangles in pixels. Interface elements give their rectangles
 * directly, while ships and tiles are projected from the world through the camera, so both can be
 * tested against each other.
 */
#include "Game/Content/ScreenScenes.h"

#include "Engine/Platform/Input.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/InputField.h"
#include "Engine/UI/Text.h"
#include "Game/Match/Ship.h"
#include "Game/Match/ShipDock.h"
#include "Game/Ships/LobbySceneController.h"
#include "Game/Ships/SelectableAttachment.h"
#include "Game/Ships/ShipEditorSceneController.h"
#include "Game/Ships/ShipsRegistry.h"
#include "GameModules/Scenes/MessagePopupController.h"
#include "GameModules/Scenes/NameInputSceneController.h"
#include "GameModules/Scenes/PlayerProfile.h"
#include "GameModules/Storage/IStorage.h"
#include "TarnModules/Localization/Localization.h"
#include "tests/Support/ScreensFixture.h"

#include <string>
#include <vector>

using namespace Game;

namespace
{

class ScreenScenesTest : public Testing::ScreensTest
{
protected:
    // The text arrives as one input event and goes to whichever field has the focus, so a test
    // taps the field first.
    void Type(const std::string& text)
    {
        Engine::Input::Instance().PushText({text});
        RunFrames(1);
    }

    // Hidden has to mean not found: the button is looked up by name and its absence counts as not
    // shown.
    bool ConfirmShown() { return World().Find(ScreenScenes::CONFIRM_BUTTON) != nullptr; }

    std::shared_ptr<PlayerProfile> Profile() { return Services::Get<IStorage>()->GetRef<PlayerProfile>(); }
};

TEST_F(ScreenScenesTest, NameEntryShowsConfirmOnlyForAReadableNameAndStoresItTrimmed)
{
    OpenFirst<NameInputSceneController>(NameInputSceneController::SCENE_NAME);
    EXPECT_FALSE(ConfirmShown()) << "an empty profile starts with nothing to confirm";
    TapElement(ScreenScenes::NAME_FIELD);
    Type("   ");
    EXPECT_FALSE(ConfirmShown()) << "three spaces are no name";
    // Typing adds to what is there, so the field now holds the three earlier spaces and this text.
    // The name stored below must have lost the spaces at both ends.
    Type(" Ann ");
    ASSERT_TRUE(ConfirmShown());
    TapElement(ScreenScenes::CONFIRM_BUTTON);
    EXPECT_EQ(Profile()->name, "Ann");
    ASSERT_TRUE(RunUntil([this] { return IsShown<LobbySceneController>(); }))
        << "on to the lobby behind the cover";

    // The settings are fresh and carry no name, so the pre-filled text has to come from the stored
    // profile.
    Scenes::SwitchTo<NameInputSceneController, NameInputSceneSettings>(
        std::make_shared<NameInputSceneSettings>());
    ASSERT_TRUE(RunUntil([this] { return IsShown<NameInputSceneController>(); }));
    EXPECT_EQ(Find<NameInputSceneController>()->m_inputField->GetText(), "Ann") << "pre-filled the next time";
    EXPECT_TRUE(ConfirmShown());
}

TEST_F(ScreenScenesTest, NameEntryLongerMinimumAndTheCharacterLimit)
{
    OpenFirst<NameInputSceneController>(NameInputSceneController::SCENE_NAME);
    auto* controller = Find<NameInputSceneController>();
    // Length is counted without the outer spaces: \" Bo \" has two characters and is too short.
    // Adding \"b\" gives \"Bo b\", where the inner space counts, so its four characters pass.
    controller->m_minNameLength = 3;
    TapElement(ScreenScenes::NAME_FIELD);
    Type(" Bo ");
    EXPECT_FALSE(ConfirmShown());
    Type("b");
    EXPECT_TRUE(ConfirmShown());
    Type(std::string(40, 'x'));
    // Counts decoded characters instead of bytes, which would differ for names outside ASCII. The
    // 40 typed here come on top of the five already in the field.
    EXPECT_LE(Engine::DecodeUtf8(controller->m_inputField->GetText()).size(), 16u);
}

TEST_F(ScreenScenesTest, MessagePopupsShowOneAfterTheOtherEachUntilClosed)
{
    OpenFirst<LobbySceneController>(LobbySceneController::SCENE_NAME);
    // Both requests go in before a frame runs, so the second has to wait its turn behind the
    // first.
    for (const char* id : {"QX_SETTINGS", "QX_FIGHT"})
    {
        auto settings = std::make_shared<MessagePopupSettings>();
        settings->message = id;
        const bool queued = Scenes::OpenPopup<MessagePopupController, MessagePopupSettings>(settings);
        ASSERT_TRUE(queued);
    }
    ASSERT_TRUE(RunUntil([this] { return Find<MessagePopupController>() != nullptr; }));
    RunFrames(30);
    std::vector<MessagePopupController*> popups;
    World().FindObjectsOfType(popups);
    ASSERT_EQ(popups.size(), 1u) << "one popup at a time";
    EXPECT_EQ(popups.front()->m_message->GetText(),
              TarnModules::Localization::Localization::GetTranslation("QX_SETTINGS"));
    EXPECT_EQ(ActiveScene(), LobbySceneController::SCENE_NAME)
        << "over the lobby, which stays the active scene";
    // Unlike a raw pointer, this reference turns false once the popup is destroyed, so it can be
    // tested after the close.
    Engine::Ref<MessagePopupController> first(popups.front());

    TapElement(ScreenScenes::CLOSE_BUTTON);
    RunFrames(3);
    EXPECT_TRUE(first) << "still playing its way out";
    // Both conditions are needed: while the first popup is leaving, a search for a controller
    // would still find that one.
    ASSERT_TRUE(RunUntil([&] { return !first && Find<MessagePopupController>() != nullptr; }));
    EXPECT_EQ(Find<MessagePopupController>()->m_message->GetText(),
              TarnModules::Localization::Localization::GetTranslation("QX_FIGHT"));
    TapElement(ScreenScenes::CLOSE_BUTTON);
    ASSERT_TRUE(RunUntil([this] { return Find<MessagePopupController>() == nullptr; }));
    EXPECT_TRUE(Scenes::NothingToShow());
    EXPECT_TRUE(IsShown<LobbySceneController>());
}

// What a screenshot of each screen shows, checked where the camera puts it: every docked
// ship and attachment button whole on screen and clear of the interface, every button big
// enough for a finger, nothing overlapping.
class ScreenLayoutTest : public ScreenScenesTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
protected:
    // Runs before the test body, so scenes are opened at the size under test and need no second
    // layout.
    ScreenLayoutTest() { Engine::Screen::SetSize(GetParam().first, GetParam().second); }

    static Engine::Rect RectOf(const char* name)
    {
        Engine::GameObject* object = Engine::World::Current().Find(name);
        return object ? object->GetComponent<Engine::RectTransform>()->ScreenRect() : Engine::Rect{};
    }
    static bool Overlap(const Engine::Rect& a, const Engine::Rect& b)
    {
        // Strict comparisons let neighbours touch: a box from 0 to 100 and one starting at 100 do
        // not overlap.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    static bool Inside(const Engine::Rect& r)
    {
        // The borders belong to the screen, so a box ending exactly at the width or height is
        // still inside.
        return r.x >= 0.0f && r.y >= 0.0f && r.x + r.width <= static_cast<float>(Engine::Screen::Width()) &&
               r.y + r.height <= static_cast<float>(Engine::Screen::Height());
    }
    // The screen box of an object's world bounds, from a box of half size `half` around it.
    static Engine::Rect ProjectedBox(const Engine::Vector3& centre, const Engine::Vector3& half)
    {
        // Starts inverted and far beyond screen coordinates, so the first corner replaces all four
        // values.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f})
                {
                    // Multiplying by the signs picks one of the eight corners: a half size of 0.8
                    // gives x offsets of -0.8 and 0.8. All eight are projected because, seen at an
                    // angle, different corners may form the left, right, top and bottom edges.
                    const Engine::Vector2 p = ScreenPoint(centre + half * Engine::Vector3(x, y, z));
                    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                }
        return {minX, minY, maxX - minX, maxY - minY};
    }
    // A finger needs about 7 mm: 44 points on a phone, taken here as 1/16 of the short side.
    static float FingerPixels()
    {
        // Taking the shorter side gives the same size in both orientations: 45 pixels for 1280x720
        // and for 720x1280, 67.5 for 2400x1080.
        return static_cast<float>(std::min(Engine::Screen::Width(), Engine::Screen::Height())) / 16.0f;
    }
};

TEST_P(ScreenLayoutTest, LobbyShowsEveryShipClearOfTheTitleAndThePlayButton)
{
    OpenFirst<LobbySceneController>(LobbySceneController::SCENE_NAME);
    const Engine::Rect play = RectOf(ScreenScenes::PLAY_BUTTON);
    const Engine::Rect title = RectOf("Title");
    EXPECT_TRUE(Inside(play));
    EXPECT_TRUE(Inside(title));
    // Twice the finger size, so at least 90 pixels high on a 1280x720 screen.
    EXPECT_GE(play.height, 2.0f * FingerPixels());
    const auto& ships = Find<LobbySceneController>()->m_localPlayerDock->Ships();
    ASSERT_EQ(ships.size(), 4u);
    for (const auto& ship : ships)
    {
        // These are half sizes, so the box around a ship is 1.6 wide, 0.8 high and 2.8 long in
        // world units.
        const Engine::Rect box = ProjectedBox(ship->GetTransform().Position(), {0.8f, 0.4f, 1.4f});
        EXPECT_TRUE(Inside(box)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
        EXPECT_FALSE(Overlap(box, play));
        EXPECT_FALSE(Overlap(box, title));
        // The shorter side decides, since a long but thin ship would still be hard to hit.
        EXPECT_GE(std::min(box.width, box.height), FingerPixels()) << "a ship is big enough to tap";
    }
}

TEST_P(ScreenLayoutTest, EditorShowsTheShipAndEveryButtonClearOfTheBarsAndEachOther)
{
    Scenes::SwitchTo<ShipEditorSceneController, ShipEditorSceneSettings>(
        []
        {
            auto settings = std::make_shared<ShipEditorSceneSettings>();
            // A ship without attachments, so the editor opens with an empty deck.
            settings->shipDef = std::make_shared<ShipDef>(2, std::vector<ShipAttachmentDef>{});
            return settings;
        }());
    ASSERT_TRUE(RunUntil([this] { return IsShown<ShipEditorSceneController>(); }));
    const Engine::Rect back = RectOf(ScreenScenes::BACK_BUTTON);
    const Engine::Rect energy = RectOf("EnergyReadout");
    const Engine::Rect hint = RectOf("Hint");
    for (const Engine::Rect& r : {back, energy, hint})
        EXPECT_TRUE(Inside(r));
    EXPECT_FALSE(Overlap(back, energy));
    EXPECT_GE(back.height, FingerPixels() * 1.5f);
    auto* editor = Find<ShipEditorSceneController>();
    // The largest hull, with its deck held at 1.5 times its size on the sea.
    const Engine::Rect ship = ProjectedBox(editor->m_ship->GetTransform().Position(), {1.2f, 0.5f, 2.2f});
    EXPECT_TRUE(Inside(ship));
    std::vector<Engine::Rect> tiles;
    // Tiles lie nearly flat, 0.86 by 0.86 and 0.1 high, so their size on screen depends on the
    // camera's angle as well as its distance.
    for (const Engine::Transform* tile : editor->m_selectableAttachmentContainer->Children())
        tiles.push_back(ProjectedBox(tile->Position(), {0.43f, 0.05f, 0.43f}));
    ASSERT_EQ(tiles.size(), 4u);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        EXPECT_TRUE(Inside(tiles[i]));
        EXPECT_GE(std::min(tiles[i].width, tiles[i].height), FingerPixels()) << "tile " << i;
        for (const Engine::Rect& bar : {back, energy, hint, ship})
            EXPECT_FALSE(Overlap(tiles[i], bar)) << "tile " << i;
        // Starting after i compares each pair once and never a tile with itself: four tiles make
        // six pairs.
        for (size_t j = i + 1; j < tiles.size(); ++j)
            EXPECT_FALSE(Overlap(tiles[i], tiles[j]));
    }
    for (const Engine::Rect& bar : {back, energy, hint})
        EXPECT_FALSE(Overlap(ship, bar));
}

TEST_P(ScreenLayoutTest, NameEntryAndPopupFitTheScreen)
{
    OpenFirst<NameInputSceneController>(NameInputSceneController::SCENE_NAME);
    // The confirm button shows only for a readable name. Without one, RectOf would find nothing
    // and return an empty rectangle, which counts as inside the screen.
    Find<NameInputSceneController>()->m_inputField->SetText("Ann");
    for (const char* name : {"Title", "Card", ScreenScenes::NAME_FIELD, ScreenScenes::CONFIRM_BUTTON})
        EXPECT_TRUE(Inside(RectOf(name))) << name;
    EXPECT_FALSE(Overlap(RectOf("Card"), RectOf(ScreenScenes::CONFIRM_BUTTON)));
    EXPECT_FALSE(Overlap(RectOf("Title"), RectOf("Card")));
}

// A phone turned while the lobby shows: the next frames lay it out for the new shape.
TEST_P(ScreenLayoutTest, TurningTheScreenLaysTheLobbyOutAgain)
{
    OpenFirst<LobbySceneController>(LobbySceneController::SCENE_NAME);
    // Swaps the sides, so a lobby opened at 1280x720 is turned to 720x1280 while it stays open.
    const auto turned = std::pair{GetParam().second, GetParam().first};
    Engine::Screen::SetSize(turned.first, turned.second);
    RunFrames(3);
    EXPECT_TRUE(Inside(RectOf(ScreenScenes::PLAY_BUTTON)));
    EXPECT_TRUE(Inside(RectOf("Title")));
    // Positions are read only after the frames above, as ships may have to move, or the camera
    // change, to fit the new shape.
    for (const auto& ship : Find<LobbySceneController>()->m_localPlayerDock->Ships())
    {
        const Engine::Rect box = ProjectedBox(ship->GetTransform().Position(), {0.8f, 0.4f, 1.4f});
        EXPECT_TRUE(Inside(box)) << "after turning to " << turned.first << "x" << turned.second << ": "
                                 << box.x << "," << box.y << " " << box.width << "x" << box.height;
        EXPECT_FALSE(Overlap(box, RectOf(ScreenScenes::PLAY_BUTTON)));
    }
}

INSTANTIATE_TEST_SUITE_P(Orientations, ScreenLayoutTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280}, std::pair{2400, 1080},
                                           std::pair{1080, 2400}),
                         [](const auto& info) {
                             // Names each case by its size, such as 1280x720. GoogleTest accepts
                             // only letters, digits and underscores here, so an x joins the
                             // numbers.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

} // namespace
