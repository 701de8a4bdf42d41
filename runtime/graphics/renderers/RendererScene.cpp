/*
 * Stores renderers in parallel node, bounds and visibility arrays, where a renderer's handle is
 * its index. Removal fills the gap with the last node, so handles move and the renderer concerned
 * is told its new one. While the lock count is above zero additions are refused and removals
 * queued, which lets the visibility walks send messages without nodes shifting. Each finished cull
 * marks what was seen; EndOfFrameVisibility then reports what went out of sight and drains the
 * queued removals.
 */
#include "runtime/graphics/renderers/RendererScene.h"

#include <algorithm>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/Renderer.h"
#include "runtime/scene/Transform.h"

RendererScene* renderer_scene_detail::g_Scene = nullptr;

namespace
{
using renderer_scene_detail::g_Scene;

void SceneOnCameraCulled(const int32_t* visible, int32_t visibleCount, const int32_t* moreVisible,
                         int32_t moreVisibleCount)
{
    if (g_Scene != nullptr)
        g_Scene->OnCameraCulled(visible, visibleCount, moreVisible, moreVisibleCount);
}

// Tells a scene renderer its node moved.
void TellHandle(BaseRenderer* renderer, int32_t handle)
{
    if (auto* component = dynamic_cast<Renderer*>(renderer))
        component->SetSceneHandle(handle);
}

const StaticInitAndCleanupRegistration g_SceneLifetime(
    [](void*)
    {
        if (g_Scene == nullptr)
            g_Scene = TavroNew<RendererScene>(kMemRenderer);
    },
    [](void*)
    {
        TavroDelete(g_Scene, kMemRenderer);
        g_Scene = nullptr;
    });
} // namespace

RendererScene& GetRendererScene()
{
    return *g_Scene;
}

RendererScene::RendererScene()
{
    GlobalCallbacks::Get().cullingFinished.Register(&SceneOnCameraCulled);
}

RendererScene::~RendererScene()
{
    ClearIntermediateRenderers(0);
    for (SceneNode& node : m_Nodes)
        node.staticIndex = -1;
    // Walking from the end means a swap only brings down a node that was already examined.
    for (uint64_t i = m_Nodes.size(); i > 0; --i)
        if (m_Nodes[i - 1].renderer == nullptr)
            SwapRemove(int32_t(i - 1));
    GlobalCallbacks::Get().cullingFinished.Unregister(&SceneOnCameraCulled);
}

int32_t RendererScene::AddRenderer(BaseRenderer& renderer)
{
    if (m_LockCount > 0)
        return -1;
    // The handle is the index about to be filled, so all three arrays must grow together.
    int32_t handle = int32_t(m_Nodes.size());
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_Nodes.push_back(node);
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return handle;
}

BaseRenderer* RendererScene::RemoveRenderer(int32_t handle)
{
    if (!IsValidHandle(handle))
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_Nodes[uint64_t(handle)].renderer;
    if (m_LockCount > 0)
    {
        // The node stays in place, flagged so that the walks skip it, until ProcessPendingRemovals
        // takes it out.
        m_PendingRemovals.push_back(uint32_t(handle));
        m_Nodes[uint64_t(handle)].removalPending = 1;
        return renderer;
    }
    SwapRemove(handle);
    return renderer;
}

void RendererScene::SwapRemove(int32_t handle)
{
    const uint64_t last = m_Nodes.size() - 1;
    // With five nodes, removing handle 1 copies node 4 into slot 1 and tells its renderer handle
    // 1; removing handle 4 needs no copy.
    if (uint64_t(handle) != last)
    {
        m_Nodes[uint64_t(handle)] = m_Nodes[last];
        m_Bounds[uint64_t(handle)] = m_Bounds[last];
        m_Visibility[uint64_t(handle)] = m_Visibility[last];
        // The queued entry still names the old index, which is no longer valid after the pop, so
        // the moved node is queued again under its new one.
        if (m_Nodes[uint64_t(handle)].boundsDirty)
            m_DirtyHandles.push_back(uint32_t(handle));
        TellHandle(m_Nodes[uint64_t(handle)].renderer, handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

void RendererScene::ProcessPendingRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    // Highest handle first: with five nodes and handles 1 and 4 queued, 4 is popped and then 3
    // fills slot 1. In the other order node 4 would move into slot 1 and survive, as handle 4
    // would be out of range.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    for (uint64_t i = m_PendingRemovals.size(); i > 0; --i)
    {
        uint32_t handle = m_PendingRemovals[i - 1];
        if (i < m_PendingRemovals.size() && m_PendingRemovals[i] == handle)
            continue; // the same handle queued twice
        if (IsValidHandle(int32_t(handle)))
            SwapRemove(int32_t(handle));
    }
    m_PendingRemovals.clear_dealloc();
}

void RendererScene::UpdateDirtyBounds()
{
    // Held transform and mesh notices mark their renderers' nodes before the walk.
    FlushTransformNoticesIfAny();
    FlushMeshNoticesIfAny();
    // By index: a bounds read that sends a notice held meanwhile marks more.
    for (uint64_t i = 0; i < m_DirtyHandles.size(); ++i)
    {
        const uint32_t handle = m_DirtyHandles[i];
        if (!IsValidHandle(int32_t(handle)))
            continue;
        SceneNode& node = m_Nodes[handle];
        // The flag decides, not the queue: a handle queued twice is read once, and one refreshed
        // meanwhile is skipped.
        if (!node.boundsDirty || node.renderer == nullptr || node.removalPending)
            continue;
        node.renderer->GetWorldAABB(m_Bounds[handle]);
        node.boundsDirty = 0;
    }
    m_DirtyHandles.clear();
}

void RendererScene::SetPreventAddRemove(bool prevent)
{
    // A count rather than a flag, so nested locks hold until the outermost is released.
    m_LockCount += prevent ? 1 : -1;
}

void RendererScene::OnCameraCulled(const int32_t* visible, int32_t visibleCount, const int32_t* moreVisible,
                                   int32_t moreVisibleCount)
{
    SetPreventAddRemove(true);
    const int32_t* lists[2] = {visible, moreVisible};
    const int32_t counts[2] = {visibleCount, moreVisibleCount};
    for (int list = 0; list < 2; ++list)
        for (int32_t i = 0; i < counts[list]; ++i)
            if (IsValidHandle(lists[list][i]))
                m_Visibility[uint64_t(lists[list][i])] |= kSeenThisFrame;
    for (uint64_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Equality means seen now, not seen last frame and not yet told, so a second camera
        // sending the same handle triggers no second message.
        if (m_Visibility[i] == kSeenThisFrame && m_Nodes[i].renderer != nullptr && !m_Nodes[i].removalPending)
        {
            m_Visibility[i] |= kBecameVisibleSent;
            m_Nodes[i].renderer->RendererBecameVisible();
        }
    }
    SetPreventAddRemove(false);
}

void RendererScene::EndOfFrameVisibility()
{
    // A became-invisible message may remove renderers: their removals wait
    // until the walk is done, so no node moves under it.
    SetPreventAddRemove(true);
    for (uint64_t i = 0; i < m_Nodes.size(); ++i)
        if (m_Visibility[i] == kSeenLastFrame && m_Nodes[i].renderer != nullptr && !m_Nodes[i].removalPending)
            m_Nodes[i].renderer->RendererBecameInvisible();
    // The shift ages seen-this-frame into seen-last-frame and drops the other bits, which needs
    // kSeenLastFrame to be the next higher bit. A node not seen again then equals kSeenLastFrame
    // at the next frame's end and gets its invisible message.
    for (uint64_t i = 0; i < m_Visibility.size(); ++i)
        m_Visibility[i] = uint8_t((m_Visibility[i] & kSeenThisFrame) << 1);
    SetPreventAddRemove(false);
    if (m_LockCount == 0)
        ProcessPendingRemovals();
}

void RendererScene::RefreshNode(int32_t handle, const AABB& bounds, int32_t layer,
                                bool hasWillRenderReceivers)
{
    if (!IsValidHandle(handle))
        return;
    SceneNode& node = m_Nodes[uint64_t(handle)];
    m_Bounds[uint64_t(handle)] = bounds;
    // Fresh bounds make a queued dirty entry moot; UpdateDirtyBounds skips it by this flag.
    node.boundsDirty = 0;
    node.hasWillRenderReceivers = hasWillRenderReceivers ? 1 : 0;
    node.layer = layer;
    node.lodField = 0;
    node.lodGroup = 0;
    node.lodMask = 0;
}

void RendererScene::SetNodeLayer(int32_t handle, int32_t layer)
{
    if (IsValidHandle(handle))
        m_Nodes[uint64_t(handle)].layer = layer;
}

void RendererScene::SetNodeInterest(int32_t handle, bool hasWillRenderReceivers)
{
    if (IsValidHandle(handle))
        m_Nodes[uint64_t(handle)].hasWillRenderReceivers = hasWillRenderReceivers ? 1 : 0;
}
