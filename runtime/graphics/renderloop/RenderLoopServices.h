#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/renderloop/RenderObject.h"

class RenderTexture;
struct RenderLoop;

// The depth and depth-normals textures a deferred path leaves for the
// forward-rendered objects to be added to (both null for the forward paths).
struct RenderLoopDepthTextures
{
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
};

// What the render loop hands to the rendering packages that live above it or
// come later (the deferred paths, image effects, the depth and replacement
// passes, the scene's fog). The package that builds one installs its
// implementation at start-up; tests script one. The base answers as a build
// without them: no deferred renderer (its paths draw forward, as a camera
// does when its deferred path cannot run), no image effects, no depth passes,
// no fog.
class RenderLoopServices
{
public:
    virtual ~RenderLoopServices();

    // ---- deferred paths
    // Draws the opaque objects with deferred shading; objects without a
    // deferred pass go to leftovers. False when the path cannot run here (the
    // loop then draws the list forward).
    virtual bool RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                       dynamic_array<RenderObject>& leftovers, RenderLoopDepthTextures& out);
    // The same for the legacy pre-pass lighting path.
    virtual bool RenderPrePassLighting(RenderLoop& loop, dynamic_array<RenderObject>& objects,
                                       dynamic_array<RenderObject>& leftovers, RenderLoopDepthTextures& out);

    // ---- image effects: the camera's filters of one list
    virtual void RenderImageEffects(RenderLoop& loop, int32_t targetTextureID, bool opaqueOnly);

    // ---- depth textures: runs the depth and depth-normals passes over the
    // objects (called only with a depth texture and objects to add).
    virtual void AddForwardObjectsToDepthTextures(RenderLoop& loop,
                                                  const dynamic_array<RenderObject>& objects,
                                                  const RenderLoopDepthTextures& textures, bool skipDepth,
                                                  bool restoreCamera);

    // ---- the scene's fog (the render settings)
    virtual bool GetFog() { return false; }
    virtual void SetFog(bool) {}
};

// The installed services (the base when none is).
RenderLoopServices& GetRenderLoopServices();
// Installs services; null restores the base. The caller keeps ownership.
void SetRenderLoopServices(RenderLoopServices* services);
