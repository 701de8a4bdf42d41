/*
 * Renders the registered cameras and queues changes to the lists while it does so. Cameras are
 * held as instance IDs and resolved at each use, so one that has been destroyed is skipped. The
 * two render walks set m_Rendering, go through a copy of their list with RenderOne, clear the flag
 * and then call ApplyQueuedChanges. The registry also passes render texture releases on to its
 * cameras and calls the scripts that draw objects themselves.
 */
#include "runtime/graphics/camera/CameraRegistry.h"

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/shaders/PassApplyContext.h"

namespace
{
CameraRegistry* g_Registry = nullptr;

// The null test keeps an existing registry if the start-up function runs again. Clean-up resets
// the pointer, so that GetCameraRegistryPtr returns null afterwards instead of a deleted object.
const StaticInitAndCleanupRegistration g_RegistryLifetime(
    [](void*)
    {
        if (g_Registry == nullptr)
            g_Registry = TavroNew<CameraRegistry>(kMemRenderer);
    },
    [](void*)
    {
        TavroDelete(g_Registry, kMemRenderer);
        g_Registry = nullptr;
    });

void SendRenderObject(PravikBehaviour& script)
{
    script.CallRenderObject();
}

CameraRegistry::RenderObjectSender g_RenderObjectSender = &SendRenderObject;
bool (*g_DisplayActive)(int) = nullptr;

Camera* Resolve(int32_t id)
{
    return PPtr<Camera>(id).Get();
}

// Compacts the list in place and keeps the order of what remains: removing 5 from 5, 7, 5, 9
// leaves 7, 9 with kept at 2. The depth order of the camera lists depends on this.
void RemoveAll(dynamic_array<int32_t>& list, int32_t id)
{
    uint64_t kept = 0;
    for (uint64_t i = 0; i < list.size(); ++i)
        if (list[i] != id)
            list[kept++] = list[i];
    list.resize_uninitialized(kept);
}

bool Contains(const dynamic_array<int32_t>& list, int32_t id)
{
    for (int32_t entry : list)
        if (entry == id)
            return true;
    return false;
}

// With no test installed, display 0 counts as active and every other display as inactive.
bool IsDisplayActive(int display)
{
    return g_DisplayActive != nullptr ? g_DisplayActive(display) : display == 0;
}
} // namespace

CameraRegistry* GetCameraRegistryPtr()
{
    return g_Registry;
}

// Dereferences without a check, so it may be called only between engine start-up and clean-up.
// Code that can run outside that span uses GetCameraRegistryPtr.
CameraRegistry& GetCameraRegistry()
{
    return *g_Registry;
}

void CameraRegistry::SetRenderObjectSender(RenderObjectSender sender)
{
    g_RenderObjectSender = sender != nullptr ? sender : &SendRenderObject;
}

void CameraRegistry::SetDisplayActiveTest(bool (*isActive)(int display))
{
    g_DisplayActive = isActive;
}

CameraRegistry::CameraRegistry() = default;

CameraRegistry::~CameraRegistry() = default;

// A camera waiting to be added already counts. One waiting to be removed still counts too, because
// it stays in its list until the queue is applied.
bool CameraRegistry::Contains(const Camera& camera) const
{
    int32_t id = camera.GetInstanceID();
    return ::Contains(m_Onscreen, id) || ::Contains(m_Offscreen, id) || ::Contains(m_PendingAdditions, id);
}

void CameraRegistry::RemoveFromLists(int32_t id)
{
    RemoveAll(m_Onscreen, id);
    RemoveAll(m_Offscreen, id);
}

// Taking the ID out of the queues and both lists first makes this a move as well as an add: a
// camera added again is filed anew by its present depth and target, and never appears twice.
void CameraRegistry::AddNow(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    RemoveAll(m_PendingAdditions, id);
    RemoveAll(m_PendingRemovals, id);
    RemoveFromLists(id);
    // A target ID that no longer resolves to an object puts the camera among the on-screen ones.
    const bool offscreen =
        camera.GetTargetTextureID() != 0 && PPtr<Object>(camera.GetTargetTextureID()).Get() != nullptr;
    dynamic_array<int32_t>& list = offscreen ? m_Offscreen : m_Onscreen;
    const float depth = camera.GetDepth();
    uint64_t position = list.size();
    // Finds the first camera that is strictly deeper, which keeps equal depths in order of
    // arrival. Adding depth 1 to 0, 1, 1, 5 gives position 3, just before the 5. Entries that no
    // longer resolve are passed over.
    for (uint64_t i = 0; i < list.size(); ++i)
    {
        Camera* other = Resolve(list[i]);
        if (other != nullptr && other->GetDepth() > depth)
        {
            position = i;
            break;
        }
    }
    // The push only makes room. The entries from position onwards then shift up by one, and the ID
    // is written into the gap.
    list.push_back(id);
    for (uint64_t i = list.size() - 1; i > position; --i)
        list[i] = list[i - 1];
    list[position] = id;
}

void CameraRegistry::AddCamera(Camera& camera)
{
    if (m_Rendering)
    {
        // The newer request wins over a removal queued earlier in the same walk.
        RemoveAll(m_PendingRemovals, camera.GetInstanceID());
        m_PendingAdditions.push_back(camera.GetInstanceID());
        return;
    }
    AddNow(camera);
}

void CameraRegistry::RemoveCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    // A queued addition has to go as well: additions are applied after removals, so one left
    // behind would bring the camera back.
    RemoveAll(m_PendingAdditions, id);
    RemoveAll(m_PendingRemovals, id);
    if (m_Rendering)
        m_PendingRemovals.push_back(id);
    else
        RemoveFromLists(id);
    // The current camera changes at once, even while rendering. It falls back to the first
    // on-screen camera, or to 0 if there is none.
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Onscreen.empty() ? 0 : m_Onscreen[0];
}

void CameraRegistry::ApplyQueuedChanges()
{
    // Swapping empties each queue before its walk. AddNow removes IDs from the member queues,
    // which would otherwise change the list being iterated.
    dynamic_array<int32_t> removals(kMemTempAlloc);
    removals.swap(m_PendingRemovals);
    for (int32_t id : removals)
    {
        RemoveFromLists(id);
        if (m_CurrentCamera == id)
            m_CurrentCamera = m_Onscreen.empty() ? 0 : m_Onscreen[0];
    }
    dynamic_array<int32_t> additions(kMemTempAlloc);
    additions.swap(m_PendingAdditions);
    for (int32_t id : additions)
        if (Camera* camera = Resolve(id))
            AddNow(*camera);
}

void CameraRegistry::RenderOne(int32_t id)
{
    Camera* camera = Resolve(id);
    // Set even for a disabled camera that is then not drawn. A camera that is gone leaves 0 here.
    m_CurrentCamera = camera != nullptr ? id : 0;
    if (camera == nullptr || !camera->GetEnabled())
        return;
    CullResults results;
    camera->Cull(results);
    // Asked again after culling, so that a camera switched off in the meantime is not drawn.
    if (camera->GetEnabled())
        camera->RenderWithCullResults(results, GetPassApplyContext(),
                                      Camera::kRenderFlagSetTargetAndViewport);
}

void CameraRegistry::RenderOffscreenCameras()
{
    m_Rendering = true;
    // Copied: a render may not change the list (changes wait), but the copy
    // keeps the walk safe whatever a step does.
    dynamic_array<int32_t> cameras(m_Offscreen);
    for (int32_t id : cameras)
        RenderOne(id);
    m_Rendering = false;
    ApplyQueuedChanges();
}

void CameraRegistry::RenderCameras(int display)
{
    m_Rendering = true;
    dynamic_array<int32_t> cameras(m_Onscreen);
    for (int32_t id : cameras)
    {
        Camera* camera = Resolve(id);
        // A camera that no longer resolves is not filtered out here. It goes on to RenderOne,
        // which resets the current camera to 0 and returns.
        if (camera != nullptr && (camera->GetTargetDisplay() != display || !IsDisplayActive(display)))
            continue;
        RenderOne(id);
        if (RendererScene* scene = GetRendererScenePtr())
            scene->ProcessPendingRemovals();
    }
    m_Rendering = false;
    ApplyQueuedChanges();
}

void CameraRegistry::SkipFrame()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->UpdateDirtyBounds();
    ClearCameraIntermediateRenderers();
}

void CameraRegistry::ClearAllIntermediateRenderers()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ClearIntermediateRenderers(0);
    ClearCameraIntermediateRenderers();
}

void CameraRegistry::ClearCameraIntermediateRenderers()
{
    // What canvases emitted for a camera that did not render this frame goes
    // too, or it would be drawn on top of the next frame's.
    for (const dynamic_array<int32_t>* list : {&m_Offscreen, &m_Onscreen})
        for (int32_t id : *list)
            if (Camera* camera = Resolve(id))
                camera->ClearIntermediateRenderers(0);
}

void CameraRegistry::AddRenderable(Renderable& renderable, int renderQueue)
{
    m_Renderables.emplace(renderQueue, &renderable);
}

// One renderable can be registered at several queues, and this removes each of its entries. Going
// on from the iterator that erase returns keeps the walk valid.
void CameraRegistry::RemoveRenderable(Renderable& renderable)
{
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == &renderable ? m_Renderables.erase(it) : std::next(it);
}

void CameraRegistry::CallRenderObjectScripts()
{
    // Each script goes back to the list before it is called, so that one
    // removed or added by a call leaves the walk intact.
    List<PravikBehaviour>& scripts = GetRenderObjectBehaviours();
    List<PravikBehaviour> walk;
    walk.splice_back(scripts);
    while (!walk.empty())
    {
        ListNode<PravikBehaviour>* node = walk.first();
        scripts.push_back(*node);
        PravikBehaviour* script = node->GetData();
        // A script that is not called has still gone back to the list, so it is considered again
        // next time.
        if (script->GetGameObjectPtr() != nullptr && script->GetGameObjectPtr()->IsActive())
            g_RenderObjectSender(*script);
    }
}

void CameraRegistry::UpdateImplicitAspects()
{
    for (int32_t id : m_Onscreen)
        if (Camera* camera = Resolve(id))
            if (camera->IsImplicitAspect())
                camera->ResetAspect();
}

void CameraRegistry::OnRenderTextureReleased(int32_t textureID, const RenderSurfaceBase* const* surfaces,
                                             int surfaceCount)
{
    // Each camera is told first by texture ID and then once per surface with ID 0. The list is
    // copied so that a camera changing its registration in response cannot disturb the walk.
    for (const dynamic_array<int32_t>* list : {&m_Offscreen, &m_Onscreen})
    {
        dynamic_array<int32_t> cameras(*list);
        for (int32_t id : cameras)
            if (Camera* camera = Resolve(id))
            {
                camera->OnRenderTextureReleased(textureID, nullptr);
                for (int i = 0; i < surfaceCount; ++i)
                    camera->OnRenderTextureReleased(0, surfaces[i]);
            }
    }
}

// Only the off-screen list is walked, as that is where cameras with a live target texture are
// filed.
void CameraRegistry::OnRenderTextureDestroyed(int32_t textureID)
{
    dynamic_array<int32_t> cameras(m_Offscreen);
    for (int32_t id : cameras)
        if (Camera* camera = Resolve(id))
            camera->OnRenderTextureDestroyed(textureID);
}
