#pragma once

#include <cstdint>
#include <deque>

#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"
#include "runtime/foundation/system/Hash128.h"
#include "runtime/graphics/renderloop/ForwardLighting.h"

class BaseRenderer;
class Camera;
class GameObject;
class RenderTexture;
struct SphericalHarmonicsL2;
struct ReflectionProbeRenderContext;

// A reflection probe as the manager reads and writes it. No probe component
// is registered, so probes come from code (tests, tools) and join the manager
// with ReflectionProbes::Register.
struct ReflectionProbe
{
    enum Type : int32_t
    {
        kTypeCube = 0,
        kTypePlanar = 1
    };
    enum Mode : int32_t
    {
        kModeBaked = 0,
        kModeRealtime = 1,
        kModeCustom = 2
    };
    enum TimeSlicing : int32_t
    {
        kSliceAllFacesAtOnce = 0,
        kSliceIndividualFaces = 1,
        kSliceNone = 2
    };
    static constexpr int32_t kRefreshEveryFrame = 1;

    // Gives position, rotation and scale (null: at the origin, unscaled).
    GameObject* gameObject = nullptr;
    int32_t type = kTypeCube;
    int32_t mode = kModeBaked;
    int32_t refreshMode = 0;
    int32_t timeSlicing = kSliceAllFacesAtOnce;
    int32_t resolution = 128;
    int32_t importance = 1;
    bool hdr = true;
    bool boxProjection = false;
    bool occlusionCulling = true;
    Vector3f boxSize{10, 10, 10};
    Vector3f boxOffset{0, 0, 0};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 100.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t clearFlags = 1;
    ColorRGBAf backgroundColor{0.192157f, 0.301961f, 0.474510f, 0.0f};
    float intensity = 1.0f;
    int32_t bakedTextureID = 0;
    int32_t customTextureID = 0;
    // A render texture rendered into instead of the probe's own (0: none).
    int32_t targetTextureID = 0;

    RenderTexture* realtimeTexture = nullptr;
    bool realtimeTextureValid = false;
    int32_t index = -1;
    bool renderPending = false;
    bool needsUpdate = false;
    int32_t requestFrame = 0;
    int32_t finishFrame = 0;
    ReflectionProbeRenderContext* context = nullptr;

    // The frame the (new or still pending) request was made in.
    int32_t RequestRender(int32_t slicing, int32_t targetTexture, bool force);
    // The instance ID of the texture the probe's mode reflects.
    int32_t GetTexture() const;
    AABB GetBounds() const;
    Vector3f GetPosition() const;
};

struct ReflectionProbeRenderContext
{
    Hash128 key;
    bool free = false;
    // Faces render and filter into the first; the second is blur scratch.
    RenderTexture* textures[2] = {nullptr, nullptr};
    bool ownsTextures = true;
};

struct ReflectionProbeUpdateRequest
{
    enum Type : int32_t
    {
        kRenderFaces = 0,
        kFilterFirst = 1,
        kFilterFinish = 2,
        kRenderWithBounces = 3
    };
    int32_t type = kRenderFaces;
    int32_t faceMask = 63;
    ReflectionProbe* probe = nullptr;
};
static_assert(sizeof(ReflectionProbeUpdateRequest) == 16, "a probe request is 16 bytes");

struct CubeProbeData
{
    TextureID texture = 0;
    Vector4f hdrDecode;
    Vector3f position;
    float boxProjection = 0.0f;
    int32_t importance = 0;
};

struct PlanarProbeFrame
{
    Vector3f position;
    Vector3f zAxis;
};

struct PlanarProbeData
{
    Vector3f xAxis;
    Vector3f yAxis;
    TextureID texture = 0;
    Vector4f hdrDecode;
};

// The process-wide reflection probe manager: the scene's default reflection,
// the registered probes' per-frame data, their render requests (worked off a
// step a frame), a pool of render targets and the hidden camera that renders
// probe faces; per renderer, the two probes it blends. Main thread.
class ReflectionProbes
{
public:
    static void Create();
    static void Destroy();

    ReflectionProbes();
    ~ReflectionProbes();

    void SetDefaultReflection(int32_t cubemapID, float intensity);
    int32_t GetDefaultReflectionID() const { return m_DefaultReflectionID; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }
    void CopyDefaultReflectionData(ReflectionProbeBlend& out) const { out = m_DefaultData; }

    void Register(ReflectionProbe& probe);
    void Unregister(ReflectionProbe& probe);
    bool IsRegistered(const ReflectionProbe& probe) const;

    // The frame's step: every-frame probes asked to render, the data rebuilt,
    // requests run; true when a probe finished rendering.
    bool Update();
    void ScheduleEveryFrameProbes();
    void RebuildProbeData();
    bool ProcessRequests();

    void ComputeBlendData(const AABB& rendererBounds, int32_t anchorTransformID, int32_t usage,
                          ReflectionProbeBlend& out) const;

    // Queues a probe's request: immediate ones run whole at the next step.
    void QueueRequest(const ReflectionProbeUpdateRequest& request, bool immediate);
    bool HasImmediateRequest(const ReflectionProbe& probe) const;
    size_t GetQueuedRequestCount() const { return m_Queued.size(); }
    size_t GetImmediateRequestCount() const { return m_Immediate.size(); }

    ReflectionProbeRenderContext* AcquireRenderContext(ReflectionProbe& probe);
    void FinishProbe(ReflectionProbe& probe);
    void ReleaseRenderTargets();
    size_t GetRenderContextCount() const { return m_Contexts.size(); }

    const dynamic_array<AABB>& GetCubeProbeBounds() const { return m_CubeBounds; }
    const dynamic_array<CubeProbeData>& GetCubeProbeData() const { return m_CubeData; }
    const dynamic_array<PlanarProbeFrame>& GetPlanarProbeFrames() const { return m_PlanarFrames; }
    const dynamic_array<PlanarProbeData>& GetPlanarProbeData() const { return m_PlanarData; }
    Camera* GetProbeCamera() const { return m_Camera; }

private:
    void UpdateProbeEntry(ReflectionProbe& probe, int32_t index);
    void RunRequest(const ReflectionProbeUpdateRequest& request);
    void RenderProbeFaces(ReflectionProbe& probe, int32_t faceMask);
    Camera& ProbeCamera();
    RenderTexture* CreateProbeTexture(const ReflectionProbe& probe) const;

    int32_t m_DefaultReflectionID = 0;
    float m_DefaultReflectionIntensity = 1.0f;
    Camera* m_Camera = nullptr;
    dynamic_array<ReflectionProbe*> m_Probes;
    int32_t m_RealtimeProbesSetting = -1;
    dynamic_array<ReflectionProbeRenderContext*> m_Contexts;
    dynamic_array<ReflectionProbeUpdateRequest> m_Immediate;
    std::deque<ReflectionProbeUpdateRequest> m_Queued;
    dynamic_array<AABB> m_CubeBounds;
    dynamic_array<CubeProbeData> m_CubeData;
    dynamic_array<PlanarProbeFrame> m_PlanarFrames;
    dynamic_array<PlanarProbeData> m_PlanarData;
    ReflectionProbeBlend m_DefaultData;
};

// Null outside the render settings class's lifetime.
ReflectionProbes* GetReflectionProbes();

// Raised while a cube probe renders (shadows and the skybox read it).
int GetReflectionProbeRenderingDepth();

// Whether the renderer takes its ambient from the light probes: usage 1 with
// the first permission, usage 2 with the second, and no lightmap.
bool RendererUsesLightProbes(const BaseRenderer& renderer, bool allowUsage1, bool allowUsage2);
// The probe lighting of the renderer (at its anchor or its bounds' centre);
// false when its usage asks for none.
bool GetRendererProbeSH(BaseRenderer& renderer, const AABB& worldBounds, SphericalHarmonicsL2& out);
void GetRendererAmbientSH(BaseRenderer& renderer, const AABB& worldBounds,
                          const SphericalHarmonicsL2& ambient, bool useLightProbes,
                          SphericalHarmonicsL2& out);
void GetRendererReflectionData(const BaseRenderer& renderer, const AABB& worldBounds,
                               const ReflectionProbeBlend& defaultData, ReflectionProbeBlend& out);
