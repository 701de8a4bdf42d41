/*
 * Narrows lists of scene node indices for the culling jobs by mask, level of detail, layer
 * distance, planes and a light's reach. The single-node tests hold the rules; the Collect
 * functions append what passes and the Filter functions shrink a list in place through Compact.
 * One index addresses both the node and the bounds array, so the two must run in parallel.
 * Collecting does not check capacity: the caller provides room for count more indices and a valid
 * list.size beforehand.
 */
#include "runtime/graphics/culling/CullingNodeTests.h"

#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/renderers/BaseRenderer.h"

namespace
{
constexpr uint16_t kNoLightmap = 0xFFFF;

// Keeps the entries the test accepts, in order.
template <class Test> void Compact(IndexList& list, Test test)
{
    // kept never overtakes i, so each write lands on an entry already read. From {4, 7, 9} with 7
    // rejected, the list becomes {4, 9} with size 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < list.size; ++i)
    {
        const int32_t index = list.indices[i];
        if (test(index))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

bool InsidePlane(const AABB& bounds, const Plane& plane)
{
    return IntersectAABBPlanes(bounds, &plane, 1);
}
} // namespace

bool IsNodeCullingCandidate(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if ((parameters.cullingMask & NodeLayerBit(node.layer)) == 0 || node.renderer == nullptr ||
        node.removalPending != 0)
        return false;
    // A zero mask means no LOD group, so lodField and lodGroup are not looked at.
    if (node.lodMask == 0)
        return true;
    // A level-of-detail index outside the results cannot be drawn at any level.
    if (int32_t(node.lodField) >= parameters.lodResultCount)
        return false;
    const LODResultEntry& entry = parameters.lodResults[node.lodField];
    if (int32_t(node.lodGroup) >= entry.groupCount || entry.masks == nullptr)
        return false;
    // One shared level is enough: mask 0b0110 passes against a group byte of 0b0010 and fails
    // against 0b0001.
    return (node.lodMask & entry.masks[node.lodGroup]) != 0;
}

void CollectCandidateNodes(const SceneCullingParameters& parameters, const SceneNode* nodes, int32_t first,
                           int32_t count, IndexList& list)
{
    for (int32_t i = first; i < first + count; ++i)
        if (IsNodeCullingCandidate(nodes[i], parameters))
            list.indices[list.size++] = i;
}

bool IsWithinLayerDistance(const SceneNode& node, const AABB& bounds,
                           const SceneCullingParameters& parameters)
{
    const float distance = parameters.layerFarDistances[uint32_t(node.layer) & 31u];
    // Measured to the box centre, ignoring its extent, and compared as squares to avoid a root.
    // With distance 50, a centre 60 away fails (3600 > 2500) even if the box reaches closer.
    // Without the test for 0, an unlimited layer would keep almost nothing.
    if (parameters.layerCullMode == kLayerCullSpherical)
        return distance == 0.0f ||
               SqrMagnitude(bounds.m_Center - parameters.lodPosition) <= distance * distance;
    // Here the layer's value is the plane's distance term, not a length from the camera, so 0 has
    // no special meaning.
    if (parameters.layerCullMode == kLayerCullPlanar)
        return InsidePlane(bounds, Plane(parameters.cullingPlanes[kPlaneFrustumFar].normal, distance));
    return true;
}

void FilterByLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes,
                           const AABB* bounds, IndexList& list)
{
    // In the other modes IsWithinLayerDistance accepts every node, so the pass over the list is
    // skipped.
    if (parameters.layerCullMode != kLayerCullPlanar && parameters.layerCullMode != kLayerCullSpherical)
        return;
    Compact(list, [&](int32_t i) { return IsWithinLayerDistance(nodes[i], bounds[i], parameters); });
}

void FilterByCandidateAndLayerDistance(const SceneCullingParameters& parameters, const SceneNode* nodes,
                                       const AABB* bounds, IndexList& list)
{
    Compact(list,
            [&](int32_t i)
            {
                return IsNodeCullingCandidate(nodes[i], parameters) &&
                       IsWithinLayerDistance(nodes[i], bounds[i], parameters);
            });
}

void CollectBoundsInPlanes(IndexList& list, const SceneCullingParameters& parameters, const AABB* bounds,
                           int32_t first, int32_t count)
{
    for (int32_t i = first; i < first + count; ++i)
        if (IntersectAABBSIMDPlanes(bounds[i], parameters.planeBlocks, parameters.simdPlaneCount))
            list.indices[list.size++] = i;
}

void FilterBoundsInPlanes(const SceneCullingParameters& parameters, const AABB* bounds, IndexList& list)
{
    Compact(list,
            [&](int32_t i) {
                return IntersectAABBSIMDPlanes(bounds[i], parameters.planeBlocks, parameters.simdPlaneCount);
            });
}

void MarkSpheresInPlanes(const SceneCullingParameters& parameters, const Sphere* spheres, int32_t first,
                         int32_t count, uint8_t* visibility, uint8_t bit, bool clearOutside)
{
    // Only the given bit changes, so one byte can hold several results. With bit 4, 0b0011 becomes
    // 0b0111 inside. Leaving clearOutside unset lets repeated calls gather the union of several
    // plane sets.
    for (int32_t i = first; i < first + count; ++i)
    {
        if (IntersectSphereSIMDPlanes(spheres[i], parameters.planeBlocks, parameters.simdPlaneCount))
            visibility[i] = uint8_t(visibility[i] | bit);
        else if (clearOutside)
            visibility[i] = uint8_t(visibility[i] & ~bit);
    }
}

bool IsCasterInLightRange(const CasterRangeContext& context, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    // FilterCastersForSpotLight dereferences the renderer after this test has passed, so the null
    // check must stay here.
    if (renderer == nullptr || renderer->m_CastShadows == 0)
        return false;
    if (context.skipLightmapped && renderer->m_LightmapIndex != kNoLightmap)
        return false;
    if ((context.lightCullingMask & NodeLayerBit(node.layer)) == 0)
        return false;
    const ShadowCullData& data = *context.shadowData;
    const float distance = data.layerCullDistances[uint32_t(node.layer) & 31u];
    // 0 means no limit in both the spherical and the planar case.
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.m_Center - data.cameraPosition) <= distance * distance;
    // The normal faces inwards, so a larger distance term moves the plane outwards: a positive
    // depthOffset keeps casters further away.
    return InsidePlane(bounds,
                       Plane(data.shadowCullPlanes[kPlaneFrustumFar].normal, distance + data.depthOffset));
}

void FilterCastersByLightRange(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                               const CasterRangeContext& context)
{
    Compact(list, [&](int32_t i) { return IsCasterInLightRange(context, nodes[i], bounds[i]); });
}

void FilterCastersForPointLight(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                const CasterRangeContext& context)
{
    Compact(list,
            [&](int32_t i)
            {
                return IsCasterInLightRange(context, nodes[i], bounds[i]) &&
                       IntersectSphereAABB(bounds[i], context.lightSphere);
            });
}

void FilterCastersForSpotLight(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                               const CasterRangeContext& context)
{
    Compact(list,
            [&](int32_t i)
            {
                // The world box is tested first because it needs no matrix work; only nodes that
                // survive pay for the plane extraction below.
                if (!IsCasterInLightRange(context, nodes[i], bounds[i]) ||
                    !IntersectAABBFrustum(bounds[i], context.spotPlanes))
                    return false;
                const BaseRenderer& renderer = *nodes[i].renderer;
                Plane local[6];
                // Planes taken from light matrix times world matrix lie in the renderer's local
                // space. Testing the local box there treats it as an oriented box, which is
                // tighter than the world box around it.
                ExtractProjectionPlanes(context.spotMatrix * renderer.m_WorldMatrix, local);
                return IntersectAABBFrustum(renderer.m_LocalAABB, local);
            });
}

bool IsInShadowCullVolume(const ShadowCullData& data, const AABB& bounds)
{
    if (data.useSphereCulling)
    {
        // A centre inside the sphere settles the question without the box distance. The squared
        // radius is stored separately, so it must match shadowCullRadius or the two tests
        // disagree.
        if (SqrMagnitude(bounds.m_Center - data.shadowCullCenter) < data.shadowCullSquareRadius)
            return true;
        return IntersectSphereAABB(bounds, Sphere(data.shadowCullCenter, data.shadowCullRadius));
    }
    return InsidePlane(bounds, data.shadowCullPlanes[kPlaneFrustumFar]);
}
