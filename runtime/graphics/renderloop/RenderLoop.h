#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/renderloop/ImageFilters.h"
#include "runtime/graphics/renderloop/RenderLoopLighting.h"
#include "runtime/graphics/renderloop/RenderObject.h"

class Material;
class RenderTexture;
class ShadowMapCache;
struct DeferredLightEntry;
struct DeferredLightList;
struct DeferredLightTargets;
struct DeviceStencilState;
struct LayerStencilTable;
struct MinMaxAABB;
struct VertexChannelBindings;
struct VisibleLight;
struct CullResults;
struct PassApplyContext;
struct ShadowCullData;
namespace Tintforge
{
class ParsedShader;
}

// What a render loop reads and asks of the camera that owns it. The camera
// library sits above the render loops, so it implements this (the camera
// component itself or an adapter beside it); tests script one. The queries
// carry the camera component's own names and shapes.
class RenderLoopCamera
{
public:
    virtual ~RenderLoopCamera() = default;

    // ---- view
    virtual const Matrix4x4f& GetWorldToCameraMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual Vector3f GetCameraPosition() const = 0;
    virtual RectInt GetPixelRectRounded() const = 0;
    virtual bool GetOrthographic() const = 0;
    // 0: by view depth when orthographic, 1: by distance, 2: by view depth.
    virtual int32_t GetTransparencySortMode() const = 0;
    // 0: by distance unless the device does not need it, 1: always, 2: never.
    virtual int32_t GetOpaqueSortMode() const = 0;
    // 1 skybox, 2 solid colour, 3 depth only, 4 nothing.
    virtual uint32_t GetClearFlags() const = 0;
    virtual int32_t GetTargetTextureID() const = 0;
    virtual uint32_t GetDepthTextureMode() const { return 0; }
    virtual float GetNear() const { return 0.3f; }
    virtual float GetFar() const { return 1000.0f; }
    // The texture this render draws into (null: the back buffer).
    virtual RenderTexture* GetCurrentTargetTexture() const { return nullptr; }
    // ---- image effects
    // The camera draws into an intermediate texture (a deferred path, or
    // image effects it can run).
    virtual bool NeedsIntermediateTexture() const { return false; }
    virtual bool RendersDirectlyToBackBuffer() const { return true; }
    // HDR as this render of the camera has it.
    virtual bool GetEffectiveHDR() const { return false; }
    // Where the rest of the render draws after the opaque effects.
    virtual void SetCurrentTargetTexture(RenderTexture* texture) { (void)texture; }

    // ---- steps the loops call
    // Clears the current target as the clear flags say (colour only: only the
    // colour part of that).
    virtual void Clear(bool colorOnly) = 0;
    // The skybox step, with the command buffers before and after it.
    virtual void RenderSkybox() = 0;
    // Sets the camera up again from its current matrices (render flags: 2 sets
    // target and viewport, 16 uses the after-opaque intermediate texture, 128
    // does not copy the target texture into the intermediate one).
    virtual void SetupRenderWithFreshParams(PassApplyContext& context, uint32_t flags) = 0;
    // Runs the camera's command buffers of one camera event (10 before the
    // opaque forward objects, 11 after them, 16 and 17 the same for the
    // transparent ones).
    virtual void ExecuteCommandBuffers(int cameraEvent) { (void)cameraEvent; }

    // ---- renderables of the camera registry (drawn among the queues)
    struct RenderableCall
    {
        int32_t queue;
        void* renderable;
    };
    // Every registered renderable, in queue order.
    virtual void CollectRenderables(dynamic_array<RenderableCall>& out) { (void)out; }
    // results: the culling results the loop runs on.
    virtual void CallRenderable(void* renderable, int32_t queue, const CullResults& results)
    {
        (void)renderable;
        (void)queue;
        (void)results;
    }
};

// The numbered intermediate targets the deferred paths keep for command
// buffers; slot 1 always answers the active render texture.
inline constexpr int kRenderLoopTemporarySlotCount = 15;
inline constexpr int kRenderLoopActiveTargetSlot = 1;

// The rendering paths as culling results carry them.
enum RenderLoopPath : int32_t
{
    kRenderLoopPathVertexLit = 0,
    kRenderLoopPathForward = 1,
    kRenderLoopPathLegacyDeferred = 2,
    kRenderLoopPathDeferred = 3,
};

inline constexpr uint32_t kRenderLoopClearSkybox = 1;
// Render flags the loops pass when they set the camera up again.
inline constexpr uint32_t kRenderFlagSetTargetAndViewport = 2;
inline constexpr uint32_t kRenderFlagUseAfterOpaqueTexture = 16;
inline constexpr uint32_t kRenderFlagNoTargetCopy = 128;

// The replacement subshader for one material (-1: none matches): the first
// subshader of the replacement shader whose value of the tag equals the
// material's (the material shader's own value when the material has none).
// A negative tag takes subshader 0.
int GetReplacementSubShaderIndex(const Tintforge::ParsedShader& replacement, int32_t replacementTag,
                                 int32_t materialTagValue, const Tintforge::ParsedShader* materialShader);

struct RenderLoop;

// The opaque list's deferred paths, and the depth passes that add the
// objects drawn forward to a deferred path's depth textures. A loop runs its
// own (the loop's functions of the same names); a test hands a loop passes of
// its own to follow the dispatch without running the paths.
class IRenderLoopPasses
{
public:
    virtual ~IRenderLoopPasses() = default;
    virtual bool RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                       dynamic_array<RenderObject>& leftovers, RenderLoopDepthTextures& out);
    virtual bool RenderPrePassLighting(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                       dynamic_array<RenderObject>& leftovers, RenderLoopDepthTextures& out);
    // Called only with a depth texture and objects to add.
    virtual void AddForwardObjectsToDepthTextures(RenderLoop& loop,
                                                  const dynamic_array<RenderObject>& objects,
                                                  const RenderLoopDepthTextures& textures, bool skipDepth,
                                                  bool restoreCamera);
};

// Turns one camera's culled renderers into opaque and transparent render
// objects and draws them: the opaque list by the camera's rendering path,
// then the skybox and the opaque-only image effects, then the transparent
// list through the forward loop. One per camera, created and destroyed with
// it; main thread.
struct RenderLoop
{
    static RenderLoop* Create(RenderLoopCamera& camera);
    // Null is ignored.
    static void Destroy(RenderLoop* loop);
    // The whole camera render. The device's wireframe state is the same
    // afterwards, however Run ends.
    static void Run(RenderLoop& loop, int renderingPath, CullResults& cullResults,
                    ShadowMapCache* shadowMapCache, bool renderablesSuppressed);
    static ImageFilters& GetImageFilters(RenderLoop& loop) { return loop.imageFilters; }
    // The camera's image effects of one list (opaque only: the after-opaque
    // list) with the command buffers around them; the picture the camera drew
    // into the back buffer is grabbed into the chain's source first.
    static void RenderImageEffects(RenderLoop& loop, int32_t targetTextureID, bool opaqueOnly);
    // Slots outside [0, 15) are ignored (null).
    static void SetTemporary(RenderLoop& loop, int slot, RenderTexture* texture);
    static RenderTexture* GetTemporary(const RenderLoop& loop, int slot);
    // Returns every filled slot to the temporary render-texture pool.
    static void ReleaseTemporaries(RenderLoop& loop);

    // Copies the camera's view and empties the lists (their memory kept).
    static void Prepare(RenderLoop& loop, bool renderablesSuppressed, bool hasReplacementShader);
    // Fills the two lists from the culling results' visible renderers.
    static void BuildRenderObjects(RenderLoop& loop);
    // The opaque list by rendering path; a deferred path that cannot run
    // draws forward. Fills the depth textures a deferred path produced.
    static void RenderOpaqueObjects(RenderLoop& loop, int renderingPath,
                                    RenderLoopDepthTextures& depthTextures);
    // The objects a deferred path could not draw, forward (flags 128), then
    // added to its depth textures; deferred shading draws them without fog.
    static void RenderDeferredLeftovers(RenderLoop& loop, int renderingPath,
                                        dynamic_array<RenderObject>& objects,
                                        const RenderLoopDepthTextures& depthTextures);
    // Nothing without a depth texture or objects; else the depth passes.
    static void AddForwardObjectsToDepthTextures(RenderLoop& loop, const dynamic_array<RenderObject>& objects,
                                                 const RenderLoopDepthTextures& depthTextures, bool skipDepth,
                                                 bool restoreCamera);
    // The depth passes: unless depth is skipped, the objects' depth into the
    // depth texture when the device has depth textures and the camera asks
    // for one; their normals into the depth-normals texture when there is
    // one, the camera asks for it and its shader is there. The camera is set
    // up again after each (flags 2 with restoreCamera, else 18).
    static void RenderForwardObjectsIntoDepthTextures(RenderLoop& loop,
                                                      const dynamic_array<RenderObject>& objects,
                                                      const RenderLoopDepthTextures& depthTextures,
                                                      bool skipDepth, bool restoreCamera);
    // The forward and vertex-lit loop over one list: chooses subshaders and
    // passes, sorts them (opaque or transparent order) and draws them. clear
    // first clears the camera target before the first draw; flags are the
    // render flags the camera is set up again with (ORed with 2).
    static void RenderForward(RenderLoop& loop, dynamic_array<RenderObject>& objects, bool opaque,
                              bool leftovers, bool clearFirst, uint32_t flags);

    // ---- the deferred shading path (an empty list still runs every step).
    // False only when the path cannot run this render (the caller then draws
    // the objects forward); objects without a deferred pass go to forward.
    static bool RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                      dynamic_array<RenderObject>& forward, RenderLoopDepthTextures& out);
    static void RenderDeferredFinalPass(RenderLoop& loop, RenderTexture* cameraTarget,
                                        RenderTexture* lightingBuffer, Material& material);
    // The visible lights with their cached maps or shadow jobs.
    static void PrepareDeferredLightEntries(RenderLoop& loop, const MinMaxAABB& casterBounds,
                                            DeferredLightList& out);
    static void ReleaseDeferredLightEntries(DeferredLightList& lights);
    static void RenderDeferredLights(RenderLoop& loop, DeferredLightList& lights,
                                     DeferredLightTargets& targets, const LayerStencilTable& layers,
                                     Material& material);
    static void RenderDeferredLight(RenderLoop& loop, DeferredLightEntry& entry, int qualityShadows,
                                    DeferredLightTargets& targets, const DeviceStencilState* disabled,
                                    const LayerStencilTable& layers, Material& material);
    // ---- the legacy pre-pass lighting path: normals and specular, the
    // lights into a light buffer, then the objects' final passes reading it.
    static bool RenderPrePassLighting(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                      dynamic_array<RenderObject>& forward, RenderLoopDepthTextures& out);
    // The light buffer the final pass reads (the 16 x 16 stand-in without
    // lights; null without the legacy deferred material).
    static RenderTexture* RenderPrePassLights(RenderLoop& loop, DeferredLightList& lights,
                                              DeferredLightTargets& targets, const LayerStencilTable& layers);
    // "Light Buffer" at the camera's size over the depth surface, cleared to
    // black (HDR) or white (LDR); null when the pool cannot give it.
    static RenderTexture* MakePrePassLightBuffer(RenderLoop& loop, bool hdr, RenderSurfaceBase* depth);
    static void RenderPrePassFinal(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                   RenderTexture* cameraTarget, RenderTexture* lightBuffer, bool hdr);
    // OpenGL ES 2: the objects' pre-pass base passes into "Deferred BasePassDepth".
    static RenderTexture* RenderBasePassDepth(RenderLoop& loop, dynamic_array<RenderObject>& objects);
    static void DrawLightVolume(RenderLoop& loop, const VisibleLight& light, bool asQuad,
                                const VertexChannelBindings* channels);
    // ---- the deferred depth textures and reflections
    static void RenderForwardObjectsDepth(RenderLoop& loop, const dynamic_array<RenderObject>& objects,
                                          RenderSurfaceBase* color, RenderSurfaceBase* depth, bool depthMode);
    static void CopyDeferredDepth(RenderLoop& loop, RenderTexture* cameraTarget, RenderTexture*& depthTexture,
                                  bool& isCopy);
    static RenderTexture* CombineDepthNormals(RenderLoop& loop);
    // The "Deferred Reflections" target (null when it cannot be made).
    static RenderTexture* RenderDeferredReflections(RenderLoop& loop, RenderTexture* cameraTarget,
                                                    Material& material);
    static void CompositeDeferredReflections(RenderLoop& loop, RenderTexture* reflections, Material& material,
                                             RenderTexture* lightingBuffer, bool hdr);

    RenderLoopCamera* camera = nullptr;
    // The loop's own unless a test hands it others.
    IRenderLoopPasses* passes = nullptr;
    // Set only while Run runs.
    CullResults* cullResults = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    ShadowMapCache* shadowMapCache = nullptr;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    RectInt cameraPixelRect = {0, 0, 0, 0};
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    bool sortByViewDepth = false;
    bool renderablesSuppressed = false;
    bool hasReplacementShader = false;
    int32_t queueMinimum = 0;
    int32_t queueMaximum = kQueueRangeOpaqueEnd;
    dynamic_array<RenderObject> opaqueObjects = dynamic_array<RenderObject>(kMemRenderer);
    dynamic_array<RenderObject> transparentObjects = dynamic_array<RenderObject>(kMemRenderer);
    ImageFilters imageFilters;
    RenderTexture* temporaries[kRenderLoopTemporarySlotCount] = {};
};
