#pragma once
// The ship editor's editing area, an interface surface over the whole screen that hears the
// pointer. A press on a fitted attachment picks it up (it leaves the ship at once); a press on
// a button of the row picks up a new one if the budget allows, else the refusal is posted
// (OnNotEnoughEnergy). While dragging, a preview follows the pointer on the deck's plane and
// snaps to the nearest free slot within the capture distance; a release there fits it.
//
// idle -> dragging (preview repositioned on every move and every frame) -> fitted or dropped

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Math.h"
#include "Engine/UI/PointerEvents.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Engine
{
class Camera;
}

namespace Game
{

class ShipAttachment;
struct ShipDef;
struct ShipsConfig;

class ShipEditorDragAndDrop final : public Engine::Component,
                                    public Engine::IPointerDownHandler,
                                    public Engine::IPointerUpHandler,
                                    public Engine::IBeginDragHandler,
                                    public Engine::IDragHandler,
                                    public Engine::IEndDragHandler,
                                    public Engine::IPointerCancelHandler
{
public:
    std::shared_ptr<const ShipsConfig> m_shipsConfig;
    Engine::Ref<Engine::Transform> m_attachmentPreviewContainer;
    Engine::LayerMask m_selectableAttachmentMask;             // layers of the row's buttons
    Engine::Ref<Engine::GameObject> m_validPlacementEffect;   // under a preview that snaps to a slot
    Engine::Ref<Engine::GameObject> m_invalidPlacementEffect; // under a preview that does not

    std::function<void(int32_t slotId, int32_t attachmentId)> onAddAttachment;
    std::function<void(int32_t slotId)> onRemoveAttachment;
    std::function<std::shared_ptr<ShipDef>()> shipDefProvider;

    // True (with the id) when a press at the pointer starts a drag.
    bool ShouldStartDragging(const Engine::PointerEventData& eventData, int32_t& attachmentId);
    void CreatePreview(int32_t attachmentId);
    void RepositionPreview();
    void FindPreviewPosition(Engine::Vector3& position, Engine::Quaternion& rotation, int32_t& slotId,
                             bool& valid) const;
    void TryToAddAttachment();
    void DestroyPreview();
    // The pointer on the horizontal plane through the deck's first slot (zero without a ship
    // or when the ray misses the plane).
    [[nodiscard]] Engine::Vector3 GetPlanePoint() const;
    [[nodiscard]] Engine::Camera* mainCamera() const;

    [[nodiscard]] bool HasPreview() const noexcept { return static_cast<bool>(m_attachmentPreview); }
    [[nodiscard]] bool PreviewPositionIsValid() const noexcept { return m_previewPositionIsValid; }
    [[nodiscard]] ShipAttachment* Preview() const noexcept { return m_attachmentPreview.Get(); }
    [[nodiscard]] int32_t DraggedAttachmentId() const noexcept { return m_attachmentId; }
    // Whether the finger indicator should show (a preview exists).
    [[nodiscard]] bool ShowFinger() const noexcept { return m_showFinger; }

    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;
    void OnBeginDrag(const Engine::PointerEventData& eventData) override;
    void OnDrag(const Engine::PointerEventData& eventData) override;
    void OnEndDrag(const Engine::PointerEventData& eventData) override;
    void OnPointerCancel(const Engine::PointerEventData& eventData) override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void SetMarkers(bool valid, const Engine::Vector3& position);

    Engine::Ref<ShipAttachment> m_attachmentPreview;
    Engine::Vector2 m_pointerPosition{0.0f}; // screen pixels, the last one heard
    int32_t m_attachmentId = 0;
    bool m_previewPositionIsValid = false;
    bool m_showFinger = false;
};

} // namespace Game
