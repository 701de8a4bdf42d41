#pragma once

#include <cstdint>

#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/graphics/culling/CullResults.h"

class Camera;

// What camera culling asks of the layers above it: the renderer scene's node
// sets and its bookkeeping, the light culling of the lighting layer, and the
// scene's lighting data. The lighting library installs its implementation at
// start-up; tests script one. The base answers as a scene without renderers
// or lights.
class SceneCullingServices
{
public:
    virtual ~SceneCullingServices();

    // ---- renderer scene
    virtual void GetRendererSets(RendererSet sets[kRendererSetCount]);
    virtual void UpdateDirtyBounds() {}
    // While raised, renderers added or removed wait.
    virtual void SetPreventAddRemove(bool) {}

    // ---- light culling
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

    // ---- lighting data of the scene
    virtual bool HasBakedLightmapData() { return false; }
    virtual bool HasRealtimeLightmapData() { return false; }
};

// The installed services (the base when none is).
SceneCullingServices& GetSceneCullingServices();
// Installs services; null restores the base. The caller keeps ownership.
void SetSceneCullingServices(SceneCullingServices* services);

// Shadow-caster culling lives above the camera; it installs these at start-up.
// Without them a cull gets no shadow cull data and no casters.
struct ShadowCasterCullingFunctions
{
    void (*prepareShadowCullData)(const Camera& camera, const Vector3f& position,
                                  const Object* replacementShader, int32_t replacementTag,
                                  const SceneCullingParameters& parameters, ShadowCullData& out) = nullptr;
    // The casters of the first count shadowed lights (the directional ones).
    void (*cullShadowCasters)(int32_t count, const SceneCullingParameters& parameters,
                              CullResults& results) = nullptr;
    // The casters of the shadowed lights [first, end), the local ones.
    void (*cullLocalLightShadowCasters)(int32_t first, int32_t end, CullResults& results) = nullptr;
};
const ShadowCasterCullingFunctions& GetShadowCasterCullingFunctions();
void SetShadowCasterCullingFunctions(const ShadowCasterCullingFunctions& functions);
