#pragma once

#include <cstdint>

#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/graphics/culling/CullResults.h"

class Camera;

// What camera culling asks of the lighting library above it: the culling of
// the scene's lights and whether the scene has lightmap data. The lighting
// library installs its implementation at start-up; tests script one. The
// interface's own answers are a scene without lights or lightmaps.
class ILightCulling
{
public:
    virtual ~ILightCulling() = default;

    virtual int32_t GetLightCount() { return 0; }
    // Fills the directional group (the main light first) and the first
    // bounding spheres; shadowData is null without shadow culling.
    virtual void CullDirectionalLights(const SceneCullingParameters& parameters,
                                       const ShadowCullData* shadowData, LightCullingOutput& output);
    // Starts culling the spot and point lights into groups 2 to 5; fence
    // stays empty when the work is already done.
    virtual void ScheduleLocalLightCulling(const SceneCullingParameters& parameters,
                                           const ShadowCullData* shadowData, LightCullingOutput& output,
                                           JobHandle& fence);
    // After the local-light fence completed.
    virtual void FinishLightCulling(LightCullingOutput&) {}

    virtual bool HasBakedLightmapData() { return false; }
    virtual bool HasRealtimeLightmapData() { return false; }
};

// The installed implementation (the interface's own when none is).
ILightCulling& GetLightCulling();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetLightCulling(ILightCulling* culling);

// What camera culling asks of the shadow-caster culling above it; the
// shadows library installs its implementation at start-up. The interface's
// own answers are a cull without shadow cull data and without casters.
class IShadowCasterCulling
{
public:
    virtual ~IShadowCasterCulling() = default;

    // The camera's shadow cull data (allocated with kMemTempJobAlloc, the
    // cull results own it); null leaves the cull without shadows.
    virtual ShadowCullData* PrepareShadowCullData(const Camera&, const Vector3f&, const Object*, int32_t,
                                                  const SceneCullingParameters&)
    {
        return nullptr;
    }
    // The casters of the first count shadowed lights (the directional ones).
    virtual void CullShadowCasters(int32_t, const SceneCullingParameters&, CullResults&) {}
    // The casters of the shadowed lights [first, end), the local ones.
    virtual void CullLocalLightShadowCasters(int32_t, int32_t, CullResults&) {}
};

// The installed implementation (the interface's own when none is).
IShadowCasterCulling& GetShadowCasterCulling();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetShadowCasterCulling(IShadowCasterCulling* culling);
