#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/renderloop/RenderObject.h"
#include "runtime/graphics/renderloop/ShadowMapCache.h"

class GfxDevice;
class Material;
class Matrix4x4f;
class Mesh;
struct PassApplyContext;
class RenderTexture;
struct VertexChannelBindings;
struct VisibleLight;

// The stencil bits the G-buffer pass leaves for the lights: every drawn
// pixel, no baked lighting, beyond the shadow distance, the transient mark of
// light and probe volumes, and four bits for the layers lights exclude.
inline constexpr uint8_t kDeferredStencilNonBackground = 0x80;
inline constexpr uint8_t kDeferredStencilNotLightmapped = 0x40;
inline constexpr uint8_t kDeferredStencilOutsideShadowDistance = 0x20;
inline constexpr uint8_t kDeferredStencilVolumeMark = 0x10;

// The numbered targets of the deferred paths that command buffers read.
enum DeferredBuiltinTarget : int
{
    kDeferredTargetDepthNormals = 4,
    kDeferredTargetDepthCopy = 5,
    kDeferredTargetBasePassDepth = 6,
    kDeferredTargetNormalsSpec = 7,
    kDeferredTargetLightBuffer = 8,
    kDeferredTargetGBuffer0 = 10,
    kDeferredTargetReflections = 14,
};

// Which of the layers excluded by some light own a stencil bit: the first
// four such layers (lowest first) get bits 3, 2, 1, 0; later ones none.
struct LayerStencilTable
{
    uint32_t excludedLayers = 0;
    int8_t bitOfLayer[32];
    int32_t count = 0;
};

// excludedLayers: the complement of the AND of the lights' culling masks.
void BuildLayerStencilTable(uint32_t excludedLayers, LayerStencilTable& table);
// The bits of the layers outside the culling mask that own one (-1: 0).
uint8_t LayerMaskToStencilBits(uint32_t cullingMask, const LayerStencilTable& table);
// The complement of the AND of the culling masks (masks of 0 skipped; no
// lights: 0).
uint32_t GetLayersExcludedByLights(const uint32_t* cullingMasks, int count);

// One light of a deferred light pass: the culled light, the job that renders
// its shadow map (null: none) and its map of an earlier pass of this render
// (null: none).
struct DeferredLightEntry
{
    const VisibleLight* light = nullptr;
    void* shadowJob = nullptr;
    const ShadowMapCache::Entry* cached = nullptr;
};

// The visible lights of one deferred render, the main light kept apart (it
// is drawn last).
struct DeferredLightList
{
    dynamic_array<DeferredLightEntry> entries = dynamic_array<DeferredLightEntry>(kMemTempAlloc);
    DeferredLightEntry main;
    bool hasMain = false;
};

// What the deferred lights draw into and with.
struct DeferredLightTargets
{
    RenderSurface* lightingColor = nullptr;
    RenderTexture* lightingTexture = nullptr;
    RenderSurface* depth = nullptr;
    RenderTexture* normals = nullptr;
    // The pre-pass lights' depth texture (the camera's, or its copy).
    RenderTexture* depthTexture = nullptr;
    bool hdr = false;
    // The pre-pass lighting path: the light buffer is made with the first
    // light, and the lights choose their pass (1 HDR, 0 LDR) in place of
    // blend factors.
    bool prePass = false;
    // The camera's shadow fade vector.
    Vector4f fade = Vector4f(0, 0, 0, 0);
    bool forwardReceivesShadows = false;
};

// One reflection probe as the deferred reflections draw it.
struct DeferredReflectionProbe
{
    int32_t importance = 1;
    Vector3f center = Vector3f(0, 0, 0);
    Vector3f halfSize = Vector3f(0, 0, 0);
    float blendDistance = 0.0f;
    bool boxProjection = false;
    TextureID texture = 0;
    Vector4f hdrDecode = Vector4f(1, 1, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);
};

// Lower importance first; for equal importance the larger box first (null
// counts as importance 1 and half-size 0).
bool ReflectionProbeDrawLess(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b);

// The pass mode of a light (0..2): area lights 2; baked lights 1 for
// lightmapping mode 1, else 2; other lights 0.
int DeferredLightPassMode(const VisibleLight& light);

// The render-texture format the device can hold for a wanted one (8 falls
// back to 0 where the device cannot render it).
int DeferredSupportedFormat(int wanted);

// A temporary render texture of the deferred paths, named, point-filtered and
// created; null (and nothing kept) where the pool cannot give or create one.
RenderTexture* GetDeferredTemporary(int width, int height, int depthFormat, int format, uint32_t flags,
                                    int readWrite, const char* name);

// The built-in meshes of the light and probe volumes ("icosphere.fbx",
// "icosahedron.fbx", "pyramid.fbx", "Cube.fbx"), which the player's built-in
// resources above the render loop hold; the player installs its
// implementation while the graphics are up. The interface's own answer is
// no mesh.
class IDeferredMeshes
{
public:
    virtual ~IDeferredMeshes() = default;

    virtual Mesh* FindBuiltinMesh(const char*) { return nullptr; }
};
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetDeferredMeshes(IDeferredMeshes* meshes);
Mesh* FindDeferredMeshResource(const char* name);

// The deferred paths' materials from the graphics settings' shaders (null
// while a setting has no usable shader; the message is logged then).
Material* GetDeferredShadingMaterial();
Material* GetDeferredReflectionsMaterial();
Material* GetLegacyDeferredMaterial();
// The passes of the material's active subshader.
int DeferredMaterialPassCount(const Material& material);
// Deletes the materials the paths made and forgets them (tests).
void ClearDeferredMaterials();

// Draws a quad over [x0, x1] x [y0, y1] of the viewport whose vertex normals
// carry the camera-space points of its corners at the view depth.
void DrawQuadAtViewDepth(GfxDevice& device, const VertexChannelBindings* channels,
                         const Matrix4x4f& projection, float farPlane, float x0, float x1, float y0, float y1,
                         float viewDepth);
// The states that invert bit 4 where a volume face lies behind the scene;
// returns the default material's pass to draw the volume with (the fallback
// material's first pass while the default material has no shader).
const VertexChannelBindings* SetupLightVolumeStencilMarking(GfxDevice& device, PassApplyContext& context,
                                                            uint8_t excludedBits, uint8_t referenceBase,
                                                            Material* fallback = nullptr);
