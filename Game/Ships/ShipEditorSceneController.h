#pragma once
// The ship editor: one of the player's ships held still with its slot markers, a centred row
// of attachment buttons, the energy read-out, and the drag-and-drop that fits and removes
// attachments. It edits the registry's live definition in place; leaving (the back button or
// Escape) calls the exit callback once, which saves the fleet, and returns to the lobby.

#include "Engine/Core/Transform.h"
#include "Engine/Scenes/Templates.h"
#include "Game/Ships/ShipDef.h"
#include "GameModules/Scenes/SceneController.h"
#include "GameModules/Scenes/SceneSettings.h"

#include <functional>
#include <memory>

namespace Game
{

class Ship;
class ShipEditorDragAndDrop;
class ShipEditorEnergyIndicator;
struct ShipsConfig;

struct ShipEditorSceneSettings : SceneSettings
{
    std::shared_ptr<ShipDef> shipDef;     // the live definition being edited, not a copy
    std::function<void()> onExitCallback; // called once when the player leaves the editor
};

class ShipEditorSceneController final
    : public SceneController<ShipEditorSceneController, ShipEditorSceneSettings>
{
public:
    static constexpr const char* SCENE_NAME = "ShipEditorScene";
    static constexpr bool SCENE_START_UP = true;
    static constexpr float FITTING_EFFECT_SECONDS = 5.0f;
    static constexpr int ESCAPE_KEY = 27; // the platform's key code of Escape

    std::shared_ptr<const ShipsConfig> m_shipsConfig;
    Engine::Ref<Engine::Transform> m_shipParent;
    Engine::Ref<Engine::Transform> m_effectsContainer;
    Engine::Ref<ShipEditorDragAndDrop> m_dragAndDrop;
    Engine::Ref<ShipEditorEnergyIndicator> m_energyIndicator;
    Engine::Ref<Engine::Transform> m_selectableAttachmentContainer;
    float m_selectableAttachmentOffset = 1.0f; // world units between neighbouring buttons
    Engine::Template m_selectableAttachmentTemplate;
    Engine::Template m_onAttachmentAddedEffectTemplate; // optional
    Engine::Ref<Ship> m_ship;
    // Dresses each rebuilt ship for the editor (its slot markers' look); optional.
    std::function<void(Ship&)> onShipShown;

    // Bound to the back button; Escape does the same.
    void OnBackButtonPressed();
    void RecreateShip();
    void AddAttachment(int32_t slotId, int32_t attachmentId);
    void RemoveAttachment(int32_t slotId);

    [[nodiscard]] bool HasLeft() const noexcept { return m_leaving; }

    void Update() override;

protected:
    void OnAwake() override;

private:
    void DropUnreachableAttachments();
    void BuildButtonRow();

    bool m_leaving = false;
};

} // namespace Game
