#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/IntrusiveList.h"

class ShaderPropertySheet;
class Transform;

// The component base of everything a camera draws from the scene. It owns the
// serialized renderer settings, keeps its node in the renderer scene in step
// with its state (joining through the pending list, leaving at once) and turns
// transform, layer and material changes into dirty marks that culling picks
// up before each camera renders.
class Renderer : public Component, public BaseRenderer
{
    DECLARE_OBJECT_CLASS(Renderer, Component, 25)
    DECLARE_OBJECT_SERIALIZE()
public:
    Renderer(MemLabelId label, ObjectCreationMode mode, uint8_t rendererType);
    ~Renderer() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void CheckConsistency() override;
    void ResetAfterAddComponent() override { ResetMaterials(); }
    void OnMessageInterestChanged(uint32_t bits) override;
    void Deactivate(int mode) override;

    // ---- render-node interface
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    MaterialReference GetMaterial(int slot) const override { return m_Materials[uint64_t(slot)]; }
    int GetSubsetIndex(int slot) const override;

    // ---- renderer operations
    virtual void UpdateLocalAABB() {}
    virtual void SetSubsetIndex(int slot, int subset);
    virtual void UpdateSceneRegistration();
    virtual void AddToScene();
    virtual void RemoveFromScene();

    // ---- membership
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void SetRenderable(bool renderable);
    bool IsRenderable() const { return m_Renderable; }
    bool ShouldBeInScene() const;
    void SetPendingSceneUpdate(bool pending);
    bool IsPendingSceneUpdate() const { return m_PendingNode.IsInList(); }
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    // The renderer scene tells a renderer whose node it moved.
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }
    virtual void ResetMaterials() { SetMaterialCount(1); }

    // ---- dirty marks
    void MarkBoundsDirty()
    {
        m_BoundsDirty = 1;
        RendererScene* scene = GetRendererScenePtr();
        if (m_SceneHandle != -1 && scene != nullptr)
            scene->MarkBoundsDirty(m_SceneHandle);
    }
    void MarkTransformDirty() { m_TransformDirty = 1; }
    void OnTransformChanged();
    void OnLayersChanged();
    void RefreshSceneNode();
    Transform* GetBoundsTransform() const;

    // ---- materials and subsets
    void SetMaterialCount(int count);
    // A slot outside [0, count) changes nothing.
    void SetMaterialAt(int32_t materialID, int slot);
    // The renderer's own copy of the slot's material (created on demand).
    int32_t GetInstantiatedMaterial(int slot, int flags);
    const dynamic_array<MaterialReference>& GetMaterials() const { return m_Materials; }
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void ValidateSubsetIndices();
    void ClearSubsetIndices();
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    // ---- sorting
    void SetSortingLayerID(int32_t id);
    void SetSortingLayerName(const EngineString& name);
    void SetSortingOrder(int16_t order);
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }

    // ---- custom properties (copy on write: render nodes may hold the sheet)
    ShaderPropertySheet& GetWritablePropertyBlock();
    void ClearPropertyBlock();

    bool IsVisible() const { return IsVisibleInScene(); }

protected:
    void RecomputeSortingKey() { m_SortingKey = MakeRendererSortingKey(m_SortingLayerValue, m_SortingOrder); }

private:
    int32_t m_SceneHandle = -1;
    dynamic_array<MaterialReference> m_Materials;
    dynamic_array<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    ListNode<Renderer> m_PendingNode{this};
    bool m_Enabled = true;
    bool m_Renderable = true;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerValue = 0;
};

// Joins every renderer of the pending list that should be in the scene (and
// refreshes its node); with mergeDeferred the deferred list is taken in first.
// Renderers that link themselves again during the walk wait in the deferred
// list for the next frame start.
void ProcessPendingRendererUpdates(bool mergeDeferred);
// The renderers waiting in the pending and deferred lists (tests).
int GetPendingRendererCount();
int GetDeferredRendererCount();

// The hidden root that places statically batched renderers whose own root is
// missing (null before the renderer class initialised).
Transform* GetRendererStaticBatchRoot();

// The renderer class's start-up and shutdown (class callbacks).
void RendererClassInitialize();
void RendererClassPostInitialize();
void RendererClassCleanup();
