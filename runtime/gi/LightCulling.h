#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/Rectf.h"
#include "runtime/graphics/culling/CullResults.h"

struct LightNode;

// Each camera's cull sorts the global light list into the camera's visible
// lights: the directional ones first (the brightest leading as the main
// light), then the spot and point lights whose spheres touch the view with
// the screen rectangles their volumes cover, then the ones just outside with
// a fade. The spot and point lights are tested on the job workers.

// What the light culling reads of the culled camera.
struct LightCullingCamera
{
    Plane planes[kMaxCullingPlanes];
    int32_t planeCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    Vector3f position;
    Vector3f forward{0, 0, 1};
    Plane nearPlane;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float shadowDistance = 0.0f;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    // With a shadow culling sphere: the camera's shadow data (null: none, and
    // no shadows without it).
    const ShadowCullData* shadowData = nullptr;

    // The camera as its culling parameters and shadow data give it; without
    // shadow data the near and far planes give the clip distances and there
    // are no shadows.
    static LightCullingCamera From(const SceneCullingParameters& parameters,
                                   const ShadowCullData* shadowData);
    bool HasShadowCullingSphere() const { return shadowData != nullptr && shadowData->useSphereCulling; }
};

// Spot and point lights need a real extent; other kinds always pass.
bool HasValidExtent(const LightRecord& record);
// Whether the light may light a camera of that culling mask.
bool IsCullingCandidate(const LightNode& light, uint32_t cameraCullingMask);
// 2 for the kind never lit at run time; baked lights 1 when they keep their
// realtime lighting, else 2; 0 otherwise.
int32_t LightBakeState(const LightRecord& record);

// The index of the brightest light (luminance, x16 when it casts shadows)
// among those not marked not-important; ties keep the first; -1 for none.
int FindBrightestLight(const LightNode* const* lights, int count);
// The brightest directional light of the global list (only the culling
// candidates for every layer when asked), or null.
LightNode* FindMainDirectionalLight(bool onlyCandidates);

// The candidates of the global list: directional lights to their array; spot
// and point lights with their culling spheres and shadow flags.
void GatherCameraLights(const LightCullingCamera& camera, dynamic_array<const LightNode*>& directional,
                        dynamic_array<const LightNode*>& positional, dynamic_array<Sphere>& spheres,
                        dynamic_array<int32_t>& shadowFlags);
// The main light first, then the other directional lights in list order.
void AddDirectionalCameraLights(const LightNode* const* lights, int count, const LightCullingCamera& camera,
                                LightCullingOutput& output);

// The viewport fractions the light's volume covers in front of the near
// plane; false when it covers nothing.
bool CalculateLightScreenRect(const LightRecord& record, const LightCullingCamera& camera, Rectf& rect);

// Starts the plane tests of the positional lights on the job workers (blocks
// of at least 16 lights) and keeps their state in the output; the fence
// stays empty without a job queue or lights.
void ScheduleLightCullingJob(const LightCullingCamera& camera, dynamic_array<const LightNode*>& positional,
                             dynamic_array<Sphere>& spheres, dynamic_array<int32_t>& shadowFlags,
                             LightCullingOutput& output, JobHandle& fence);
// After the job: the on-screen spot and point lights, then the ones just
// outside; frees the job's state.
void AddPositionalCameraLights(LightCullingOutput& output);

// The global light list as camera culling's light hooks (start-up).
void InstallLightCulling();
