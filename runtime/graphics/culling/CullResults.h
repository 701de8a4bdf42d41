#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/graphics/culling/LODResults.h"
#include "runtime/graphics/culling/Plane.h"
#include "runtime/graphics/renderers/SceneNode.h"

class BaseRenderer;
class Camera;
class Object;
struct ShadowedLight;

// The renderer sets a camera culls, in this order: the renderer scene's
// nodes, the scene's intermediate renderers, the camera's intermediate
// renderers, and two sets kept for node kinds this build does not make.
enum RendererSetIndex : int
{
    kRendererSetScene = 0,
    kRendererSetSceneIntermediate = 1,
    kRendererSetCameraIntermediate = 2,
    kRendererSetCount = 5,
};

// The renderer types with per-type visible lists (BaseRenderer's type byte).
constexpr int kRendererTypeCount = 11;
// Caster volumes have at most 10 planes; camera frusta 6.
constexpr int kMaxCullingPlanes = 10;
constexpr int kMaxCullingPlaneBlocks = (kMaxCullingPlanes + 3) / 4;
constexpr int kLayerCount = 32;

// One set of nodes with its parallel world bounds.
struct RendererSet
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    int32_t count = 0;
};

// An index list that the culling filters compact in place: indices into a
// renderer set, the surviving count and the room the array has.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
};

// Rewrites the list to the renderers the filter keeps (cubemap rendering).
using RendererCullFilter = void (*)(const SceneNode* nodes, const AABB* bounds, IndexList& list, void* data);

// The per-layer distance modes.
enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// What the culling jobs test renderers against: the camera's view turned into
// planes, the layer mask and distances, and the renderer sets to walk.
struct SceneCullingParameters
{
    uint8_t orthographic = 0;
    Vector3f position;
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    int32_t pixelHeight = 0;
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    // Mode 1: the distance term of a far plane at the layer's distance;
    // mode 2: the distance itself (0: no limit).
    float layerFarDistances[kLayerCount] = {};
    int32_t layerCullMode = kLayerCullNone;
    SIMDPlaneBlock planeBlocks[kMaxCullingPlaneBlocks];
    int32_t simdPlaneCount = 0;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    // The camera position the distance tests measure from.
    Vector3f lodPosition;
    // Set for a directional light's caster copy: minus the light direction.
    Vector3f lightDirection;
    // The effective rendering path (0 vertex lit: no shadow casters).
    int32_t renderPath = 1;
    RendererSet renderers[kRendererSetCount];
    RendererCullFilter filter = nullptr;
    void* filterData = nullptr;
    // One entry per level-of-detail manager (may be null with count 0).
    const LODResultEntry* lodResults = nullptr;
    int32_t lodResultCount = 0;
};

// A renderer's transform data as the render loops read it.
struct TransformBlock
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    int32_t transformType = 0;
};

// One visible renderer, in the order the render loops walk them.
struct VisibleRendererRecord
{
    TransformBlock transform;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
    // Set when the renderer got a light of the off-screen spot or point groups.
    uint8_t litByGroup4Or5 = 0;
};

// Light types and shadow types.
enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};
enum LightShadows : int32_t
{
    kShadowsNone = 0,
    kShadowsHard = 1,
    kShadowsSoft = 2,
};

// Render modes of a light.
enum LightRenderMode : int32_t
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

// The count of the visible lights that name a record. A copied record is a
// new record: nothing references it yet.
struct LightRecordReferenceCount
{
    mutable std::atomic<int32_t> value{0};

    LightRecordReferenceCount() = default;
    LightRecordReferenceCount(const LightRecordReferenceCount&) {}
    LightRecordReferenceCount& operator=(const LightRecordReferenceCount&) { return *this; }
};

// A light as culling sees it (the lighting layer keeps these records).
struct LightRecord
{
    LightRecordReferenceCount referenceCount;
    int32_t type = kLightDirectional;
    Vector3f position;
    // The direction the light shines along (unit length).
    Vector3f direction{0, 0, 1};
    ColorRGBAf color{1, 1, 1, 1};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    // cot(spot angle / 2): the spot projection's scale on x and y.
    float spotCotangent = 3.7320508f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t shadowType = kShadowsNone;
    float shadowStrength = 1.0f;
    float shadowBias = 0.05f;
    float shadowNormalBias = 0.4f;
    float shadowNearPlane = 0.2f;
    int32_t shadowResolution = -1;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    // Baked for lightmapped objects (the first flag is the one culling reads:
    // the light has been baked into lightmaps).
    uint8_t bakedForLightmapped[2] = {0, 0};
    // 1: a baked light keeps its realtime lighting.
    int32_t lightmappingMode = 0;
    int32_t instanceID = 0;
    int32_t renderMode = kLightRenderAuto;
    // A spot light's culling sphere has the radius range * this.
    float spotSphereScale = 1.0f;
    // A directional cookie's size in world units.
    float cookieSize = 10.0f;
    uint8_t hasCookie = 0;
    uint8_t drawsHalo = 0;
    // Instance IDs of the lens-flare asset and the cookie texture (0: none).
    int32_t flareID = 0;
    int32_t cookieID = 0;
    // The colour the light's shader constants take, and the one it adds to
    // spherical harmonics.
    ColorRGBAf finalColor{1, 1, 1, 1};
    ColorRGBAf shColor{1, 1, 1, 1};

    bool CastsShadows() const { return shadowType != kShadowsNone; }
};

// A counted reference to a light record, taken atomically (culling blocks on
// the job workers make them): the record knows how many visible lights of
// live cull results still name it.
class LightRecordReference
{
public:
    LightRecordReference() = default;
    LightRecordReference(const LightRecord* record) : m_Record(record) { Retain(); }
    LightRecordReference(const LightRecordReference& other) : m_Record(other.m_Record) { Retain(); }
    LightRecordReference(LightRecordReference&& other) noexcept : m_Record(other.m_Record)
    {
        other.m_Record = nullptr;
    }
    LightRecordReference& operator=(const LightRecordReference& other)
    {
        if (this != &other)
        {
            Release();
            m_Record = other.m_Record;
            Retain();
        }
        return *this;
    }
    LightRecordReference& operator=(LightRecordReference&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_Record = other.m_Record;
            other.m_Record = nullptr;
        }
        return *this;
    }
    ~LightRecordReference() { Release(); }

    operator const LightRecord*() const { return m_Record; }
    const LightRecord* operator->() const { return m_Record; }
    const LightRecord& operator*() const { return *m_Record; }
    const LightRecord* Get() const { return m_Record; }

private:
    void Retain()
    {
        if (m_Record != nullptr)
            m_Record->referenceCount.value.fetch_add(1, std::memory_order_relaxed);
    }
    void Release()
    {
        if (m_Record != nullptr)
            m_Record->referenceCount.value.fetch_sub(1, std::memory_order_acq_rel);
    }

    const LightRecord* m_Record = nullptr;
};

// The five consecutive groups of the visible lights.
enum VisibleLightGroup : int
{
    kLightGroupDirectional = 0,
    kLightGroupOnscreenSpot = 1,
    kLightGroupOnscreenPoint = 2,
    kLightGroupOffscreenSpot = 3,
    kLightGroupOffscreenPoint = 4,
    kLightGroupCount = 5,
};

// One light the camera may see, as the light culling leaves it.
struct VisibleLight
{
    LightRecordReference light;
    // The light's shadows can be seen by this camera.
    uint8_t shadowsPossible = 0;
    // The light gets a screen rectangle and per-pixel passes.
    uint8_t onScreen = 0;
    // 0 realtime; 1 baked but lit at run time too; 2 baked only (or never
    // lit at run time).
    int32_t bakeMode = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // The light volume reaches nearer than the near plane, or beyond the far
    // plane (spot and point lights).
    uint8_t crossesNearPlane = 0;
    uint8_t crossesFarPlane = 0;
    // A directional light's box is infinite around the origin.
    AABB worldBounds;
    // Viewport fractions: (0, 0, 1, 1) for directional lights, all 0 when
    // not on screen.
    Rectf screenRect;
    uint8_t hasCookie = 0;
    Sphere boundingSphere;
    int32_t renderMode = kLightRenderAuto;
    // intensity * (0.3 r + 0.59 g + 0.11 b).
    float baseImportance = 0.0f;
    // Index into the cull results' shadowed lights; -1 when not shadowed.
    int32_t shadowedLightIndex = -1;
    int32_t lightType = kLightDirectional;
    int32_t sphereIndex = -1;
    // The light's index among the camera's lights of its kind (directional,
    // or spot and point).
    int32_t lightIndex = -1;
    // Set for the lights just outside the view, which fade out with fade.
    uint8_t offScreen = 0;
    float fade = 1.0f;
};

struct LocalLightCulling;

// The light culling's output: the visible lights in their five groups and
// the lights' bounding spheres (centre, range).
struct LightCullingOutput
{
    dynamic_array<VisibleLight> lights = dynamic_array<VisibleLight>(kMemTempJobAlloc);
    int32_t groupCounts[kLightGroupCount] = {};
    dynamic_array<Sphere> boundingSpheres = dynamic_array<Sphere>(kMemTempJobAlloc);
    // The brightest directional light leads the list.
    bool hasMainLight = false;
    bool anyShadowCastingDirectional = false;
    // The spot and point lights between the light culling's schedule and
    // finish steps (its own record; null otherwise).
    LocalLightCulling* pendingLocalLights = nullptr;

    int32_t GroupStart(int group) const;
    void Clear();
};

// One light of a renderer's list: its index in the visible lights and its
// importance; 8 bytes.
struct LightListEntry
{
    int32_t lightIndex;
    float importance;
};

// What shadow-caster culling knows of the camera for one cull.
struct ShadowCullData
{
    const Camera* camera = nullptr;
    Matrix4x4f cullingClipToWorld = Matrix4x4f::identity;
    Matrix4x4f cullingViewProjection = Matrix4x4f::identity;
    Matrix4x4f cameraViewProjection = Matrix4x4f::identity;
    Vector3f cameraPosition;
    Vector3f viewDirection;
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    float layerCullDistances[kLayerCount] = {};
    uint8_t layerCullSpherical = 0;
    // dot(view direction, camera position).
    float depthOffset = 0.0f;
    Plane cameraPlanes[6];
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter;
    float shadowCullRadius = 1e15f;
    float shadowCullSquareRadius = 1e30f;
    bool useSphereCulling = false;
    float shadowDistance = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float distanceRatio = 1.0f;
    const SceneCullingParameters* sceneCullParameters = nullptr;
    const Object* replacementShader = nullptr;
    int32_t replacementTag = -1;
};

// One visible light that casts shadows, with the renderers that can throw a
// shadow into the view (one list per renderer set).
struct ShadowedLight
{
    int32_t visibleLightIndex = -1;
    IndexList casterLists[kRendererSetCount];
    JobHandle cullingFence;
    SceneCullingParameters cullingParameters;
};

// Everything one camera's culling produced; lives on the caller's stack for
// one cull and render.
struct CullResults
{
    CullResults();
    // Waits for the jobs still running on it, like the sync, then frees.
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Waits for renderer culling, light lists, shadow culling and every
    // shadowed light's casters, in that order.
    void Sync();

    JobHandle sceneCullingFence;
    JobHandle gatherFence;
    uint8_t useOcclusion = 0;
    dynamic_array<VisibleRendererRecord> visibleRenderers =
        dynamic_array<VisibleRendererRecord>(kMemTempJobAlloc);
    dynamic_array<BaseRenderer*> willRenderRenderers = dynamic_array<BaseRenderer*>(kMemTempJobAlloc);
    dynamic_array<BaseRenderer*> visibleRenderersByType[kRendererTypeCount];
    LightCullingOutput lights;
    dynamic_array<LightListEntry> lightEntries = dynamic_array<LightListEntry>(kMemTempJobAlloc);
    dynamic_array<int32_t> lightOffsets = dynamic_array<int32_t>(kMemTempJobAlloc);
    JobHandle lightListFence;
    dynamic_array<ShadowedLight> shadowedLights = dynamic_array<ShadowedLight>(kMemTempJobAlloc);
    SceneCullingParameters sceneCullParameters;
    IndexList visibleIndices[kRendererSetCount];
    uint8_t isForward = 0;
    uint8_t shadowCullingRequested = 0;
    int32_t renderPath = 1;
    // The quality level's shadows setting (0: none) when the cull began.
    int32_t qualityShadows = 0;
    dynamic_array<LODResultEntry> lodResults = dynamic_array<LODResultEntry>(kMemTempJobAlloc);
    ShadowCullData* shadowCullData = nullptr;
    JobHandle shadowCullingFence;
    const Object* replacementShader = nullptr;
    int32_t replacementTag = -1;
    uint8_t culled = 0;
};

// ---- small helpers shared by the culling steps

// An empty index array of that capacity (16-byte aligned, temporary job
// memory: jobs write it, the thread that frees the cull results frees it).
IndexList AllocTempIndexArray(int32_t capacity);
void FreeTempIndexArray(IndexList& list);
// A shadowed light's five caster lists, each as large as its set.
void AllocCasterIndexLists(IndexList lists[kRendererSetCount], const int32_t sizes[kRendererSetCount]);
// The per-set visible index arrays of the cull results.
void AllocVisibleIndexLists(CullResults& results, const int32_t sizes[kRendererSetCount]);
// Clears the occlusion fields (no occlusion service exists in this build).
void PrepareOcclusionResults(CullResults& results);
// Copies the planes (at most 10) and their four-lane form.
void SetCullingPlanes(SceneCullingParameters& parameters, const Plane* planes, int count);
