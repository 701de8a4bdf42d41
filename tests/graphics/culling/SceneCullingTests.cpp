/*
 * Exercises scene culling from the tests on single nodes up to the jobs that cull whole renderer
 * sets. The node cases use tables of small variations, each checked with a fresh node and stub
 * renderer against shared parameters. The job test builds a grid of renderers, works out the
 * expected indices serially with those same node tests, then runs the jobs and requires identical
 * lists in the same order. The nodes, bounds, renderers and output lists belong to the test and
 * must stay in place until the jobs have been waited for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/CullingNodeTests.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/culling/RendererLightLists.h"
#include "runtime/graphics/culling/SceneCullingJobs.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "tests/support/CullingViews.h"
#include "tests/support/ScopedJobQueue.h"

namespace SceneCullingTests
{
namespace
{
// A drawable with nothing to draw: only the fields culling reads.
class StubRenderer : public BaseRenderer
{
public:
    StubRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const VertexChannelBindings*) override {}
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return 0; }
    MaterialReference GetMaterial(int) const override { return MaterialReference(); }
    void UpdateTransformInfo() override {}
    // Answers GetLayer and stays 0; the cases set the layer on the SceneNode instead.
    int layer = 0;
};

AABB Box(float x, float y, float z, float e = 0.5f)
{
    return AABB(Vector3f(x, y, z), Vector3f(e, e, e));
}

// A camera at the origin looking along +z: the frustum's planes, the planar
// far terms at the camera's far distance 100, every layer visible.
SceneCullingParameters CameraParameters()
{
    // Starts from the shared view's planes and then opens the mask to all 32 bits, so a test
    // narrows only what it is about.
    SceneCullingParameters parameters = ViewAlongZ();
    parameters.cullingMask = 0xFFFFFFFFu;
    parameters.layerCullMode = kLayerCullPlanar;
    // In planar mode a layer's limit is the distance term of a plane parallel to the far plane,
    // not a plain length. Using the far plane's own term means no layer is cut earlier than the
    // frustum; a nearer limit is made by subtracting the difference in depth.
    for (float& term : parameters.layerFarDistances)
        term = parameters.cullingPlanes[kPlaneFrustumFar].distance;
    return parameters;
}

struct NodeFixture
{
    StubRenderer renderer;
    SceneNode node;
    // The node points at the renderer beside it, so a copied fixture would still refer to the
    // original's renderer. The loops build a new one for each row instead.
    NodeFixture() { node.renderer = &renderer; }
};
} // namespace

TEST(CullingNodeTests, CandidatesByLayerRendererExclusionAndLevelOfDetail)
{
    // Indexed by group. A node of group 1 with level mask 0x04 meets 0x06 and is drawn; with 0x01
    // the two share no bit and it is dropped.
    const uint8_t groupMasks[2] = {0x01, 0x06};
    const LODResultEntry lod{groupMasks, nullptr, 2};
    struct Case
    {
        const char* what;
        int32_t layer;
        bool renderer;
        uint8_t pending;
        uint32_t lodMask;
        uint16_t group;
        uint16_t manager;
        bool candidate;
    };
    // Layers wrap at 32 when they pick a mask bit: 37 - 32 = 5. The last two rows index one past
    // the two groups and the one result entry, and must be rejected and not read beyond the
    // arrays.
    const Case cases[] = {
        {"layer 5 in the mask", 5, true, 0, 0, 0, 0, true},
        {"layer 37 tests bit 5", 37, true, 0, 0, 0, 0, true},
        {"layer 6 not in the mask", 6, true, 0, 0, 0, 0, false},
        {"a free node", 5, false, 0, 0, 0, 0, false},
        {"a node leaving the scene", 5, true, 1, 0, 0, 0, false},
        {"drawn at its group's level", 5, true, 0, 0x04, 1, 0, true},
        {"not at its group's level", 5, true, 0, 0x01, 1, 0, false},
        {"a group past the results", 5, true, 0, 0x01, 2, 0, false},
        {"a manager past the results", 5, true, 0, 0x01, 0, 1, false},
    };
    SceneCullingParameters parameters;
    parameters.cullingMask = 1u << 5;
    parameters.lodResults = &lod;
    parameters.lodResultCount = 1;
    for (const Case& c : cases)
    {
        // A new fixture for each row keeps a field set by one case from leaking into the next.
        NodeFixture fixture;
        fixture.node.layer = c.layer;
        fixture.node.renderer = c.renderer ? &fixture.renderer : nullptr;
        fixture.node.removalPending = c.pending;
        fixture.node.lodMask = c.lodMask;
        fixture.node.lodGroup = c.group;
        fixture.node.lodField = c.manager;
        EXPECT_EQ(IsNodeCullingCandidate(fixture.node, parameters), c.candidate) << c.what;
    }
    // Without any results a node outside every group is still a candidate.
    parameters.lodResults = nullptr;
    // A node that names no level of detail must not be rejected just because manager 0 is past an
    // empty result list.
    parameters.lodResultCount = 0;
    NodeFixture plain;
    plain.node.layer = 5;
    EXPECT_TRUE(IsNodeCullingCandidate(plain.node, parameters));
}

TEST(CullingNodeTests, LayerDistancesArePlanarOrSphericalAndMaskTheLayer)
{
    SceneCullingParameters parameters = CameraParameters();
    // Layer 6 ends at depth 50 (the far term of a plane at 50).
    parameters.layerFarDistances[6] = parameters.layerFarDistances[6] - 100.0f + 50.0f;
    NodeFixture fixture;
    struct Case
    {
        int32_t layer;
        AABB bounds;
        int32_t mode;
        bool within;
    };
    // Boxes have half size 0.5, so the one at 51 starts at 50.5, wholly past layer 6's limit of
    // 50. Layer 5 keeps the camera's 100, and with the mode switched off even depth 500 passes.
    const Case cases[] = {
        {6, Box(0, 0, 49), kLayerCullPlanar, true},
        {6, Box(0, 0, 51), kLayerCullPlanar, false},
        // Layer 38 reads layer 6's distance.
        {38, Box(0, 0, 51), kLayerCullPlanar, false},
        {5, Box(0, 0, 99), kLayerCullPlanar, true},
        {6, Box(0, 0, 500), kLayerCullNone, true},
    };
    for (const Case& c : cases)
    {
        fixture.node.layer = c.layer;
        parameters.layerCullMode = c.mode;
        EXPECT_EQ(IsWithinLayerDistance(fixture.node, c.bounds, parameters), c.within)
            << "layer " << c.layer << " at " << c.bounds.m_Center.z;
    }
    // Spherical: the distance as given, 0 never culls.
    parameters.layerCullMode = kLayerCullSpherical;
    // Spherical mode takes plain lengths, so the plane terms set up above have to be replaced.
    parameters.layerFarDistances[6] = 50.0f;
    parameters.layerFarDistances[5] = 0.0f;
    fixture.node.layer = 6;
    // The centre's distance is sqrt(30 * 30 + 40 * 40) = 50, and a distance equal to the limit
    // passes. At z = 40.1 it is about 50.08 and fails although the box itself reaches back inside,
    // so the box's size does not count here.
    EXPECT_TRUE(IsWithinLayerDistance(fixture.node, Box(30, 0, 40), parameters));
    EXPECT_FALSE(IsWithinLayerDistance(fixture.node, Box(30, 0, 40.1f), parameters));
    fixture.node.layer = 5;
    EXPECT_TRUE(IsWithinLayerDistance(fixture.node, Box(0, 0, 1e6f), parameters));
}

TEST(CullingNodeTests, CastersInRangeOfALight)
{
    ShadowCullData data;
    data.cameraPosition = Vector3f(0, 0, 0);
    data.viewDirection = Vector3f(0, 0, 1);
    data.depthOffset = 0.0f;
    // The normal faces back towards the camera, which makes this the limit z <= 40.
    data.shadowCullPlanes[kPlaneFrustumFar] = Plane(Vector3f(0, 0, -1), 40.0f);
    // Just layer 2 gets a limit; the first row expects layer 0 to have none, even at depth 500.
    data.layerCullDistances[2] = 10.0f;
    CasterRangeContext context;
    context.shadowData = &data;
    // Sets each bit but 4, so layer 4 is the one the light ignores.
    context.lightCullingMask = ~(1u << 4);
    struct Case
    {
        const char* what;
        uint8_t castShadows;
        uint16_t lightmapIndex;
        uint8_t skipLightmapped;
        int32_t layer;
        AABB bounds;
        bool spherical;
        bool caster;
    };
    // The lightmap index 0xFFFF alone means not lightmapped. The box at (8, 0, 10) has view depth
    // 10, which equals the limit and passes, but lies about 12.8 from the camera and fails once
    // the limit is a sphere. Layer 34 wraps to layer 2, and (6, 0, 8) is exactly 10 away, which
    // still passes.
    const Case cases[] = {
        {"casts, far beyond any limit", 1, 0xFFFF, 0, 0, Box(0, 0, 500), false, true},
        {"does not cast, inside", 0, 0xFFFF, 0, 0, Box(0, 0, 5), false, false},
        {"lightmapped and skipped", 1, 3, 1, 0, Box(0, 0, 5), false, false},
        {"0xFFFE still counts as lightmapped", 1, 0xFFFE, 1, 0, Box(0, 0, 5), false, false},
        {"unlightmapped with the skip flag", 1, 0xFFFF, 1, 0, Box(0, 0, 5), false, true},
        {"lightmapped without the skip flag", 1, 3, 0, 0, Box(0, 0, 5), false, true},
        {"layer outside the light's mask", 1, 0xFFFF, 0, 4, Box(0, 0, 5), false, false},
        {"within the layer's view depth", 1, 0xFFFF, 0, 2, Box(8, 0, 10), false, true},
        {"past the layer's view depth", 1, 0xFFFF, 0, 2, Box(0, 0, 11), false, false},
        {"past the layer's sphere", 1, 0xFFFF, 0, 2, Box(8, 0, 10), true, false},
        {"inside the layer's sphere", 1, 0xFFFF, 0, 34, Box(6, 0, 8), true, true},
    };
    for (const Case& c : cases)
    {
        NodeFixture fixture;
        fixture.renderer.m_CastShadows = c.castShadows;
        fixture.renderer.m_LightmapIndex = c.lightmapIndex;
        fixture.node.layer = c.layer;
        context.skipLightmapped = c.skipLightmapped;
        // The context holds a pointer to data, so changing it here takes effect in the call below
        // without setting the context up again.
        data.layerCullSpherical = c.spherical ? 1 : 0;
        EXPECT_EQ(IsCasterInLightRange(context, fixture.node, c.bounds), c.caster) << c.what;
    }
}

TEST(CullingNodeTests, ShadowVolumeBySphereOrFarPlane)
{
    ShadowCullData data;
    data.shadowCullPlanes[kPlaneFrustumFar] = Plane(Vector3f(0, 0, -1), 40.0f);
    // The box counts as long as part of it is before the plane at z = 40: centred at 40.4 it
    // starts at 39.9, at 40.6 it starts at 40.1.
    EXPECT_TRUE(IsInShadowCullVolume(data, Box(0, 0, 40.4f)));
    EXPECT_FALSE(IsInShadowCullVolume(data, Box(0, 0, 40.6f)));
    data.useSphereCulling = true;
    data.shadowCullCenter = Vector3f(0, 0, 10);
    data.shadowCullRadius = 5.0f;
    // The radius and its square are separate fields, and both have to be set to describe the same
    // sphere.
    data.shadowCullSquareRadius = 25.0f;
    EXPECT_TRUE(IsInShadowCullVolume(data, Box(0, 0, 14)));
    // A centre exactly on the sphere falls back to the sphere-box test.
    EXPECT_TRUE(IsInShadowCullVolume(data, Box(0, 0, 15)));
    // The sphere ends at z = 15. The box at 15 starts at 14.5 and touches it; this one starts at
    // 15.1 and does not. The box at 40 would pass the far plane, so its rejection shows that the
    // sphere has replaced that test.
    EXPECT_FALSE(IsInShadowCullVolume(data, Box(0, 0, 15.6f)));
    EXPECT_FALSE(IsInShadowCullVolume(data, Box(0, 0, 40)));
}

TEST(CullingNodeTests, FiltersKeepTheSurvivorsInOrder)
{
    SceneCullingParameters parameters = CameraParameters();
    const AABB bounds[6] = {Box(0, 0, 10),   Box(0, 0, -10), Box(1, 0, 20),
                            Box(500, 0, 20), Box(-1, 0, 5),  Box(0, 0, 150)};
    // The reversed input shows that the filter keeps the order of the list and does not sort it.
    // Boxes 1, 3 and 5 drop out, being behind the camera, far to the side and past depth 100.
    int32_t indices[6] = {5, 4, 3, 2, 1, 0};
    // The fields are the array, the number of entries in use and the capacity. The filter moves
    // the survivors to the front of the same array and lowers the size.
    IndexList list{indices, 6, 6};
    FilterBoundsInPlanes(parameters, bounds, list);
    EXPECT_EQ(std::vector<int32_t>(indices, indices + list.size), (std::vector<int32_t>{4, 2, 0}));
    // Collecting starts from an empty list and appends to it. Box 0 is visible too but lies before
    // the start index 1, so it is not added.
    IndexList collected{indices, 0, 6};
    CollectBoundsInPlanes(collected, parameters, bounds, 1, 5);
    EXPECT_EQ(std::vector<int32_t>(indices, indices + collected.size), (std::vector<int32_t>{2, 4}));

    // The last sphere is centred behind the camera but reaches to z = 0.5, which is enough to
    // count as visible.
    const Sphere spheres[3] = {Sphere(Vector3f(0, 0, 10), 1), Sphere(Vector3f(0, 0, -10), 1),
                               Sphere(Vector3f(0, 0, -1), 1.5f)};
    uint8_t visibility[3] = {0x01, 0x81, 0x80};
    // With the last argument false, the bit is added for visible spheres and never removed: sphere
    // 1 is behind the camera but keeps its 0x80.
    MarkSpheresInPlanes(parameters, spheres, 0, 3, visibility, 0x80, false);
    EXPECT_EQ(std::vector<uint8_t>(visibility, visibility + 3), (std::vector<uint8_t>{0x81, 0x81, 0x80}));
    // With true, invisible spheres lose the bit, so 0x81 becomes 0x01. The other bits of the byte
    // stay as they were.
    MarkSpheresInPlanes(parameters, spheres, 0, 3, visibility, 0x80, true);
    EXPECT_EQ(std::vector<uint8_t>(visibility, visibility + 3), (std::vector<uint8_t>{0x81, 0x01, 0x80}));
}

TEST(LightImportance, AttenuationAndRenderModeBias)
{
    EXPECT_FLOAT_EQ(LightImportanceAttenuation(0.0f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(LightImportanceAttenuation(4.0f, 10.0f), 0.5f);
    EXPECT_EQ(LightRenderModeBias(kLightRenderAuto), 0.0f);
    EXPECT_EQ(LightRenderModeBias(kLightRenderImportant), 1000.0f);
    EXPECT_EQ(LightRenderModeBias(kLightRenderNotImportant), -1000.0f);
}

// A grid of renderers on two layers, some outside the frustum, some past
// layer 1's distance, culled by the block jobs and compacted in order.
class SceneCullingJobsTest : public ::testing::TestWithParam<int>
{
};

TEST_P(SceneCullingJobsTest, CulledIndicesMatchTheSerialTestsInSceneOrder)
{
    constexpr int kCount = 3000;
    // The nodes and the parameters keep raw pointers into these vectors, so none of them may be
    // resized after the loop below.
    std::vector<StubRenderer> renderers(kCount);
    std::vector<SceneNode> nodes(kCount);
    std::vector<AABB> bounds(kCount);
    SceneCullingParameters parameters = CameraParameters();
    // Moves layer 1's limit to depth 30, so part of the grid is inside the frustum and still
    // culled by its layer.
    parameters.layerFarDistances[1] = parameters.layerFarDistances[1] - 100.0f + 30.0f;
    for (int i = 0; i < kCount; ++i)
    {
        nodes[uint64_t(i)].renderer = &renderers[uint64_t(i)];
        nodes[uint64_t(i)].layer = i % 3 == 0 ? 1 : 0;
        // The column repeats after 50 and the row after 61, which share no factor, so all 3000
        // positions differ. Depth runs from -5 to 55, which puts some boxes behind the camera and
        // others past layer 1's limit, but none past the camera's far distance.
        bounds[uint64_t(i)] = Box(float(i % 50) - 25.0f, 0, float(i % 61) - 5.0f, 0.25f);
    }
    // A free slot in the middle of the array must be skipped without shifting the indices that
    // follow it.
    nodes[7].renderer = nullptr;
    parameters.renderers[kRendererSetScene] = RendererSet{nodes.data(), bounds.data(), kCount};
    // The second set reuses the first 100 nodes, so its expected result is simply the part of the
    // scene's list below 100.
    parameters.renderers[kRendererSetCameraIntermediate] = RendererSet{nodes.data(), bounds.data(), 100};

    std::vector<int32_t> expected;
    for (int i = 0; i < kCount; ++i)
        if (IsNodeCullingCandidate(nodes[uint64_t(i)], parameters) &&
            IntersectAABBFrustum(bounds[uint64_t(i)], parameters.cullingPlanes) &&
            IsWithinLayerDistance(nodes[uint64_t(i)], bounds[uint64_t(i)], parameters))
            expected.push_back(i);
    // Guards against a pass on empty or nearly empty lists, should the grid or the view change.
    ASSERT_GT(expected.size(), 500u);

    ScopedJobQueue queue(GetParam());
    IndexList outputs[kRendererSetCount];
    // The capacity of each output is its set's full size, as every renderer could turn out
    // visible. The sets left empty get 0.
    int32_t sizes[kRendererSetCount] = {kCount, 0, 100, 0, 0};
    AllocCasterIndexLists(outputs, sizes);
    JobHandle fence;
    ScheduleSceneCullingJobs(fence, JobHandle{}, parameters, outputs);
    // The jobs read the vectors and write the lists through pointers, so nothing may be compared,
    // freed or destroyed before this returns.
    WaitForCullingJob(fence);
    EXPECT_EQ(std::vector<int32_t>(outputs[0].indices, outputs[0].indices + outputs[0].size), expected);
    std::vector<int32_t> firstHundred;
    for (int32_t i : expected)
        if (i < 100)
            firstHundred.push_back(i);
    EXPECT_EQ(std::vector<int32_t>(outputs[2].indices, outputs[2].indices + outputs[2].size), firstHundred);
    EXPECT_EQ(outputs[1].size, 0);
    for (IndexList& list : outputs)
        FreeTempIndexArray(list);
}

// Runs the same comparison with no worker threads and with four, so the lists must not depend on
// how the work was split.
INSTANTIATE_TEST_SUITE_P(Workers, SceneCullingJobsTest, ::testing::Values(0, 4),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Workers"; });

TEST(SceneCullingJobs, BlockSplitFollowsTheWorkerCount)
{
    BlockRange ranges[kMaximumBlockRanges];
    {
        // The braces end this queue before the one with four workers is made, since the split
        // depends on the current worker count.
        ScopedJobQueue queue(0);
        EXPECT_EQ(SplitWorkIntoBlockRanges(ranges, 3000, 256), 1);
        EXPECT_EQ(ranges[0].rangeSize, 3000);
    }
    ScopedJobQueue queue(4);
    // min(2 * 4 + 2, ceil(3000 / 256), 16) = 10 blocks of 300.
    ASSERT_EQ(SplitWorkIntoBlockRanges(ranges, 3000, 256), 10);
    EXPECT_EQ(ranges[9].startIndex, 2700);
    EXPECT_EQ(ranges[9].rangeSize, 300);
    // 11 items in 10 blocks of 2: the last blocks take what is left.
    ASSERT_EQ(SplitWorkIntoBlockRanges(ranges, 11, 1), 10);
    // Blocks 0 to 4 take 10 items, block 5 takes the one left, and the rest are empty. Their start
    // stops at the item count, 11, where 9 * 2 would give 18 and point past the end.
    EXPECT_EQ(ranges[4].rangeSize, 2);
    EXPECT_EQ(ranges[5].rangeSize, 1);
    EXPECT_EQ(ranges[6].rangeSize, 0);
    EXPECT_EQ(ranges[9].startIndex, 11);
    // No items still give one block, so the block count is never 0.
    EXPECT_EQ(CalculateJobBlockCount(0, 256), 1);
}
} // namespace SceneCullingTests
