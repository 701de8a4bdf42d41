/*
 * Fills shadow map job headers by hand, runs the set-up job on them and checks the matrices,
 * bounds, caster parts and material entries it leaves there. NewHeader copies the light from
 * m_Record, so the record must be complete before that call. Caster makes a renderer, and
 * AddAsRenderNode puts it among the header's nodes, which must happen before the job runs. The
 * drawing functions then read what the job wrote, and their work is checked through one log shared
 * by the scripted shaders and renderers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/shadows/ShadowCasterRendering.h"
#include "runtime/graphics/shadows/ShadowMaps.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/shaders/PassApplyContext.h"
#include "runtime/shaders/tintforge/ShaderTags.h"
#include "tests/graphics/renderloop/RenderLoopTestSupport.h"
#include "tests/support/gfx/RenderTextureTestSupport.h"

// A light's shadow-map set-up (the job's views and matrices, its caster parts
// and cascade masks) and the caster drawing's order and state runs, on the
// recording device with the render loops' scripted shaders and renderers.
namespace
{
using namespace renderlooptests;

// Clip -1..1 to 0..1 on x, y and z.
Matrix4x4f TextureBias()
{
    // Scale goes on the diagonal and offset in the last column: -1 gives 0 and 1 gives 1.
    // Multiplied in front of a projection it still holds after the divide, since (0.5x + 0.5w) / w
    // is 0.5 * x/w + 0.5.
    Matrix4x4f m = Matrix4x4f::identity;
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

class ShadowMapSetup : public ::testing::Test
{
protected:
    // The log outlives a single test, so entries left by an earlier one are dropped here.
    ShadowMapSetup() { CurrentLog().clear(); }
    // The body runs before the members are destroyed, so the headers go while the results, the
    // light and the renderers they were built from still exist.
    ~ShadowMapSetup() override
    {
        for (ShadowMapJobHeader* header : m_Headers)
            ReleaseShadowMapJobHeader(header);
    }

    // The header's fields are copies: changing m_Record afterwards does not alter them. Headers
    // made in one test share m_Record, m_Visible and m_Results, and the latest call sets the light
    // type in the shared ones.
    ShadowMapJobHeader& NewHeader(int lightType)
    {
        m_Record.type = lightType;
        m_Visible.light = &m_Record;
        m_Visible.lightType = lightType;
        // A slab of 10 by 10 whose top is y = 0, the height at which the directional light's
        // shadow is looked for.
        const MinMaxAABB receivers(Vector3f(-5, -1, -5), Vector3f(5, 0, 5));
        auto* header = TavroNew<ShadowMapJobHeader>(kMemTempJobAlloc, m_Results, m_Visible, receivers);
        // Listed at once, so the destructor releases it even when an assertion ends the test
        // early.
        m_Headers.push_back(header);
        header->lightType = lightType;
        header->range = m_Record.range;
        header->shadowNearPlane = m_Record.shadowNearPlane;
        header->spotAngle = m_Record.spotAngle;
        header->position = m_Record.position;
        header->direction = m_Record.direction;
        header->lightToWorld = m_Record.localToWorld;
        header->worldToLocal = m_Record.worldToLocal;
        // A square map has aspect 1, which the expected spot projection relies on.
        header->width = header->height = 256;
        return *header;
    }

    // A caster of one material whose shader has a caster pass, centred there.
    TestRenderer& Caster(const std::string& name, const Vector3f& center, uint8_t castShadows = 1)
    {
        Shader* shader = m_Shaders.Make(name, {{Tintforge::kLightModeAlways, name + " forward"},
                                               {Tintforge::kLightModeShadowCaster, name + " caster"}});
        // As the conversion finds and keeps it.
        Tintforge::SubShader& subShader = *shader->GetParsedForm()->subShaders[0];
        // Index 1 is the second pass given to Make above. The tag and the stored index must name
        // the same pass; the forward pass comes first, so simply taking the first pass would give
        // the wrong name in the checks.
        subShader.passes[1]->tags[Tintforge::kTagLightMode] = Tintforge::GetTagID("SHADOWCASTER");
        subShader.shadowCasterPass = 1;
        Material* material = m_Shaders.MakeMaterial(shader);
        // Each renderer is held by pointer, so the reference returned stays valid when later
        // casters make the vector grow.
        m_Renderers.push_back(
            std::make_unique<TestRenderer>(name, std::vector<int32_t>{material->GetInstanceID()}));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.m_WorldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        // The bounds are set by hand, and the cleared flags mark them as up to date so they are
        // not worked out again from a transform.
        renderer.m_TransformDirty = renderer.m_BoundsDirty = 0;
        // 1 casts normally; the drawing test passes 2 for a two-sided caster.
        renderer.m_CastShadows = castShadows;
        return renderer;
    }

    // The order of these members matters: the device is built first and made current before the
    // shaders are, and destruction runs the other way round.
    RecordingGfxDevice m_Device;
    ScopedCurrentGfxDevice m_Current{&m_Device};
    TestShaders m_Shaders;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    CullResults m_Results;
    LightRecord m_Record;
    VisibleLight m_Visible;
    // The fixture owns these; its destructor releases each one.
    std::vector<ShadowMapJobHeader*> m_Headers;
};

TEST_F(ShadowMapSetup, ASpotLightLooksDownItsConeFromItsNearPlaneToItsRange)
{
    m_Record.position = Vector3f(1, 4, 2);
    m_Record.range = 10.0f;
    m_Record.spotAngle = 40.0f;
    m_Record.shadowNearPlane = 0.2f;
    // The light's local z axis becomes world (0, -1, 0), so it shines straight down from (1, 4,
    // 2).
    m_Record.localToWorld.SetPositionAndBasis(m_Record.position, Vector3f(1, 0, 0), Vector3f(0, 0, 1),
                                              Vector3f(0, -1, 0));
    // Both matrices must be in the record before NewHeader copies them.
    InvertMatrixAffine(m_Record.localToWorld, m_Record.worldToLocal);
    ShadowMapJobHeader& header = NewHeader(kLightSpot);
    // The views are placed only for a light with something to draw, so one box is put on the axis,
    // 4 below the light and within its range of 10.
    Caster("box", Vector3f(1, 0, 2)).AddAsRenderNode(header.nodes, -1, -1, -1);
    ShadowMapSetupJob(&header);

    ASSERT_EQ(header.casterParts.size(), 1u);
    Matrix4x4f flip;
    // The light looks along its local +z while the projection looks down -z, so z changes sign
    // between the two.
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f projection;
    projection.SetPerspective(40.0f, 1.0f, 0.2f, 10.0f); // max(0.2, min(10 * 0.01, 0.1))
    // Read from the right: world to light, flip, projection, and then the bias to texture
    // coordinates.
    EXPECT_TRUE(CompareApproximately(header.worldToShadow[0],
                                     TextureBias() * projection * flip * m_Record.worldToLocal));
    // The point straight below the light lands in the middle of the map.
    Vector3f below;
    // Asserted because the result is used below and means nothing if the divide fails. The point
    // shares the light's x and z, so it projects to 0, 0 and the bias makes that 0.5, 0.5.
    ASSERT_TRUE(header.worldToShadow[0].PerspectiveMultiplyPoint3(Vector3f(1, 0, 2), below));
    EXPECT_NEAR(below.x, 0.5f, 1e-5f);
    EXPECT_NEAR(below.y, 0.5f, 1e-5f);
}

TEST_F(ShadowMapSetup, EachCubeFaceLooksAlongItsDirectionOutToJustBeyondTheRange)
{
    m_Record.position = Vector3f(3, 1, -2);
    m_Record.range = 5.0f;
    // Smaller than the 0.05 derived from the range, so the derived value wins here; in the spot
    // light test the light's own near plane wins.
    m_Record.shadowNearPlane = 0.01f;
    ShadowMapJobHeader& header = NewHeader(kLightPoint);
    Caster("box", Vector3f(3, 0, -2)).AddAsRenderNode(header.nodes, -1, -1, -1);
    ShadowMapSetupJob(&header);

    // The position in this list is the face index: plus and minus x, then y, then z.
    const Vector3f directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face)
    {
        EXPECT_EQ(header.faceDirections[face], directions[face]) << face;
        // Two units along a face's direction must land on that view's axis. Views look down -z, so
        // the depth comes out as -2.
        const Vector3f ahead =
            header.faceViews[face].MultiplyPoint3(m_Record.position + directions[face] * 2.0f);
        EXPECT_NEAR(ahead.x, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(ahead.y, 0.0f, 1e-5f) << face;
        EXPECT_NEAR(ahead.z, -2.0f, 1e-5f) << face;
        Matrix4x4f expected;
        expected.SetPerspective(90.0f, 1.0f, 0.05f, 5.05f); // max(0.01, min(0.1, 5 * 0.01)), range * 1.01
        EXPECT_TRUE(CompareApproximately(header.faceProjections[face], expected)) << face;
    }
}

TEST_F(ShadowMapSetup, ADirectionalLightFramesItsCastersAndTheirShadowsOnTheReceivers)
{
    // The square root of one half: the direction has length 1 and goes down at 45 degrees towards
    // +x.
    const float half = 0.70710678f;
    m_Record.direction = Vector3f(half, -half, 0);
    m_Record.localToWorld.SetPositionAndBasis(Vector3f(0, 0, 0), Vector3f(0, 0, -1), Vector3f(half, half, 0),
                                              m_Record.direction);
    ShadowMapJobHeader& header = NewHeader(kLightDirectional);
    header.view.projection = 0; // close fit
    header.cullData.shadowDistance = 20.0f;
    header.view.cameraNear = 0.3f;
    header.view.cameraFar = 30.0f;
    // A camera above the origin looking down.
    Matrix4x4f view, projection;
    // This is camera to world: the camera's z axis is world up and it looks along its own -z,
    // hence down. It has to be inverted before it can be used as a view matrix.
    view.SetPositionAndBasis(Vector3f(0, 10, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0));
    Matrix4x4f worldToCamera;
    InvertMatrixAffine(view, worldToCamera);
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 30.0f);
    // A perspective matrix is not affine, so the general inverse is needed. The planes are taken
    // from the same product, so corners and planes describe one frustum.
    InvertMatrixGeneral(projection * worldToCamera, header.cullData.cullingClipToWorld);
    ExtractProjectionPlanes(projection * worldToCamera, header.cullData.cameraPlanes);
    // The first cascade ends at the whole range, so it alone covers the view.
    header.splitFractions[1] = 1.0f;

    Caster("box", Vector3f(0, 2, 0)).AddAsRenderNode(header.nodes, -1, -1, -1);
    TestRenderer& hidden = Caster("flat", Vector3f(0, -0.5f, 0));
    // Cleared before the node is made, so the node is built from an empty material list.
    hidden.materials.clear(); // no material: nothing to draw it with
    hidden.AddAsRenderNode(header.nodes, -1, -1, -1);
    ShadowMapSetupJob(&header);

    ASSERT_EQ(header.casterParts.size(), 1u) << "the caster without materials has no part";
    EXPECT_EQ(header.casterParts[0].cascadeMask, 1) << "one close-fit cascade keeps every caster";
    ASSERT_TRUE(header.cascades[0].valid);
    // The caster and where its shadow falls both land inside the map, the
    // caster nearer the light.
    Vector3f caster, shadow;
    ASSERT_TRUE(header.worldToShadow[0].PerspectiveMultiplyPoint3(Vector3f(0, 2, 0), caster));
    // From (0, 2, 0) the light goes one unit along x for each unit down and meets y = 0 at (2, 0,
    // 0).
    ASSERT_TRUE(header.worldToShadow[0].PerspectiveMultiplyPoint3(Vector3f(2, 0, 0), shadow));
    for (const Vector3f& p : {caster, shadow})
    {
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, 1.0f);
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(p.y, 1.0f);
    }
    // Both points lie on one light ray, so they share a position in the map and differ in depth
    // alone; that is what lets the depth comparison find the shadow.
    EXPECT_NEAR(caster.x, shadow.x, 1e-4f);
    EXPECT_NEAR(caster.y, shadow.y, 1e-4f);
    EXPECT_LT(caster.z, shadow.z);
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(header.worldToShadow[k], header.worldToShadow[0]) << "unused cascades repeat the first";
}

// A directional light frames the casters the camera sees (a box touching a
// plane counts as seen); with none seen, it frames all of them.
TEST_F(ShadowMapSetup, ADirectionalLightsCasterBoundsHoldTheCastersTheCameraSees)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> centers;
        Vector3f min, max;
    };
    // Boxes reach 0.5 from their centre. One at x = 1.5 starts exactly at the plane x = 1 and
    // counts, stretching the bounds to 2; one at y = 1.51 starts at 1.01 and is left out. In the
    // last row both are outside, so the bounds run from -10.5 to 0.5 in z and from -0.5 to 10.5 in
    // x.
    const Case cases[] = {
        {"one seen, one far outside", {{0, 0, 0}, {10, 0, 0}}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"one touching the right plane", {{0, 0, 0}, {1.5f, 0, 0}}, {-0.5f, -0.5f, -0.5f}, {2, 0.5f, 0.5f}},
        {"one just past the top plane",
         {{0, 0, 0}, {0, 1.51f, 0}},
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}},
        {"none seen", {{10, 0, 0}, {0, 0, -10}}, {-0.5f, -0.5f, -10.5f}, {10.5f, 0.5f, 0.5f}},
    };
    // Runs on across the rows, so each box has a name of its own.
    int index = 0;
    for (const Case& c : cases)
    {
        // A new header for each row keeps the nodes of earlier rows out of its bounds.
        ShadowMapJobHeader& header = NewHeader(kLightDirectional);
        // The camera sees the box from -1 to 1 on every axis.
        const Plane planes[6] = {{1, 0, 0, 1},  {-1, 0, 0, 1}, {0, 1, 0, 1},
                                 {0, -1, 0, 1}, {0, 0, 1, 1},  {0, 0, -1, 1}};
        for (int i = 0; i < 6; ++i)
            header.cullData.cameraPlanes[i] = planes[i];
        for (const Vector3f& center : c.centers)
            Caster("box" + std::to_string(index++), center).AddAsRenderNode(header.nodes, -1, -1, -1);
        ShadowMapSetupJob(&header);
        // Compared exactly: the expected bounds are sums of halves, which a float holds without
        // rounding.
        EXPECT_EQ(header.casterBounds.m_Min, c.min) << c.name;
        EXPECT_EQ(header.casterBounds.m_Max, c.max) << c.name;
    }
}

// Casters whose materials switch shaders back and forth, some sharing one, each
// take their own shader's caster pass; a material without one adds no entry.
TEST_F(ShadowMapSetup, EachCasterMaterialTakesTheCasterPassOfItsOwnShader)
{
    ShadowMapJobHeader& header = NewHeader(kLightSpot);
    TestRenderer& a = Caster("a", Vector3f(0, 0, -2));
    TestRenderer& b = Caster("b", Vector3f(0, 0, -3));
    Material* plain =
        m_Shaders.MakeMaterial(m_Shaders.Make("plain", {{Tintforge::kLightModeAlways, "plain"}}));
    // The IDs are read before the lists are replaced just below.
    const int32_t materialA = a.materials[0], materialB = b.materials[0];
    // A material's place in the list is its subset index. The plain one at place 2 gives no entry,
    // so this caster yields subsets 0, 1 and 3, not a renumbered 0, 1, 2.
    a.materials = {materialA, materialB, plain->GetInstanceID(), materialA};
    b.materials = {materialA, materialA, materialB};
    a.AddAsRenderNode(header.nodes, -1, -1, -1);
    b.AddAsRenderNode(header.nodes, -1, -1, -1);
    ShadowMapSetupJob(&header);

    ASSERT_EQ(header.casterParts.size(), 2u);
    std::vector<std::string> passes;
    for (const ShadowCasterMaterial& entry : header.materials)
    {
        // Asserted, since the next line reads the pass's name.
        ASSERT_NE(entry.pass, nullptr);
        passes.push_back(std::to_string(entry.subsetIndex) + " " + entry.pass->name.c_str());
    }
    EXPECT_EQ(passes, (std::vector<std::string>{"0 a caster", "1 b caster", "3 a caster", "0 a caster",
                                                "1 a caster", "2 b caster"}));
    // Each part names a range of the shared entry list with its end left out: the first covers 0
    // to 2 and the second starts at 3.
    EXPECT_EQ(header.casterParts[0].endEntry, 3);
    EXPECT_EQ(header.casterParts[1].firstEntry, 3);
}

// A subshader that casts no shadow keeps its caster pass out of the map; a
// light left without a caster part to draw gets no map (the job placed no
// views for it), so it is drawn without shadows.
TEST_F(ShadowMapSetup, ACasterWhoseSubshaderCastsNoShadowLeavesTheLightWithoutAMap)
{
    ShadowMapJobHeader& header = NewHeader(kLightSpot);
    header.format = kRTFormatColor;
    TestRenderer& caster = Caster("tagged", Vector3f(0, 0, -2));
    Material* material = static_cast<Material*>(FindLiveObjectByInstanceID(caster.materials[0]));
    // The caster pass itself stays in place, so this flag alone decides. It is set before the job
    // runs, as the job chooses the passes.
    material->GetShader()->GetParsedForm()->subShaders[0]->castsShadows = false;
    caster.AddAsRenderNode(header.nodes, -1, -1, -1);
    ShadowMapSetupJob(&header);
    EXPECT_TRUE(header.casterParts.empty());

    // A device that makes the maps: only the missing parts can keep it out.
    ScopedGraphicsCaps caps;
    EnableRenderTextures(caps.Get());
    ScopedSurfaceRegistry surfaces;
    // The pool is global: one that is already there is used and left alone, and only one made here
    // is destroyed at the end.
    const bool ownsPool = GetRenderTextureTempPool() == nullptr;
    if (ownsPool)
        CreateRenderTextureTempPool();
    PassApplyContext context;
    EXPECT_EQ(RenderShadowMap(header, context), nullptr);
    // No map was borrowed and given up again: the pool has nothing out on loan, and the log shows
    // that nothing was applied or drawn.
    EXPECT_TRUE(GetRenderTextureTempPool()->GetLentOut().empty());
    EXPECT_TRUE(CurrentLog().empty());
    if (ownsPool)
        DestroyRenderTextureTempPool();
}

TEST_F(ShadowMapSetup, CastersDrawInRunsOfOneStateWithTwoSidedOnesApartAndOnlyThoseOfTheCascade)
{
    ShadowMapJobHeader& header = NewHeader(kLightSpot);
    Caster("near", Vector3f(0, 0, -2)).AddAsRenderNode(header.nodes, -1, -1, -1);
    Caster("sided", Vector3f(0, 0, -3), 2).AddAsRenderNode(header.nodes, -1, -1, -1);
    Caster("far", Vector3f(0, 0, -4)).AddAsRenderNode(header.nodes, -1, -1, -1);
    ShadowMapSetupJob(&header);
    ASSERT_EQ(header.casterParts.size(), 3u);
    // Bit k of the mask stands for cascade k, so 2 is cascade 1 alone. It is written after the
    // job, which fills the masks itself; parts follow the order of the nodes, so index 2 is "far".
    header.casterParts[2].cascadeMask = 2; // not in cascade 0

    PassApplyContext context;
    RenderShadowCasters(0, header, context);
    EXPECT_EQ(CurrentLog(), (Log{"apply near caster", "near draw 0", "apply sided caster", "sided draw 0"}));
    // -1 means that no override is set; the two-sided caster needed one while it was drawn.
    EXPECT_EQ(m_Device.GetCullModeOverride(), -1) << "the forced cull mode is put back";
    // Emptied so that the second cascade's entries are compared on their own.
    CurrentLog().clear();
    RenderShadowCasters(1, header, context);
    EXPECT_EQ(CurrentLog(), (Log{"apply far caster", "far draw 0"}));
}
} // namespace

namespace
{
// The job reads only the header and its nodes: on a worker it gives what it
// gives on the calling thread.
TEST_F(ShadowMapSetup, TheSetupJobOnAWorkerPlacesTheViewsAsOnTheCallingThread)
{
    m_Record.position = Vector3f(0, 3, 0);
    m_Record.localToWorld.SetPositionAndBasis(m_Record.position, Vector3f(1, 0, 0), Vector3f(0, 0, 1),
                                              Vector3f(0, -1, 0));
    InvertMatrixAffine(m_Record.localToWorld, m_Record.worldToLocal);
    ShadowMapJobHeader& here = NewHeader(kLightSpot);
    ShadowMapJobHeader& there = NewHeader(kLightSpot);
    // Both headers get 40 boxes at the same places, seven to a row: i = 39 lands at (4, 0, 5). The
    // renderers differ but their bounds match, so the results can be compared.
    for (ShadowMapJobHeader* header : {&here, &there})
        for (int i = 0; i < 40; ++i)
            Caster("box" + std::to_string(i), Vector3f(float(i % 7), 0, float(i / 7)))
                .AddAsRenderNode(header->nodes, -1, -1, -1);
    // This run is over before the other is submitted, so the two never overlap.
    ShadowMapSetupJob(&here);
    SubmitJob(there.fence, &ShadowMapSetupJob, &there, kJobFlagStartNow);
    // The results may be read, and the header released by the fixture, only once the worker is
    // done with it.
    WaitForJob(there.fence);
    EXPECT_EQ(there.casterParts.size(), here.casterParts.size());
    EXPECT_EQ(there.materials.size(), here.materials.size());
    // No tolerance is used: the same inputs must give the same bits on either thread.
    EXPECT_EQ(there.worldToShadow[0], here.worldToShadow[0]);
    EXPECT_EQ(there.casterBounds.m_Min, here.casterBounds.m_Min);
    EXPECT_EQ(there.casterBounds.m_Max, here.casterBounds.m_Max);
}
} // namespace

namespace
{
// The callbacks are registered as bare function pointers and carry no test state, so their calls
// are gathered in one static list.
std::vector<std::string>& TypeCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The type is a template argument, so each one registered is a separate function that can write
// its own number. The cast below needs each renderer passed in to be a TestRenderer.
template <int Type> void NoteCasters(BaseRenderer* const* renderers, int32_t count, Camera* camera)
{
    std::string line = std::to_string(Type) + (camera == nullptr ? " no camera:" : " camera:");
    for (int32_t i = 0; i < count; ++i)
        line += " " + static_cast<TestRenderer*>(renderers[i])->name;
    TypeCalls().push_back(line);
}

// Each type with callbacks gets its casters from every renderer set, in set
// order; a type without callbacks, or with no casters, gets no call.
TEST_F(ShadowMapSetup, CasterTypeCallbacksGetTheirTypesCastersFromEverySet)
{
    TestRenderer& meshA = Caster("meshA", Vector3f(0, 0, 0));
    TestRenderer& sprite = Caster("sprite", Vector3f(1, 0, 0));
    sprite.m_RendererType = kRendererSprite;
    TestRenderer& trail = Caster("trail", Vector3f(2, 0, 0));
    trail.m_RendererType = kRendererTrail;
    TestRenderer& meshB = Caster("meshB", Vector3f(3, 0, 0));
    // The first intermediate node keeps no renderer; the index list below does not refer to it.
    SceneNode scene[3], intermediate[2];
    scene[0].renderer = &meshA;
    scene[1].renderer = &sprite;
    scene[2].renderer = &trail;
    intermediate[1].renderer = &meshB;
    SceneCullingParameters parameters;
    parameters.renderers[kRendererSetScene] = {scene, nullptr, 3};
    parameters.renderers[kRendererSetSceneIntermediate] = {intermediate, nullptr, 2};
    // The trail is no caster; an index past its set is skipped.
    int32_t sceneIndices[] = {1, 0};
    // Index 1 is meshB; 7 lies beyond the set's two nodes.
    int32_t intermediateIndices[] = {1, 7};
    ShadowedLight light;
    light.casterLists[kRendererSetScene] = {sceneIndices, 2, 2};
    light.casterLists[kRendererSetSceneIntermediate] = {intermediateIndices, 2, 2};

    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The sprite is listed as a caster but gets no callback, while the trail has a callback but is
    // not listed: each lacks one half of what a call needs.
    callbacks.visibleRenderersByType[kRendererMesh].Register(&NoteCasters<kRendererMesh>);
    callbacks.visibleRenderersByType[kRendererTrail].Register(&NoteCasters<kRendererTrail>);
    // The static list keeps what earlier runs left in it.
    TypeCalls().clear();
    NotifyShadowCasterTypeCallbacks(light, parameters);
    // The callbacks are global, so they are taken off before the check; left in place, later tests
    // would call them.
    callbacks.visibleRenderersByType[kRendererMesh].Unregister(&NoteCasters<kRendererMesh>);
    callbacks.visibleRenderersByType[kRendererTrail].Unregister(&NoteCasters<kRendererTrail>);
    // One line means one call: the mesh casters of both sets arrive together, the scene's first,
    // with a null camera.
    EXPECT_EQ(TypeCalls(), (std::vector<std::string>{"1 no camera: meshA meshB"}));
}
} // namespace
