/*
 * Finds the lights that matter to one camera and writes them to a LightCullingOutput. The work
 * runs in three steps that must keep their order: the directional step gathers candidates from the
 * global light list and appends the directional lights, the schedule step copies the gathered spot
 * and point lights into a LocalLightCulling block and starts jobs over it, and the finish step
 * turns the job results into output entries and frees the block. The finish step may run once the
 * fence has completed, because it reads what the jobs wrote. Entries point at the light records
 * rather than copying them, so the records must outlive the output's use.
 */
#include "runtime/gi/LightCulling.h"

#include <cmath>
#include <limits>

#include "runtime/foundation/jobs/BlockRanges.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/CullingHooks.h"
#include "runtime/graphics/culling/CullingNodeTests.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/culling/SceneCullingJobs.h"

// The spot and point lights of one cull between the schedule and finish
// steps: the gathered inputs, what each block found, and the combined lists.
struct LocalLightCulling
{
    // Held by value, so the next camera's cull can overwrite its own copy. The shadowData pointer
    // inside is still shared and must stay valid until the finish step.
    LightCullingCamera camera;
    dynamic_array<const LightNode*> lights = dynamic_array<const LightNode*>(kMemTempJobAlloc);
    dynamic_array<Sphere> spheres = dynamic_array<Sphere>(kMemTempJobAlloc);
    dynamic_array<int32_t> shadowFlags = dynamic_array<int32_t>(kMemTempJobAlloc);
    // Per light: its screen rectangle and whether it is valid.
    dynamic_array<Rectf> rects = dynamic_array<Rectf>(kMemTempJobAlloc);
    // Whole bytes, so that blocks running at once can write neighbouring entries without touching
    // each other's.
    dynamic_array<uint8_t> rectValid = dynamic_array<uint8_t>(kMemTempJobAlloc);
    // Each block writes its own range; the combine step packs them in block
    // order.
    dynamic_array<int32_t> visible = dynamic_array<int32_t>(kMemTempJobAlloc);
    dynamic_array<int32_t> faded = dynamic_array<int32_t>(kMemTempJobAlloc);
    dynamic_array<float> fades = dynamic_array<float>(kMemTempJobAlloc);
    BlockRange blocks[kMaximumBlockRanges];
    int32_t blockCount = 0;
    // Indexed by block: a block stores its totals here when it ends, and the combine step reads
    // them.
    int32_t visibleCounts[kMaximumBlockRanges] = {};
    int32_t fadedCounts[kMaximumBlockRanges] = {};
    int32_t visibleCount = 0;
    // Set by the combine step, but the finish step may still raise it when a visible light turns
    // out to have no screen rectangle.
    int32_t fadedCount = 0;
};

namespace
{
constexpr int kMinimumLightsPerBlock = 16;
constexpr float kMinimumIntensity = 0.001f;
constexpr float kMinimumPointRange = 1e-8f;
constexpr float kMinimumSpotExtent = 0.001f;
constexpr float kMinimumRectSize = 1e-5f;
// How far the light volume may reach past the sphere before it counts as
// crossing the near or far plane.
constexpr float kCrossingRadiusScale = 1.27f;
// The two slacks pull the limits slightly inward, so a light that just touches a clip plane counts
// as crossing it: a near clip of 0.3 is tested as 0.3003, a far clip of 1000 as 999.
constexpr float kNearCrossingSlack = 1.001f;
constexpr float kFarCrossingSlack = 0.999f;
constexpr float kShadowCastingScore = 16.0f;

// Ranks lights for the choice of the main one. Casting shadows multiplies the luminance by 16, so
// a shadow caster of luminance 0.1 scores 1.6 and beats a plain light of 1.5.
float Score(const LightRecord& record)
{
    const float luminance = LightLuminance(record);
    return record.CastsShadows() ? luminance * kShadowCastingScore : luminance;
}

// Signed distance along the view direction, negative behind the camera. It is a true distance as
// long as forward has unit length.
float Depth(const LightCullingCamera& camera, const Vector3f& point)
{
    return Dot(camera.forward, point - camera.position);
}

// Fills the fields that directional and local lights share. The entry keeps the record's address,
// and shadowedLightIndex starts at -1, meaning none assigned yet.
void FillCommonFields(const LightNode& light, VisibleLight& out)
{
    const LightRecord& record = *light.record;
    out.light = &record;
    out.shadowedLightIndex = -1;
    out.bakeMode = LightBakeState(record);
    out.cullingMask = record.cullingMask;
    out.hasCookie = record.hasCookie;
    out.renderMode = record.renderMode;
    out.lightType = record.type;
    out.baseImportance = LightLuminance(record);
}

// Changes the flag and the rectangle alone. The entry stays in the list and in the group count it
// was appended under, so readers have to check onScreen as well as the group.
void SetOffScreen(VisibleLight& light)
{
    light.onScreen = 0;
    light.screenRect = Rectf();
}

// The spot light's pyramid: the apex, then the four base corners at range.
void SpotPyramid(const LightRecord& record, Vector3f points[5])
{
    CalculatePyramidPoints(record.localToWorld, points, record.range, record.spotCotangent);
}

// Completes an entry whose screen fields the caller has already set: bounds, plane crossings and
// whether shadows can appear. It must come after those fields are set, since it may clear onScreen
// and the rectangle again. The index refers to the gathered lights of this cull, not to the output
// list.
void InitPositionalCameraLight(const LocalLightCulling& culling, int32_t index, bool shadowsPossible,
                               VisibleLight& out)
{
    const LightNode& light = *culling.lights[uint64_t(index)];
    const LightRecord& record = *light.record;
    const LightCullingCamera& camera = culling.camera;
    const Sphere& sphere = culling.spheres[uint64_t(index)];
    FillCommonFields(light, out);
    out.lightIndex = index;
    out.boundingSphere = sphere;
    const float c = Depth(camera, sphere.center);
    const float r = sphere.radius;
    const float nearLimit = camera.nearClip * kNearCrossingSlack;
    const float farLimit = camera.farClip * kFarCrossingSlack;
    float nearest = 0.0f;
    if (record.type == kLightPoint)
    {
        out.worldBounds = AABB(sphere.center, Vector3f(record.range, record.range, record.range));
        nearest = c - r;
        // The sphere is widened before the test: at depth 10 with radius 8, the reach is 10.16, so
        // the light counts as crossing the near plane although the sphere itself starts at depth
        // 2.
        out.crossesNearPlane = c - kCrossingRadiusScale * r <= nearLimit ? 1 : 0;
        out.crossesFarPlane = c + kCrossingRadiusScale * r >= farLimit ? 1 : 0;
    }
    else
    {
        Vector3f points[5];
        SpotPyramid(record, points);
        // Starting from the apex lets the loop cover just the four base corners, and leaves no
        // empty box to handle.
        float minimum = Depth(camera, points[0]);
        float maximum = minimum;
        MinMaxAABB box(points[0], points[0]);
        for (int i = 1; i < 5; ++i)
        {
            const float depth = Depth(camera, points[i]);
            minimum = std::fmin(minimum, depth);
            maximum = std::fmax(maximum, depth);
            box.Encapsulate(points[i]);
        }
        out.worldBounds = AABB(box.GetCenter(), box.GetExtent());
        out.crossesNearPlane = minimum <= nearLimit ? 1 : 0;
        out.crossesFarPlane = maximum >= farLimit ? 1 : 0;
        // Both values are lower bounds on the light's depth, so the larger is the tighter. A spot
        // at depth 20 that points straight ahead with a sphere radius of 12 gets 8 from the sphere
        // but 20 from the pyramid, and so 20.
        nearest = std::fmax(minimum, c - r);
        if (nearest > camera.farClip)
            SetOffScreen(out);
    }

    // A light that begins at or beyond the shadow distance can't show a shadow to this camera,
    // whatever its own settings.
    if (nearest >= camera.shadowDistance)
        out.shadowsPossible = 0;
    else
    {
        out.shadowsPossible = shadowsPossible ? 1 : 0;
        if (!camera.HasShadowCullingSphere())
            return;
        if (shadowsPossible)
        {
            const ShadowCullData& shadow = *camera.shadowData;
            // Two spheres are apart when their centres are further away than the sum of the radii;
            // squares avoid the root. With radii 5 and 50 and centres 60 apart, 3600 exceeds 3025
            // and shadows are ruled out. The volume test on the world bounds then catches lights
            // that pass the sphere test.
            const float reach = r + shadow.shadowCullRadius;
            if (SqrMagnitude(sphere.center - shadow.shadowCullCenter) > reach * reach ||
                !IsInShadowCullVolume(shadow, out.worldBounds))
                out.shadowsPossible = 0;
        }
    }
    // Reads shadowsPossible after the tests above have settled it. State 1 is a baked light with
    // lightmapping mode 1; without possible shadows it is not kept on screen.
    if (out.bakeMode == 1 && !out.shadowsPossible)
        SetOffScreen(out);
}

// Runs on a job thread for one block of the gathered lights. It sorts the block's lights into
// visible, fading or dropped by how far the sphere's centre lies outside the camera planes.
// Results go to the front of the block's own range, so blocks need no locks.
void CullLightBlock(void* userData, unsigned blockIndex)
{
    LocalLightCulling& culling = *static_cast<LocalLightCulling*>(userData);
    const BlockRange& block = culling.blocks[blockIndex];
    const LightCullingCamera& camera = culling.camera;
    int32_t* visible = culling.visible.data() + block.startIndex;
    int32_t* faded = culling.faded.data() + block.startIndex;
    float* fades = culling.fades.data() + block.startIndex;
    int32_t visibleCount = 0, fadedCount = 0;
    for (int32_t i = block.startIndex; i < block.startIndex + block.rangeSize; ++i)
    {
        // Cleared for each light first, so that lights which are not visible never carry a valid
        // rectangle.
        culling.rectValid[uint64_t(i)] = 0;
        const Sphere& sphere = culling.spheres[uint64_t(i)];
        const float d = DistanceOutsidePlanes(sphere.center, camera.planes, camera.planeCount);
        const float r = sphere.radius;
        // The centre may be outside the planes by up to the radius while the sphere still reaches
        // in.
        if (d < r)
        {
            visible[visibleCount++] = i;
            culling.rectValid[uint64_t(i)] = CalculateLightScreenRect(*culling.lights[uint64_t(i)]->record,
                                                                      camera, culling.rects[uint64_t(i)])
                                                 ? 1
                                                 : 0;
        }
        else if (d < 2.0f * r)
        {
            faded[fadedCount] = i;
            // Falls from 1 where the sphere just leaves the planes to 0 one radius further out:
            // with r = 10, a distance of 15 gives 0.5. The two branch tests together imply r > 0,
            // so the division never meets a zero radius.
            fades[fadedCount] = 1.0f - (d - r) / r;
            ++fadedCount;
        }
    }
    // Counted in locals and stored once at the end; the combine step relies on both counts to know
    // how much of the range is filled.
    culling.visibleCounts[blockIndex] = visibleCount;
    culling.fadedCounts[blockIndex] = fadedCount;
}

// The blocks' ranges packed together in block order.
void CombineLightBlocks(void* userData)
{
    // Packs in place, which works because the blocks come in ascending order and none finds more
    // than its range holds, so the write position never passes the read position. If the first
    // block of 16 found 5 and the second found 3, entries 16 to 18 move to 5 to 7.
    LocalLightCulling& culling = *static_cast<LocalLightCulling*>(userData);
    int32_t visible = 0, faded = 0;
    for (int b = 0; b < culling.blockCount; ++b)
    {
        const int32_t start = culling.blocks[b].startIndex;
        for (int32_t k = 0; k < culling.visibleCounts[b]; ++k)
            culling.visible[uint64_t(visible++)] = culling.visible[uint64_t(start + k)];
        for (int32_t k = 0; k < culling.fadedCounts[b]; ++k)
        {
            culling.faded[uint64_t(faded)] = culling.faded[uint64_t(start + k)];
            culling.fades[uint64_t(faded)] = culling.fades[uint64_t(start + k)];
            ++faded;
        }
    }
    culling.visibleCount = visible;
    culling.fadedCount = faded;
}

// The global light list as camera culling sees it. Between its directional
// and local steps the gathered spot and point lights wait in the output.
class GlobalLightCulling : public ILightCulling
{
public:
    // Counts the whole list, before any test against a camera; no list counts as zero.
    int32_t GetLightCount() override
    {
        const LightList* list = GetGlobalLightList();
        return list != nullptr ? list->Count() : 0;
    }

    void CullDirectionalLights(const SceneCullingParameters& parameters, const ShadowCullData* shadowData,
                               LightCullingOutput& output) override
    {
        // The output has to be empty here, as the directional group count is taken from the size
        // of its light list.
        output.Clear();
        m_Camera = LightCullingCamera::From(parameters, shadowData);
        // Gathering appends, so lights left from the previous cull would otherwise be listed
        // again.
        m_Directional.clear();
        m_Positional.clear();
        m_Spheres.clear();
        m_ShadowFlags.clear();
        GatherCameraLights(m_Camera, m_Directional, m_Positional, m_Spheres, m_ShadowFlags);
        AddDirectionalCameraLights(m_Directional.data(), int(m_Directional.size()), m_Camera, output);
    }

    // Ignores its parameters and uses the camera and arrays that CullDirectionalLights left in the
    // members, so that call must come first for the same camera.
    void ScheduleLocalLightCulling(const SceneCullingParameters&, const ShadowCullData*,
                                   LightCullingOutput& output, JobHandle& fence) override
    {
        ScheduleLightCullingJob(m_Camera, m_Positional, m_Spheres, m_ShadowFlags, output, fence);
    }

    void FinishLightCulling(LightCullingOutput& output) override { AddPositionalCameraLights(output); }

    // The current scene's lighting data: its baked lightmaps, and the
    // realtime systems whose atlases give its realtime lightmaps.
    bool HasBakedLightmapData() override
    {
        const LightmapSettings* settings = GetLightmapSettingsIfPresent();
        return settings != nullptr && !settings->GetLightmaps().empty();
    }
    bool HasRealtimeLightmapData() override
    {
        LightmapSettings* settings = GetLightmapSettingsIfPresent();
        return settings != nullptr && !settings->GetEnlightenSceneMapping().systems.empty();
    }

private:
    // Main thread only: one camera culls at a time, and the arrays keep
    // their room from cull to cull.
    LightCullingCamera m_Camera;
    // Filled by the directional step. The positional lights, spheres and shadow flags run in
    // parallel: one index means the same light in the three arrays.
    dynamic_array<const LightNode*> m_Directional = dynamic_array<const LightNode*>(kMemRenderer);
    dynamic_array<const LightNode*> m_Positional = dynamic_array<const LightNode*>(kMemRenderer);
    dynamic_array<Sphere> m_Spheres = dynamic_array<Sphere>(kMemRenderer);
    dynamic_array<int32_t> m_ShadowFlags = dynamic_array<int32_t>(kMemRenderer);
};
} // namespace

// Builds the camera from the culling planes, then lets shadow data, when given, override direction
// and clip distances. The shadow data is kept by pointer.
LightCullingCamera LightCullingCamera::From(const SceneCullingParameters& parameters,
                                            const ShadowCullData* shadowData)
{
    LightCullingCamera camera;
    camera.planeCount = parameters.cullingPlaneCount;
    for (int i = 0; i < camera.planeCount; ++i)
        camera.planes[i] = parameters.cullingPlanes[i];
    camera.cullingMask = parameters.cullingMask;
    camera.position = parameters.position;
    camera.worldToClip = parameters.worldToClip;
    // True when the plane list is long enough to hold both the near and the far plane; shorter
    // lists can't supply direction or distances.
    const bool framed = camera.planeCount > kPlaneFrustumFar;
    if (framed)
        camera.forward = parameters.cullingPlanes[kPlaneFrustumNear].normal;
    if (shadowData != nullptr)
    {
        camera.forward = shadowData->viewDirection;
        camera.nearClip = shadowData->nearPlane;
        camera.farClip = shadowData->farPlane;
        camera.shadowDistance = shadowData->shadowDistance;
        camera.shadowData = shadowData;
    }
    else if (framed)
    {
        // The camera stands behind its near plane, so the signed distance is negative and is
        // flipped: -0.3 becomes a near clip of 0.3. The far plane faces back towards the camera
        // and already gives a positive distance.
        camera.nearClip = -parameters.cullingPlanes[kPlaneFrustumNear].GetDistanceToPoint(camera.position);
        camera.farClip = parameters.cullingPlanes[kPlaneFrustumFar].GetDistanceToPoint(camera.position);
    }
    // Without a near plane in the list, one is built through the point nearClip ahead of the
    // camera. Looking along +z from the origin with a near clip of 0.3, its distance is -0.3,
    // which makes z = 0.3 lie on it. This comes last because it needs the final direction and near
    // clip.
    camera.nearPlane = framed
                           ? parameters.cullingPlanes[kPlaneFrustumNear]
                           : Plane(camera.forward, -(Dot(camera.forward, camera.position) + camera.nearClip));
    return camera;
}

// Rejects point and spot lights too small to have a usable volume; types without a range test
// pass.
bool HasValidExtent(const LightRecord& record)
{
    if (record.type == kLightPoint)
        return record.range >= kMinimumPointRange;
    if (record.type == kLightSpot)
        return record.range >= kMinimumSpotExtent && record.spotAngle >= kMinimumSpotExtent;
    return true;
}

// The filter that gathering applies to each light. A light that passes has a record, so later
// steps dereference it without checking.
bool IsCullingCandidate(const LightNode& light, uint32_t cameraCullingMask)
{
    if (light.record == nullptr)
        return false;
    const LightRecord& record = *light.record;
    if (record.type == kLightArea)
        return false;
    // Together with the area light test this drops exactly the lights for which LightBakeState
    // gives 2, so gathered lights have state 0 or 1.
    if (record.bakedForLightmapped[0] != 0 && record.lightmappingMode != 1)
        return false;
    if ((record.cullingMask & cameraCullingMask) == 0)
        return false;
    if (record.intensity < kMinimumIntensity)
        return false;
    return HasValidExtent(record);
}

// 0 is a light that is not baked, 1 a baked light with lightmapping mode 1, and 2 an area light or
// a light baked in another mode.
int32_t LightBakeState(const LightRecord& record)
{
    if (record.type == kLightArea)
        return 2;
    if (record.bakedForLightmapped[0] != 0)
        return record.lightmappingMode == 1 ? 1 : 2;
    return 0;
}

// The best score starts below any real one, so that a black light still
// wins over none.
int FindBrightestLight(const LightNode* const* lights, int count)
{
    int best = -1;
    float bestScore = -1.0f;
    for (int i = 0; i < count; ++i)
    {
        const LightRecord* record = lights[i]->record;
        if (record == nullptr || record->renderMode == kLightRenderNotImportant)
            continue;
        const float score = Score(*record);
        // A strict comparison, so of equal scores the earliest light in the list wins.
        if (score > bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Applies the same ranking as FindBrightestLight, but straight to the global list and without a
// camera.
LightNode* FindMainDirectionalLight(bool onlyCandidates)
{
    LightList* list = GetGlobalLightList();
    if (list == nullptr)
        return nullptr;
    LightNode* best = nullptr;
    float bestScore = -1.0f;
    for (LightNode* light = list->First(); light != nullptr; light = list->Next(*light))
    {
        const LightRecord* record = light->record;
        if (record == nullptr || record->type != kLightDirectional ||
            record->renderMode == kLightRenderNotImportant)
            continue;
        // All mask bits are set, so no camera layer rules a light out; a light whose own mask is
        // zero is still rejected.
        if (onlyCandidates && !IsCullingCandidate(*light, 0xFFFFFFFFu))
            continue;
        const float score = Score(*record);
        if (score > bestScore)
        {
            best = light;
            bestScore = score;
        }
    }
    return best;
}

// Splits the candidates by type and appends to the arrays without clearing them.
void GatherCameraLights(const LightCullingCamera& camera, dynamic_array<const LightNode*>& directional,
                        dynamic_array<const LightNode*>& positional, dynamic_array<Sphere>& spheres,
                        dynamic_array<int32_t>& shadowFlags)
{
    const LightList* list = GetGlobalLightList();
    if (list == nullptr)
        return;
    for (const LightNode* light = list->First(); light != nullptr; light = list->Next(*light))
    {
        if (!IsCullingCandidate(*light, camera.cullingMask))
            continue;
        const LightRecord& record = *light->record;
        switch (record.type)
        {
        case kLightDirectional:
            directional.push_back(light);
            break;
        case kLightSpot:
        case kLightPoint:
            // The spot's sphere is centred on its apex, with the range scaled up: range 10 and
            // scale 1.25 give radius 12.5. The three pushes in this case must stay together to
            // keep the arrays in step.
            spheres.push_back(Sphere(record.position, record.type == kLightSpot
                                                          ? record.range * record.spotSphereScale
                                                          : record.range));
            positional.push_back(light);
            shadowFlags.push_back(record.CastsShadows() ? 1 : 0);
            break;
        default:
            ErrorStringObject("Unsupported light type", light->instanceID);
            break;
        }
    }
}

// Appends every given light, the main one first, so that when hasMainLight is set the main light
// is the first entry. With three lights and main = 2 the order is 2, 0, 1; with no main light the
// given order stands.
void AddDirectionalCameraLights(const LightNode* const* lights, int count, const LightCullingCamera& camera,
                                LightCullingOutput& output)
{
    output.anyShadowCastingDirectional = false;
    const int main = FindBrightestLight(lights, count);
    output.hasMainLight = main >= 0;
    const bool shadowsPossible = camera.shadowDistance > camera.nearClip;
    auto append = [&](int i)
    {
        VisibleLight& entry = output.lights.emplace_back();
        FillCommonFields(*lights[i], entry);
        entry.lightIndex = i;
        entry.onScreen = 1;
        entry.shadowsPossible = shadowsPossible ? 1 : 0;
        const float infinity = std::numeric_limits<float>::infinity();
        // A directional light reaches everywhere, so its bounds are infinite and its rectangle is
        // the full screen.
        entry.worldBounds = AABB(Vector3f::zero, Vector3f(infinity, infinity, infinity));
        entry.screenRect = Rectf(0, 0, 1, 1);
        if (lights[i]->record->CastsShadows())
            output.anyShadowCastingDirectional = true;
    };
    if (main >= 0)
        append(main);
    for (int i = 0; i < count; ++i)
        if (i != main)
            append(i);
    output.groupCounts[kLightGroupDirectional] = int32_t(output.lights.size());
}

// Cuts the light's volume, as polygons, at the near plane and takes the screen bounds of what is
// left. Returns false when those bounds have no extent in either direction; the rectangle is then
// not to be used.
bool CalculateLightScreenRect(const LightRecord& record, const LightCullingCamera& camera, Rectf& rect)
{
    // Six quads of the point light's cube, or the spot's four sides and base.
    Vector3f vertices[24];
    uint8_t counts[6];
    int polygons = 0;
    if (record.type == kLightPoint)
    {
        Vector3f corners[8];
        AABBCorners(AABB(record.position, Vector3f(record.range, record.range, record.range)), corners);
        // Corner indices in order round each face: neighbours differ in one bit, as in 0, 2, 3, 1.
        // The table depends on the corner order of AABBCorners, and changing one without the other
        // would twist the quads.
        static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                         {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int face = 0; face < 6; ++face)
        {
            for (int k = 0; k < 4; ++k)
                vertices[face * 4 + k] = corners[kFaces[face][k]];
            counts[face] = 4;
        }
        polygons = 6;
    }
    else
    {
        Vector3f points[5];
        SpotPyramid(record, points);
        int at = 0;
        for (int side = 0; side < 4; ++side)
        {
            vertices[at++] = points[0];
            vertices[at++] = points[1 + side];
            // The wrap closes the pyramid: side 3 joins points 4 and 1. The spot fills 4 * 3 + 4 =
            // 16 of the 24 vertices.
            vertices[at++] = points[1 + (side + 1) % 4];
            counts[side] = 3;
        }
        for (int k = 1; k <= 4; ++k)
            vertices[at++] = points[k];
        counts[4] = 4;
        polygons = 5;
    }
    // Clipped just in front of the near plane, so that the projection never
    // meets a point on it.
    Plane clip = camera.nearPlane;
    // Lowering the distance pushes the plane forward. The step grows with range and distance so
    // that it isn't lost in rounding: range 10 and distance -0.3 move the plane from 0.3 to about
    // 0.30103.
    clip.distance -= 1e-4f * (record.range + std::fabs(clip.distance));
    const float infinity = std::numeric_limits<float>::infinity();
    // Inside out at first, so the first point sets both ends. If no point is added, the maximum
    // stays below the minimum and the result is false.
    MinMaxAABB bounds(Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity));
    CalculateClippedNDCBounds(vertices, counts, polygons, clip, camera.worldToClip, bounds);
    // Maps -1..1 to 0..1: bounds from -0.5 to 0.5 give a start of 0.25 and a size of 0.5.
    rect.x = (bounds.m_Min.x + 1.0f) * 0.5f;
    rect.y = (bounds.m_Min.y + 1.0f) * 0.5f;
    rect.width = (bounds.m_Max.x - bounds.m_Min.x) * 0.5f;
    rect.height = (bounds.m_Max.y - bounds.m_Min.y) * 0.5f;
    return bounds.m_Max.x > bounds.m_Min.x || bounds.m_Max.y > bounds.m_Min.y;
}

// Copies the gathered lights into a new block and starts the parallel cull over it. The output
// holds the block until AddPositionalCameraLights deletes it, so a scheduled cull has to be
// finished.
void ScheduleLightCullingJob(const LightCullingCamera& camera, dynamic_array<const LightNode*>& positional,
                             dynamic_array<Sphere>& spheres, dynamic_array<int32_t>& shadowFlags,
                             LightCullingOutput& output, JobHandle& fence)
{
    // Reset before the early return, so with no local lights the caller doesn't wait on an old
    // handle.
    fence = JobHandle{};
    const int32_t count = int32_t(positional.size());
    if (count == 0)
        return;
    LocalLightCulling* culling = TavroNew<LocalLightCulling>(kMemTempJobAlloc);
    culling->camera = camera;
    culling->lights.assign(positional.begin(), positional.end());
    culling->spheres.assign(spheres.begin(), spheres.end());
    culling->shadowFlags.assign(shadowFlags.begin(), shadowFlags.end());
    // Sized for the worst case, every light in one list, because the jobs write by index and can't
    // grow arrays that they share.
    culling->rects.resize_initialized(uint64_t(count), Rectf());
    culling->rectValid.resize_initialized(uint64_t(count), 0);
    culling->visible.resize_initialized(uint64_t(count), 0);
    culling->faded.resize_initialized(uint64_t(count), 0);
    culling->fades.resize_initialized(uint64_t(count), 0.0f);
    culling->blockCount = SplitWorkIntoBlockRanges(culling->blocks, count, kMinimumLightsPerBlock);
    output.pendingLocalLights = culling;
    SubmitCullingParallelJob(fence, &CullLightBlock, culling, culling->blockCount, JobHandle{},
                             &CombineLightBlocks);
}

// Appends the local lights in four groups: on-screen spots, on-screen points, off-screen spots,
// off-screen points. Does nothing when no cull is pending.
void AddPositionalCameraLights(LightCullingOutput& output)
{
    LocalLightCulling* culling = output.pendingLocalLights;
    if (culling == nullptr)
        return;
    // Detached before use, so a second call finds nothing and can't reach the freed block.
    output.pendingLocalLights = nullptr;
    const LightCullingCamera& camera = culling->camera;
    const bool shadowsPossible = camera.shadowDistance > camera.nearClip;
    output.boundingSpheres.reserve(output.boundingSpheres.size() + culling->lights.size());
    // The light's place and rectangle are set before the rest, which may
    // still take it off screen.
    auto append = [&](int32_t index, bool onScreen, const Rectf& rect, float fade)
    {
        VisibleLight& entry = output.lights.emplace_back();
        // Taken before the push, so it is the index of the sphere added next.
        entry.sphereIndex = int32_t(output.boundingSpheres.size());
        output.boundingSpheres.push_back(culling->spheres[uint64_t(index)]);
        entry.onScreen = onScreen ? 1 : 0;
        entry.offScreen = onScreen ? 0 : 1;
        entry.screenRect = rect;
        entry.fade = fade;
        InitPositionalCameraLight(*culling, index, shadowsPossible, entry);
    };
    // The order must match the group constants, since k is added to the spot group to reach the
    // point group.
    const int32_t kinds[2] = {kLightSpot, kLightPoint};
    for (int k = 0; k < 2; ++k)
    {
        const size_t before = output.lights.size();
        for (int32_t v = 0; v < culling->visibleCount; ++v)
        {
            const int32_t i = culling->visible[uint64_t(v)];
            if (culling->lights[uint64_t(i)]->record->type != kinds[k])
                continue;
            if (!culling->rectValid[uint64_t(i)])
            {
                // Visible but with no area on screen: lit as a light outside.
                culling->faded[uint64_t(culling->fadedCount)] = i;
                culling->fades[uint64_t(culling->fadedCount)] = 1.0f;
                ++culling->fadedCount;
                continue;
            }
            const Rectf& rect = culling->rects[uint64_t(i)];
            // A valid rectangle that is too thin either way leaves the light out of the output
            // altogether; it isn't moved to the faded list.
            if (rect.width > kMinimumRectSize && rect.height > kMinimumRectSize)
                append(i, true, rect, 1.0f);
        }
        output.groupCounts[kLightGroupOnscreenSpot + k] = int32_t(output.lights.size() - before);
    }
    // Runs after the on-screen loop has finished, as that loop may still add to the faded list.
    for (int k = 0; k < 2; ++k)
    {
        const size_t before = output.lights.size();
        for (int32_t f = 0; f < culling->fadedCount; ++f)
        {
            const int32_t i = culling->faded[uint64_t(f)];
            if (culling->lights[uint64_t(i)]->record->type != kinds[k])
                continue;
            append(i, false, Rectf(), culling->fades[uint64_t(f)]);
        }
        output.groupCounts[kLightGroupOffscreenSpot + k] = int32_t(output.lights.size() - before);
    }
    // The camera reference and the copied spheres live in this block, so it goes last.
    TavroDelete(culling, kMemTempJobAlloc);
}

void InstallLightCulling()
{
    // Built on the first call and kept until the program ends, so the installed pointer stays
    // valid; later calls install the same object.
    static GlobalLightCulling s_Culling;
    SetLightCulling(&s_Culling);
}
