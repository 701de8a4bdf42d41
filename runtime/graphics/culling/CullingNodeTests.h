#pragma once

#include <cstdint>

#include "runtime/foundation/math/AABB.h"
#include "runtime/graphics/culling/CullResults.h"

// The per-node tests and list filters of the culling jobs. Every filter
// rewrites the list it is given in place and keeps the survivors' order.
// Pure functions over read-only inputs: any thread.

// The node's layer bit (layer AND 31).
inline uint32_t NodeLayerBit(int32_t layer)
{
    return 1u << (uint32_t(layer) & 31u);
}

// In the culling mask, has a renderer, not excluded, and in no LOD group or
// drawn at its group's current level.
bool IsNodeCullingCandidate(const SceneNode& node, const SceneCullingParameters& parameters);
// The candidates of [first, first + count) appended to the list.
void CollectCandidateNodes(const SceneCullingParameters& parameters, const SceneNode* nodes, int32_t first,
                           int32_t count, IndexList& list);

// Mode 2: within the layer's distance of the camera (0: no limit); mode 1: on
// the inner side of the layer's far plane; any other mode: true.
bool IsWithinLayerDistance(const SceneNode& node, const AABB& bounds,
                           const SceneCullingParameters& parameters);
void FilterByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes,
                           const AABB* bounds, IndexList& list);
void FilterByCandidateAndLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes,
                                       const AABB* bounds, IndexList& list);

// The indices of [first, first + count) whose bounds pass the plane test,
// appended to the list.
void CollectBoundsInPlanes(IndexList& list, const SceneCullingParameters& parameters, const AABB* bounds,
                           int32_t first, int32_t count);
void FilterBoundsInPlanes(const SceneCullingParameters& parameters, const AABB* bounds, IndexList& list);
// Per sphere of [first, first + count): inside sets bit in its byte; outside
// clears it when clearOutside is set and leaves the byte alone otherwise.
void MarkSpheresInPlanes(const SceneCullingParameters& parameters, const Sphere* spheres, int32_t first,
                         int32_t count, uint8_t* visibility, uint8_t bit, bool clearOutside);

// What the caster range test needs besides the node: the camera's shadow
// data, whether lightmapped renderers are skipped, the light's mask, and for
// local lights the light's sphere or the spot volume.
struct CasterRangeContext
{
    const ShadowCullData* shadowData = nullptr;
    uint8_t skipLightmapped = 0;
    uint32_t lightCullingMask = 0xFFFFFFFFu;
    Sphere lightSphere;
    Plane spotPlanes[6];
    Matrix4x4f spotMatrix = Matrix4x4f::identity;
};

bool IsCasterInLightRange(const CasterRangeContext& context, const SceneNode& node, const AABB& bounds);
void FilterCastersByLightRange(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                               const CasterRangeContext& context);
void FilterCastersForPointLight(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                const CasterRangeContext& context);
void FilterCastersForSpotLight(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                               const CasterRangeContext& context);

// Inside the camera's shadow volume: the cull sphere when it is in use, else
// the shadow far plane.
bool IsInShadowCullVolume(const ShadowCullData& data, const AABB& bounds);
