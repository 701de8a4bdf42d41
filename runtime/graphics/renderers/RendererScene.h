#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/graphics/renderers/IntermediateRenderers.h"
#include "runtime/graphics/renderers/SceneNode.h"

class BaseRenderer;
class IntermediateRenderer;

// Visibility bits of a node.
enum SceneNodeVisibility : uint8_t
{
    kSeenThisFrame = 1,
    kSeenLastFrame = 2,
    kBecameVisibleSent = 4,
};

// The one table of every renderer that can be culled: per handle (the index)
// the renderer, its layer, a small LOD record, its world bounds and its
// visibility, in parallel arrays so culling streams the bounds. Removal swaps
// in the last node; while the table is locked, additions are refused and
// removals wait. Main thread only.
class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new handle, or -1 without adding anything while locked.
    int32_t AddRenderer(BaseRenderer& renderer);
    // The renderer that was at the handle; null with "Invalid SceneHandle".
    BaseRenderer* RemoveRenderer(int32_t handle);
    void ProcessPendingRemovals();
    void UpdateDirtyBounds();
    void SetPreventAddRemove(bool prevent);
    bool IsLocked() const { return m_LockCount > 0; }

    // Visibility: after a camera's culling (the visible node indices), and
    // once per rendered frame before the cameras.
    void OnCameraCulled(const int32_t* visible, int32_t visibleCount, const int32_t* moreVisible,
                        int32_t moreVisibleCount);
    void EndOfFrameVisibility();

    // Writes of the renderers into their nodes.
    // Every transform and mesh notice of a renderer ends here: inline.
    void MarkBoundsDirty(int32_t handle)
    {
        if (!IsValidHandle(handle))
            return;
        SceneNode& node = m_Nodes[uint64_t(handle)];
        if (node.boundsDirty)
            return;
        node.boundsDirty = 1;
        m_DirtyHandles.push_back(uint32_t(handle));
    }
    void RefreshNode(int32_t handle, const AABB& bounds, int32_t layer, bool hasWillRenderReceivers);
    void SetNodeLayer(int32_t handle, int32_t layer);
    void SetNodeInterest(int32_t handle, bool hasWillRenderReceivers);

    // Renderers that live for one frame and that every camera sees; destroyed
    // from the index on (by the player loop at the frame's end).
    void AddIntermediateRenderer(IntermediateRenderer& renderer) { m_IntermediateRenderers.Add(renderer); }
    void ClearIntermediateRenderers(uint64_t firstIndex) { m_IntermediateRenderers.Clear(int(firstIndex)); }
    uint64_t GetIntermediateCount() const { return uint64_t(m_IntermediateRenderers.GetCount()); }
    const IntermediateRenderers& GetIntermediateRenderers() const { return m_IntermediateRenderers; }

    uint64_t GetNodeCount() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }
    uint64_t GetDirtyCount() const { return m_DirtyHandles.size(); }
    uint64_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }

private:
    bool IsValidHandle(int32_t handle) const { return handle >= 0 && uint64_t(handle) < m_Nodes.size(); }
    void SwapRemove(int32_t handle);

    dynamic_array<SceneNode> m_Nodes = dynamic_array<SceneNode>(kMemRenderer);
    dynamic_array<AABB> m_Bounds = dynamic_array<AABB>(kMemRenderer);
    dynamic_array<uint8_t> m_Visibility = dynamic_array<uint8_t>(kMemRenderer);
    dynamic_array<uint32_t> m_DirtyHandles = dynamic_array<uint32_t>(kMemRenderer);
    dynamic_array<uint32_t> m_PendingRemovals = dynamic_array<uint32_t>(kMemRenderer);
    IntermediateRenderers m_IntermediateRenderers;
    int32_t m_LockCount = 0;
};

namespace renderer_scene_detail
{
extern RendererScene* g_Scene;
}
// The process-wide table (null outside start-up and shutdown).
inline RendererScene* GetRendererScenePtr()
{
    return renderer_scene_detail::g_Scene;
}
RendererScene& GetRendererScene();
