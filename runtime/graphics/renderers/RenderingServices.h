#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/math/AABB.h"

class BaseRenderer;
class Camera;
class Renderer;
class ThreadSharedObject;
class Transform;

// What the renderers and cameras ask of the lighting layer above them (the
// renderer scene, the camera registry and the light-probe and realtime-GI
// services) and of the material code that has not joined the build
// yet. The lighting library installs its implementation at
// start-up; tests script one. The base answers as a build without them: no
// scene (renderers stay outside, handle -1), no registry, no probes, no
// materials.
class RenderingServices
{
public:
    virtual ~RenderingServices();

    // ---- renderer scene
    // A new node for the renderer, or -1 when the scene refuses (locked).
    virtual int32_t AddRenderer(BaseRenderer& renderer);
    virtual void RemoveRenderer(int32_t handle);
    // Marks the node's bounds stale (once, until the scene recomputes them).
    virtual void MarkRendererBoundsDirty(int32_t handle);
    // Fresh bounds (clearing the stale mark), layer and will-render interest;
    // the node's level-of-detail fields become 0.
    virtual void RefreshRendererNode(int32_t handle, const AABB& worldBounds, int32_t layer,
                                     bool hasWillRenderReceivers);
    virtual void SetRendererNodeLayer(int32_t handle, int32_t layer);
    virtual void SetRendererNodeInterest(int32_t handle, bool hasWillRenderReceivers);

    // ---- camera registry
    virtual void AddCamera(Camera& camera);
    virtual void RemoveCamera(Camera& camera);
    virtual bool IsCameraRegistered(const Camera& camera);
    // The instance ID of the camera being rendered (0 when none).
    virtual int32_t GetCurrentCameraID();
    virtual void SetCurrentCameraID(int32_t instanceID);

    // ---- lighting
    // The probe-anchor lookup: false when nothing is found.
    virtual bool LookUpProbeAnchor(const Transform* anchor, const AABB& worldBounds, uint64_t& probeData,
                                   int32_t& probeIndex);
    // The realtime GI manager's emission update; false without the manager or
    // when the renderer is not in its scene mapping.
    virtual bool SetRendererEmission(Renderer& renderer, const ColorRGBAf& emission);

    // ---- materials (until the material code joins the build)
    // A counted reference to the material's shared data, or null when the
    // instance ID does not resolve to a material.
    virtual ThreadSharedObject* AcquireMaterialData(int32_t materialID);
    // The default material's shared data (never null once materials exist).
    virtual ThreadSharedObject* AcquireDefaultMaterialData();
    virtual void ReleaseMaterialData(ThreadSharedObject* data);
    // The material's value of a shader tag, -1 when it has none.
    virtual int32_t GetMaterialTagValue(int32_t materialID, int32_t tagID);
    // The renderer's own copy of the material (the same ID when it already
    // owns it; the default material's copy for 0); 0 without materials.
    virtual int32_t InstantiateMaterial(int32_t materialID, Renderer& owner);
    // A float or colour property of a material, for the material animation
    // binding's reads; false when the material lacks it.
    virtual bool GetMaterialFloat(int32_t materialID, int32_t nameIndex, float& value);
    virtual bool GetMaterialColor(int32_t materialID, int32_t nameIndex, ColorRGBAf& value);

    // The pass count of the shader's active subshader (0 when it has no
    // subshader); -1 when the ID does not resolve to a shader.
    virtual int32_t GetShaderActivePassCount(int32_t shaderID);
    // A new material of the shader with the hide flags; 0 without materials.
    virtual int32_t CreateMaterialForShader(int32_t shaderID, int32_t hideFlags);
    virtual int32_t GetMaterialShader(int32_t materialID);
    virtual void SetMaterialShader(int32_t materialID, int32_t shaderID);
    // Warms a shader-variant collection up once; false when the ID does not resolve.
    virtual bool WarmUpShaderVariantCollection(int32_t collectionID);
};

// The installed services (the base when none is).
RenderingServices& GetRenderingServices();
// Installs services; null restores the base. The caller keeps ownership.
void SetRenderingServices(RenderingServices* services);
