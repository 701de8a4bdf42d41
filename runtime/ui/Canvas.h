#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/mesh/IntermediateUsers.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/IntrusiveList.h"
#include "runtime/ui/CanvasBatchData.h"
#include "runtime/ui/CanvasInstructionList.h"

class Material;
class Transform;

namespace UI
{
enum CanvasRenderMode : int32_t
{
    kScreenSpaceOverlay = 0,
    kScreenSpaceCamera = 1,
    kWorldSpace = 2,
};

// The root of a tree of canvas UI elements. Every canvas renderer belongs to
// the nearest active canvas above it; the canvas collects their instructions,
// batches them and draws one vertex and one index buffer. A canvas under
// another is nested: drawn at its place in the parent's order, unless it
// overrides sorting and is then drawn on its own like a root.
class Canvas : public Behaviour
{
    DECLARE_OBJECT_CLASS(Canvas, Behaviour, 223)
    DECLARE_OBJECT_SERIALIZE()
public:
    Canvas(MemLabelId label, ObjectCreationMode mode);
    ~Canvas() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    uint32_t QueryMessageInterest() override;
    bool HasClassWideMessageInterest() const override { return true; }
    void AddToManager() override;
    void RemoveFromManager() override;
    // The canvas module's call when the device's resources go.
    virtual void ReleaseBatchBuffers();

    // ---- hierarchy
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas* GetRootCanvas();
    Canvas* GetSortingRoot();
    Canvas* GetPixelPerfectRoot();
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    bool IsActiveAndEnabled() const;
    // Root's render mode; a camera mode without a live camera counts as overlay.
    CanvasRenderMode GetEffectiveRenderMode();
    Camera* GetCamera();
    const dynamic_array<Canvas*>& GetChildCanvases() const { return m_ChildCanvases; }
    dynamic_array<Canvas*>& GetChildCanvasesInternal() { return m_ChildCanvases; }
    void FindParentCanvas();

    // ---- values
    int32_t GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode) { m_RenderMode = mode; }
    void SetCamera(Camera* camera);
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    float GetScaleFactor() { return GetRootCanvas()->m_ScaleFactor; }
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() { return GetRootCanvas()->m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() { return GetPixelPerfectRoot()->m_PixelPerfect; }
    void SetPixelPerfect(bool value) { m_PixelPerfect = value; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int16_t GetSortingOrder() { return GetSortingRoot()->m_SortingOrder; }
    int16_t GetOwnSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int32_t value);
    int32_t GetSortingLayerID() { return GetSortingRoot()->m_SortingLayerID; }
    void SetSortingLayerID(int32_t id);
    int16_t GetSortingLayerRank() const { return m_SortingLayerRank; }
    int8_t GetTargetDisplay() { return GetRootCanvas()->m_TargetDisplay; }
    void SetTargetDisplay(int8_t display) { m_TargetDisplay = display; }
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    void SetSortingBucketNormalizedSize(float size) { m_SortingBucketNormalizedSize = size; }
    // The root's bucket, 0.1 when it is 0.
    float GetEffectiveBucketSize();
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    float GetOrderInParent() const { return m_OrderInParent; }
    void SetOrderInParent(float order) { m_OrderInParent = order; }

    // ---- derived
    // Product of the enabled canvas groups between this canvas and its parent
    // canvas, times the parent's inherited alpha.
    float GetInheritedAlpha();
    // Cell size of the depth grid: a tenth (or the root's bucket) of the
    // larger side, at least 1; 120 without a rect transform.
    int32_t GetDepthCellSize();
    // Refreshes the instruction list's world-to-canvas matrix.
    void UpdateReferenceMatrix();
    Matrix4x4f GetReferenceMatrix();
    void UpdateCanvasRectTransform(bool allowCameraPlacement);
    // Moves a root camera-space canvas in front of its camera; the change bits sent.
    void PlaceInFrontOfCamera();
    // The recomputation of the sorting layer's rank from the tag manager.
    void UpdateSortingLayerRank();
    void SetRectDirty() { m_RectDirty = true; }
    bool IsRectDirty() const { return m_RectDirty; }
    void ClearRectDirty() { m_RectDirty = false; }
    const MinMaxAABB& GetHierarchyBounds();
    void SetHierarchyBoundsDirtyUpwards();
    const Matrix4x4f& GetOverlayProjection() const { return m_OverlayProjection; }
    void SetOverlayProjection(const Matrix4x4f& projection) { m_OverlayProjection = projection; }

    CanvasInstructionList& GetInstructionList() { return m_Instructions; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    // The batch renderers drawing from this canvas's buffers this frame.
    IntermediateUsers& GetIntermediateUsers() { return m_IntermediateUsers; }

    // Flags this canvas's list for re-collection and each parent's, stopping
    // after the first whose list is not empty.
    void FlagUpwardsForRecollection();
    void FlagForRecollectAndRebuild()
    {
        m_Instructions.Flag(CanvasInstructionList::kRecollect | CanvasInstructionList::kRebuildBatches);
    }
    // The canvas and every canvas below it in its child lists.
    void FlagHierarchyForRecollection();

    // ---- native messages
    void OnTransformChanged(uint32_t bits);
    void OnCanvasHierarchyChanged();

private:
    void SendToHierarchy(const MessageIdentifier& message);
    void LeaveParentOrManager();
    void EnterParentOrManager();

    int32_t m_RenderMode = kWorldSpace;
    PPtr<Camera> m_Camera;
    Matrix4x4f m_OverlayProjection = Matrix4x4f::identity;
    CanvasInstructionList m_Instructions;
    CanvasBatchData m_BatchData;
    Canvas* m_ParentCanvas = nullptr;
    float m_OrderInParent = 0.0f;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    bool m_PixelPerfect = false;
    bool m_OverridePixelPerfect = false;
    bool m_ReceivesEvents = true;
    float m_PlaneDistance = 100.0f;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;
    bool m_OverrideSorting = false;
    MinMaxAABB m_HierarchyBounds = EmptyCanvasBounds();
    bool m_HierarchyBoundsDirty = true;
    bool m_RectDirty = false;
    float m_SortingBucketNormalizedSize = 0.0f;
    int16_t m_SortingLayerRank = 0;
    dynamic_array<Canvas*> m_ChildCanvases;
    IntermediateUsers m_IntermediateUsers;
};

// The transform of a component's game object, or null.
Transform* ComponentTransform(const Component& component);

// The product of the enabled canvas groups from a transform up to (not
// including) another, times start; a group that ignores its parents ends it.
float GroupAlpha(Transform* from, Transform* to, float start);

// The default UI material, made once for the process.
Material* GetDefaultCanvasMaterial();

// The gamma-to-linear curve of one colour channel.
float CanvasGammaToLinear(float value);
} // namespace UI
