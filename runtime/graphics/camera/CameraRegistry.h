#pragma once

#include <cstdint>
#include <map>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
class Camera;
struct CullResults;
class PravikBehaviour;
struct RenderSurfaceBase;

// Something a camera draws outside the renderer lists at a render queue.
class Renderable
{
public:
    virtual ~Renderable() = default;
    // results: the camera's culling results (a replacement shader among them).
    virtual void RenderRenderable(Camera& camera, int renderQueue, const CullResults& results) = 0;
};

// The process-wide list of enabled cameras that the player loop renders every
// frame: on-screen cameras (no target texture) and off-screen cameras (with
// one), each ordered by depth with equal depths in the order they came.
// Changes made while cameras render wait and are applied afterwards, removals
// first. Main thread only.
class CameraRegistry
{
public:
    // Sends "OnRenderObject" to a script behaviour; by default the script
    // bridge's call (start messages first when due). Tests script it.
    using RenderObjectSender = void (*)(PravikBehaviour& script);

    CameraRegistry();
    ~CameraRegistry();
    CameraRegistry(const CameraRegistry&) = delete;
    CameraRegistry& operator=(const CameraRegistry&) = delete;

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    bool Contains(const Camera& camera) const;

    void RenderOffscreenCameras();
    void RenderCameras(int display);
    // A frame that is not rendered: the dirty bounds are recomputed and every
    // camera's intermediate renderers go.
    void SkipFrame();
    // The frame's end: the renderer scene's intermediate renderers go, then
    // every camera's own (a camera that rendered cleared its list already).
    void ClearAllIntermediateRenderers();

    void AddRenderable(Renderable& renderable, int renderQueue);
    void RemoveRenderable(Renderable& renderable);
    using RenderableMap = std::multimap<int, Renderable*, std::less<int>,
                                        LabelAllocator<std::pair<const int, Renderable*>, kMemRenderer>>;
    const RenderableMap& GetRenderables() const { return m_Renderables; }

    // "OnRenderObject" to every script of the script bridge's list whose game
    // object is active; scripts added meanwhile wait for the next call.
    void CallRenderObjectScripts();

    void UpdateImplicitAspects();
    void OnRenderTextureReleased(int32_t textureID, const RenderSurfaceBase* const* surfaces,
                                 int surfaceCount);
    void OnRenderTextureDestroyed(int32_t textureID);

    int32_t GetCurrentCameraID() const { return m_CurrentCamera; }
    void SetCurrentCameraID(int32_t instanceID) { m_CurrentCamera = instanceID; }
    bool IsRendering() const { return m_Rendering; }
    const dynamic_array<int32_t>& GetOnscreenCameras() const { return m_Onscreen; }
    const dynamic_array<int32_t>& GetOffscreenCameras() const { return m_Offscreen; }
    int GetCameraCount() const { return int(m_Onscreen.size() + m_Offscreen.size()); }

    static void SetRenderObjectSender(RenderObjectSender sender);
    // Whether a display is active; only display 0 on this platform.
    static void SetDisplayActiveTest(bool (*isActive)(int display));

private:
    void AddNow(Camera& camera);
    // Every listed camera's own list, the off-screen cameras first.
    void ClearCameraIntermediateRenderers();
    void RemoveFromLists(int32_t id);
    void ApplyQueuedChanges();
    void RenderOne(int32_t id);

    int32_t m_CurrentCamera = 0;
    dynamic_array<int32_t> m_Onscreen = dynamic_array<int32_t>(kMemRenderer);
    dynamic_array<int32_t> m_Offscreen = dynamic_array<int32_t>(kMemRenderer);
    dynamic_array<int32_t> m_PendingAdditions = dynamic_array<int32_t>(kMemRenderer);
    dynamic_array<int32_t> m_PendingRemovals = dynamic_array<int32_t>(kMemRenderer);
    bool m_Rendering = false;
    RenderableMap m_Renderables;
};

// The registry, made at engine start-up and gone at its clean-up (null
// outside them).
CameraRegistry* GetCameraRegistryPtr();
CameraRegistry& GetCameraRegistry();
