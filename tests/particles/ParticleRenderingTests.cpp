/*
 * Checks particle rendering at two levels: the quads, sort orders, mesh layouts and index lists
 * that library functions build directly, and the draw calls that a recording device captures. The
 * direct tests put known particles under a known camera and compare the results with values worked
 * out by hand. The draw tests go in two steps: preparing a batch builds the geometry of its
 * renderers for one view, then drawing the list submits it, and the test reads ranges, vertex
 * counts and indices from the recorded draws. Meshes made by the fixture are kept until TearDown,
 * after the base fixture has finished its own.
 */
#include <cmath>
#include <vector>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/particles/ParticleGeometry.h"
#include "runtime/particles/ParticleSorting.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "tests/particles/ParticleTestSupport.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// A camera at (0, 0, -10) looking down +z, its view 20 units wide at a far plane of 100.
ParticleCameraView CameraAtMinusTen()
{
    // The matrix moves the world by +10 in z and then mirrors z, so whatever lies in front of the
    // camera has a negative camera-space z. The world origin goes to (0, 0, 10) and from there to
    // (0, 0, -10).
    ParticleCameraView view;
    Matrix4x4f toCamera;
    toCamera.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f inverse;
    inverse.SetTranslate(Vector3f(0, 0, 10));
    toCamera *= inverse;
    view.worldToCamera = toCamera;
    // No projection is applied: clip space is camera space here, which leaves element 0 of the
    // matrix at 1. A test can change that element to get a different view.
    view.worldToClip = toCamera;
    view.farClip = 100.0f;
    view.viewWidth = 115.0f;
    return view;
}

// One job over a system, run on this thread into the given vertices.
std::vector<ParticleQuadVertex> RunQuads(ParticleSystem& system, const ParticleRendererSettings& renderer,
                                         const ParticleCameraView& view, bool withFrames)
{
    // The count sizes everything that follows, with four vertices per particle: one particle gives
    // 4 vertices, ten give 40.
    uint64_t n = system.GetParticleCount();
    std::vector<ParticleQuadVertex> vertices(n * 4);
    auto* job = new ParticleGeometryJob();
    job->renderer = renderer;
    CaptureParticleSystem(*job, system);
    FillGeometrySettings(renderer, system, view, job->settings);
    job->attributes.Allocate(n, withFrames);
    // The job writes through this raw pointer, so the vector must not be resized before the run
    // has returned.
    job->output.vertices = vertices.data();
    job->output.vertexSizeOrCount = uint32_t(4 * n);
    // The job pointer is handed over here and not used again; the results are read from the vector
    // alone.
    RunParticleGeometryJob(job);
    return vertices;
}

// Compares each component with an absolute tolerance of 1e-5, which suits the small coordinates
// used here. The label tells which corner or normal failed.
void ExpectNear(const Vector3f& a, const Vector3f& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Supplies the direct tests with a single predictable particle and a simple mesh. The draw fixture
// below builds on it, so both share the mesh list and its teardown.
class ParticleRenderingTest : public ParticleTest
{
protected:
    // Emits one particle and then overwrites what birth gave it, so that corner positions depend
    // on nothing but size 1 and no rotation. The writes must follow Emit, because element 0 does
    // not exist before it. Colour is left as emitted, and the billboard test expects it to be
    // opaque white.
    ParticleSystem& OneParticleAtTheOrigin()
    {
        ParticleSystem& system = MakeSystem();
        system.GetShapeModule().enabled = false;
        system.Emit(1);
        system.GetParticles().position[0] = Vector3f::zero;
        system.GetParticles().size[0] = 1.0f;
        system.GetParticles().rotation[0] = 0.0f;
        return system;
    }

    // Builds a cube of side 1 around the origin. Each face has its own four vertices because the
    // normals differ between faces, which makes 6 x 4 = 24 vertices and 6 x 6 = 36 indices. The
    // segment and index counts in the mesh tests depend on these two numbers.
    Mesh* Cube()
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions, normals;
        std::vector<uint32_t> indices;
        for (int face = 0; face < 6; ++face)
        {
            Vector3f n(0, 0, 0);
            // Faces come in pairs, one pair per axis, and the odd one of a pair points the
            // negative way. Face 4 gives (0, 0, 1) and face 5 gives (0, 0, -1).
            n[face / 2] = (face & 1) ? -1.0f : 1.0f;
            Vector3f u(0, 0, 0), v(0, 0, 0);
            // The two in-plane half edges take the next two axes in cyclic order. For face 2,
            // whose normal is +y, u runs along z and v along x.
            u[(face / 2 + 1) % 3] = 0.5f;
            v[(face / 2 + 2) % 3] = 0.5f;
            uint32_t base = uint32_t(positions.size());
            for (Vector3f corner : {n * 0.5f - u - v, n * 0.5f + u - v, n * 0.5f + u + v, n * 0.5f - u + v})
            {
                positions.push_back(corner);
                normals.push_back(n);
            }
            // Two triangles share the diagonal from corner 0 to corner 2. Face 2 starts at base 8
            // and adds 8, 9, 10 and 8, 10, 11.
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(base + k);
        }
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetSubMeshCount(1, false);
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
        mesh->RecalculateBounds();
        return mesh;
    }

    // The base fixture goes first, so the meshes are still alive while it tears down whatever may
    // refer to them.
    void TearDown() override
    {
        ParticleTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroyObjectWithChecks(mesh, true);
    }

    // Every mesh made by Cube, destroyed in TearDown; a test must not destroy one itself.
    std::vector<Mesh*> m_Meshes;
};
} // namespace

// Pins the corner order that the other tests index by: top left, top right, bottom right, bottom
// left. With size 1 each corner lies 0.5 from the centre on both axes, and the normal points along
// -z, back to the camera.
TEST_F(ParticleRenderingTest, ABillboardFacesTheCameraWithItsCornersAndUVs)
{
    ParticleSystem& system = OneParticleAtTheOrigin();
    std::vector<ParticleQuadVertex> v =
        RunQuads(system, ParticleRendererSettings(), CameraAtMinusTen(), false);
    ASSERT_EQ(v.size(), 4u);
    ExpectNear(v[0].position, Vector3f(-0.5f, 0.5f, 0), "top left");
    ExpectNear(v[1].position, Vector3f(0.5f, 0.5f, 0), "top right");
    ExpectNear(v[2].position, Vector3f(0.5f, -0.5f, 0), "bottom right");
    ExpectNear(v[3].position, Vector3f(-0.5f, -0.5f, 0), "bottom left");
    // V grows upwards, so the two top corners have v = 1 and the bottom ones v = 0.
    const Vector2f uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(v[size_t(k)].uv.x, uvs[k].x) << k;
        EXPECT_EQ(v[size_t(k)].uv.y, uvs[k].y) << k;
        EXPECT_EQ(v[size_t(k)].color, ColorRGBA(255, 255, 255, 255));
        ExpectNear(v[size_t(k)].normal, Vector3f(0, 0, -1), "facing the camera");
    }
}

// The curve value is a fraction of the whole sheet, here 2 x 2 = 4 tiles. A value of 0.6 gives
// 2.4: tile 2 is shown, tile 3 is next and the blend is 0.4. A value of 0.9 gives 3.6, whose next
// tile would be 4 and wraps to 0.
TEST_F(ParticleRenderingTest, SheetFramesPickTheirTileAndWrapTheNextOne)
{
    ParticleSystem& system = OneParticleAtTheOrigin();
    system.GetUVModule().enabled = true;
    system.GetUVModule().tilesX = 2;
    system.GetUVModule().tilesY = 2;
    struct Row
    {
        // The expected UVs are those of a tile's lower left corner. Tiles run left to right from
        // the top row, so tile 0 starts at v = 0.5 and tiles 2 and 3 at v = 0.
        float frame;
        float uL, vB, nextUL, nextVB, blend;
    } rows[] = {
        {0.6f, 0.0f, 0.0f, 0.5f, 0.0f, 0.4f}, // frame 2, next 3
        {0.9f, 0.5f, 0.0f, 0.0f, 0.5f, 0.6f}, // frame 3, next wraps to frame 0
    };
    for (const Row& row : rows)
    {
        system.GetUVModule().frameOverTime.SetConstant(row.frame);
        std::vector<ParticleQuadVertex> v =
            RunQuads(system, ParticleRendererSettings(), CameraAtMinusTen(), true);
        // Vertex 3 is the bottom left corner, the one that carries a tile's smallest u and v.
        EXPECT_FLOAT_EQ(v[3].uv.x, row.uL) << row.frame;
        EXPECT_FLOAT_EQ(v[3].uv.y, row.vB) << row.frame;
        EXPECT_FLOAT_EQ(v[3].nextUV.x, row.nextUL) << row.frame;
        EXPECT_FLOAT_EQ(v[3].nextUV.y, row.nextVB) << row.frame;
        EXPECT_NEAR(v[3].nextUV.z, row.blend, 1e-5f) << row.frame;
    }
}

// Size limits are fractions of the view width. Vertex 1 is the top right corner of a quad centred
// on the origin, so its x is half the final size.
TEST_F(ParticleRenderingTest, SizeLimitsFollowTheViewWidth)
{
    ParticleSystem& system = OneParticleAtTheOrigin();
    system.GetParticles().size[0] = 10.0f;
    ParticleCameraView ortho = CameraAtMinusTen();
    ortho.orthographic = true;
    ortho.viewWidth = 20.0f;
    ParticleRendererSettings capped;
    // The cap is 0.1 x 20 = 2 units, so a particle of size 10 shrinks to 2 and its corner lies at
    // 1. The orthographic case does not scale the width by distance.
    capped.maxParticleSize = 0.1f;
    std::vector<ParticleQuadVertex> v = RunQuads(system, capped, ortho, false);
    EXPECT_NEAR(v[1].position.x, 1.0f, 1e-5f) << "half size capped at 1";

    ParticleCameraView perspective = CameraAtMinusTen();
    perspective.viewWidth = 40.0f;
    ParticleRendererSettings least;
    // In perspective the width shrinks with distance: at 10 of 100 units the view is 40 x 10 / 100
    // = 4 wide. The minimum is 0.05 x 4 = 0.2, so even a particle of size 0 gets a corner at 0.1.
    least.minParticleSize = 0.05f;
    system.GetParticles().size[0] = 0.0f;
    v = RunQuads(system, least, perspective, false);
    EXPECT_NEAR(v[1].position.x, 0.1f, 1e-5f) << "0.05 x 40 x 10 / 100 / 2";
}

// Sorting puts first what is to be drawn first, so the particle named as on top ends up last in
// the storage.
TEST_F(ParticleRenderingTest, SortingOrdersByDepthAndAge)
{
    ParticleStorage particles;
    particles.Resize(3);
    float depths[3] = {-1, -10, -5};
    float ages[3] = {10, 90, 50};
    for (uint64_t i = 0; i < 3; ++i)
    {
        // Negated because the camera matrix below mirrors z again: world z of 1, 10 and 5 become
        // the depths -1, -10 and -5.
        particles.position[i] = Vector3f(0, 0, -depths[i]);
        particles.agePercent[i] = ages[i];
        particles.randomSeed[i] = uint32_t(i);
        particles.velocity[i] = particles.animatedVelocity[i] = Vector3f::zero;
        particles.size[i] = 1;
        particles.rotation[i] = 0;
        particles.color[i] = ColorRGBA();
        particles.invStartLifetime[i] = 1;
    }
    Matrix4x4f toCamera;
    toCamera.SetScale(Vector3f(1, 1, -1));
    // Mirroring z twice changes nothing, so this matrix is its own inverse.
    Matrix4x4f inverse = toCamera;
    SortParticles(toCamera, inverse, particles, kParticleSortByDistance);
    EXPECT_EQ(particles.position[0].z, 10.0f);
    EXPECT_EQ(particles.position[1].z, 5.0f);
    EXPECT_EQ(particles.position[2].z, 1.0f);
    SortParticles(toCamera, inverse, particles, kParticleSortOldestOnTop);
    EXPECT_EQ(particles.agePercent[0], 10.0f);
    EXPECT_EQ(particles.agePercent[1], 50.0f);
    EXPECT_EQ(particles.agePercent[2], 90.0f);
    SortParticles(toCamera, inverse, particles, kParticleSortYoungestOnTop);
    EXPECT_EQ(particles.agePercent[0], 90.0f);
    EXPECT_EQ(particles.agePercent[2], 10.0f);
    // Behind the camera: drawn after everything in front.
    particles.position[1] = Vector3f(0, 0, -20);
    // The previous sort left z at 10, 5 and 1, and the middle one is now -20. In camera space that
    // is -10, 20 and -1; ascending order puts the positive one last.
    SortParticles(toCamera, inverse, particles, kParticleSortByDistance);
    EXPECT_EQ(particles.position[2].z, -20.0f);
    EXPECT_TRUE(particles.ReleaseReference());
}

// The last quad of a full range starts at vertex 65532 and ends at 65535, the largest value a
// 16-bit index can hold. One more quad would wrap around to vertex 0.
TEST_F(ParticleRenderingTest, TheQuadIndexListEndsAtTheLastQuad)
{
    std::vector<uint16_t> indices(6 * kMaxQuadsPerRange);
    WriteQuadIndices(indices.data(), uint32_t(indices.size()));
    const uint16_t last[6] = {65532, 65533, 65534, 65532, 65534, 65535};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(indices[indices.size() - 6 + size_t(k)], last[k]);
    // Entries 3 to 5 are the first quad's second triangle, which starts again at corner 0 and ends
    // at corner 3.
    EXPECT_EQ(indices[3], 0);
    EXPECT_EQ(indices[5], 3);
}

// Checks how mesh particles are cut into segments. The first holds 1365 cubes, or 1365 x 24 =
// 32760 vertices; one more cube would make 32784, beyond 32768. The other 135 cubes go to the
// second segment, and the total is 1500 x 36 = 54000 indices.
TEST_F(ParticleRenderingTest, ACubeMeshFillsTwoSegments)
{
    ParticleSystem& system = MakeSystem();
    // Raised before emitting so that there is room for all 1500 particles.
    system.GetInitialModule().maxNumParticles = 2000;
    system.Emit(1500);
    Mesh* cube = Cube();
    ASSERT_EQ(cube->GetVertexCount(), 24u);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint32_t> source(kMemTempAlloc);
    cube->GetIndices(source, 0);
    for (uint32_t index : source)
        indices.push_back(uint16_t(index));
    // The source refers to the index array by address, so the array has to outlive the layout
    // call.
    MeshParticleSource sources[1] = {{cube, &indices}};
    MeshParticleLayout layout;
    BuildMeshParticleLayout(sources, 1, system.GetParticles(), layout);
    ASSERT_EQ(layout.segments.count, 2);
    EXPECT_EQ(layout.segments.endParticle[0], 1365u);
    // Segment ends are running totals over all segments, so a segment's own size is the difference
    // from the one before.
    EXPECT_EQ(layout.segments.endVertex[0], 32760u);
    EXPECT_EQ(layout.segments.endParticle[1] - layout.segments.endParticle[0], 135u);
    EXPECT_EQ(layout.totalIndices, 54000u);
    EXPECT_EQ(layout.normalTangentMask, 2u);
    EXPECT_EQ(layout.channelMask, 2u | 5u) << "no texcoords on the cube";
    ReleaseMeshParticleLayout(layout);
}

// The choice depends only on the seed and the number of meshes, so separate callers passing the
// same pair agree without storing it. Over 2000 scattered seeds each of two meshes must get more
// than 40 percent, and a single mesh always gives index 0.
TEST_F(ParticleRenderingTest, MeshChoiceIsSharedByTheLayoutAndTheJob)
{
    int counts[2] = {0, 0};
    // The unsigned product wraps at 32 bits, which spreads consecutive seeds over the whole range.
    for (uint32_t seed = 0; seed < 2000; ++seed)
        counts[ChooseParticleMesh(seed * 2654435761u, 2)]++;
    EXPECT_GT(counts[0], 800);
    EXPECT_GT(counts[1], 800);
    EXPECT_EQ(ChooseParticleMesh(12345, 1), 0);
}

// Covers two repairs: CheckConsistency brings settings back into range, and RebuildMeshCache packs
// the usable meshes to the front of the cache.
TEST_F(ParticleRenderingTest, RendererSettingsAreRepairedAndMeshesCompacted)
{
    ParticleSystem& system = MakeSystem();
    auto* renderer = system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr) << "a new system brings its renderer";
    EXPECT_EQ(renderer->GetSettings().maxParticleSize, 0.5f);
    EXPECT_EQ(renderer->GetSettings().lengthScale, 2.0f);
    EXPECT_EQ(renderer->GetSettings().normalDirection, 1.0f);
    renderer->GetSettings().minParticleSize = -1;
    renderer->GetSettings().maxParticleSize = -2;
    // Values out of range go to the nearest limit: 1.7 becomes 1, and the negative sizes become 0.
    renderer->GetSettings().normalDirection = 1.7f;
    renderer->CheckConsistency();
    EXPECT_EQ(renderer->GetSettings().minParticleSize, 0.0f);
    EXPECT_EQ(renderer->GetSettings().maxParticleSize, 0.0f);
    EXPECT_EQ(renderer->GetSettings().normalDirection, 1.0f);

    Mesh* cube = Cube();
    Mesh* twoParts = Cube();
    twoParts->SetSubMeshCount(2, false);
    // An empty slot, a mesh with two submeshes and a plain cube, in that order; only the last is
    // kept, so it moves from slot 2 to slot 0.
    renderer->SetMesh(0, nullptr);
    renderer->SetMesh(1, twoParts);
    renderer->SetMesh(2, cube);
    renderer->RebuildMeshCache();
    EXPECT_EQ(renderer->GetCachedMesh(0), cube) << "the first valid mesh moves to slot 0";
    EXPECT_EQ(renderer->GetCachedMesh(1), nullptr) << "two submeshes are left out";
    // The extent is the distance from the centre to a corner: the root of 3 x 0.5 x 0.5 = 0.75,
    // about 0.866.
    EXPECT_NEAR(renderer->GetLargestMeshExtent(), std::sqrt(0.75f), 1e-5f);
    // Only the notification is sent here; the cube itself lives until TearDown. The cache must
    // forget the pointer at once.
    renderer->OnMeshDeleted(cube);
    EXPECT_EQ(renderer->GetCachedMesh(0), nullptr);
}

namespace
{
// Adds a recording device as the current one, so that draws can be read back after DrawList.
class ParticleDrawTest : public ParticleRenderingTest
{
protected:
    // Makes a system with exactly this many live particles and returns its renderer. The limit is
    // set before Emit, or the larger counts might not fit.
    ParticleSystemRenderer& RendererWith(uint64_t particles)
    {
        ParticleSystem& system = MakeSystem();
        system.GetInitialModule().maxNumParticles = int32_t(particles);
        system.GetShapeModule().enabled = false;
        system.Emit(int(particles));
        return *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    }

    // Binds each channel that a quad vertex supplies to the shader input of the same number.
    static VertexChannelBindings QuadPass()
    {
        VertexChannelBindings bindings;
        for (int channel : {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelColor,
                            kVertexChannelTexCoord0, kVertexChannelTangent})
            bindings.Bind(channel, channel);
        return bindings;
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Members are destroyed in reverse order, so the device stops being current before it goes
    // away. Keep this one below m_Device.
    ScopedCurrentGfxDevice m_Current{&m_Device};
};
} // namespace

// A 16-bit index reaches 65536 vertices, which is 16384 quads, so 40000 quads split into 16384 +
// 16384 + 7232. They still share one chunk and one draw.
TEST_F(ParticleDrawTest, FortyThousandQuadsDrawInThreeRangesOfOneChunk)
{
    ParticleSystemRenderer& renderer = RendererWith(40000);
    BaseRenderer* list[1] = {&renderer};
    for (bool nativeQuads : {false, true})
    {
        m_Caps->hasNativeQuads = nativeQuads;
        ParticleCameraView view = CameraAtMinusTen();
        view.worldToClip[0] = nativeQuads ? 2.0f : 1.0f; // a new view builds anew
        ParticleSystemRenderer::PrepareGeometryBatch(list, 1, view);
        ASSERT_TRUE(m_Device.GetDynamicVBO().IsHandleValid(renderer.GetChunk()));
        m_Device.ClearDraws();
        VertexChannelBindings pass = QuadPass();
        ParticleSystemRenderer::DrawList(list, 1, &pass);
        ASSERT_EQ(m_Device.Draws().size(), 1u);
        const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
        ASSERT_EQ(draw.ranges.size(), 3u);
        const uint32_t quads[3] = {16384, 16384, 7232};
        uint32_t first = 0;
        for (int r = 0; r < 3; ++r)
        {
            EXPECT_EQ(draw.ranges[size_t(r)].vertexCount, 4 * quads[r]) << r;
            // Each range begins where the last one ended: vertex 0, then 65536, then 131072.
            // Because of this offset the same index list serves every range.
            EXPECT_EQ(draw.ranges[size_t(r)].firstVertex, first) << r;
            EXPECT_EQ(draw.ranges[size_t(r)].indexCount, nativeQuads ? 0u : 6 * quads[r]) << r;
            first += 4 * quads[r];
        }
        // Native quads need no indices, so there is no list to look at.
        if (nativeQuads)
            continue;
        std::vector<uint16_t> indices = draw.RangeIndices(0);
        ASSERT_EQ(indices.size(), 6u * 16384u) << "one shared list of 98304 indices";
        const uint16_t last[6] = {65532, 65533, 65534, 65532, 65534, 65535};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(indices[indices.size() - 6 + size_t(k)], last[k]);
    }
}

// Geometry is cached per view: a second prepare with equal view values keeps the chunk, while a
// change of culling mask alone brings a new one.
TEST_F(ParticleDrawTest, ARendererDrawnTwiceForOneViewBuildsOnce)
{
    ParticleSystemRenderer& renderer = RendererWith(10);
    BaseRenderer* list[1] = {&renderer};
    ParticleSystemRenderer::PrepareGeometryBatch(list, 1, CameraAtMinusTen());
    DynamicVBOChunkHandle first = renderer.GetChunk();
    ParticleSystemRenderer::PrepareGeometryBatch(list, 1, CameraAtMinusTen());
    EXPECT_EQ(renderer.GetChunk().id, first.id) << "the same view reuses the geometry";
    ParticleCameraView other = CameraAtMinusTen();
    other.cullingMask = 1;
    ParticleSystemRenderer::PrepareGeometryBatch(list, 1, other);
    EXPECT_NE(renderer.GetChunk().id, first.id);
}

// Preparing a second batch must leave the first one's chunk usable, since both are drawn
// afterwards in one list. The counts tell the draws apart: 5 x 4 = 20 vertices and 7 x 4 = 28.
TEST_F(ParticleDrawTest, RenderersOfTwoBatchesDrawFromTheirOwnChunks)
{
    ParticleSystemRenderer& a = RendererWith(5);
    ParticleSystemRenderer& b = RendererWith(7);
    BaseRenderer* first[1] = {&a};
    BaseRenderer* second[1] = {&b};
    ParticleSystemRenderer::PrepareGeometryBatch(first, 1, CameraAtMinusTen());
    ParticleSystemRenderer::PrepareGeometryBatch(second, 1, CameraAtMinusTen());
    ASSERT_NE(a.GetChunk().id, b.GetChunk().id);
    m_Device.ClearDraws();
    BaseRenderer* both[2] = {&a, &b};
    VertexChannelBindings pass = QuadPass();
    ParticleSystemRenderer::DrawList(both, 2, &pass);
    ASSERT_EQ(m_Device.Draws().size(), 2u) << "one draw per chunk";
    EXPECT_EQ(m_Device.Draws()[0].ranges[0].vertexCount, 20u);
    EXPECT_EQ(m_Device.Draws()[1].ranges[0].vertexCount, 28u);
}

// Follows the cube segments through to the device: 1365 and 135 cubes must arrive as two ranges of
// a single draw, even with sorting on.
TEST_F(ParticleDrawTest, MeshParticlesDrawTheSegmentsTheJobCut)
{
    ParticleSystemRenderer& renderer = RendererWith(1500);
    renderer.GetSettings().renderMode = kParticleMesh;
    renderer.GetSettings().sortMode = kParticleSortByDistance;
    renderer.SetMesh(0, Cube());
    // SetMesh alone does not fill the cache, so rebuild it before the batch is prepared.
    renderer.RebuildMeshCache();
    BaseRenderer* list[1] = {&renderer};
    ParticleSystemRenderer::PrepareGeometryBatch(list, 1, CameraAtMinusTen());
    ASSERT_EQ(renderer.GetSegments().count, 2);
    m_Device.ClearDraws();
    VertexChannelBindings pass = QuadPass();
    ParticleSystemRenderer::DrawList(list, 1, &pass);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    ASSERT_EQ(draw.ranges.size(), 2u);
    EXPECT_EQ(draw.ranges[0].indexCount, 1365u * 36u);
    EXPECT_EQ(draw.ranges[1].indexCount, 135u * 36u);
    EXPECT_EQ(draw.ranges[0].indexCount + draw.ranges[1].indexCount, 54000u);
    EXPECT_EQ(draw.ranges[1].baseVertex, 32760u) << "the second segment's indices start at its own vertex";
    std::vector<uint16_t> second = draw.RangeIndices(1);
    ASSERT_FALSE(second.empty());
    // Indices are relative to the base vertex, so those of the 135 cubes stay below 135 x 24 =
    // 3240 and fit in 16 bits.
    EXPECT_LT(*std::max_element(second.begin(), second.end()), 135u * 24u);
}

// Being usable and yielding triangles are separate results: lines are accepted but give an empty
// list, while an index out of range refuses the whole source, including the good triangle before
// it.
TEST(ParticleMeshIndicesTest, ListsAreCopiedStripsConvertedAndBadIndicesRefused)
{
    struct Row
    {
        std::vector<uint16_t> source;
        GfxPrimitiveType topology;
        uint32_t vertices;
        bool usable;
        std::vector<uint16_t> list;
    } rows[] = {
        {{0, 1, 2, 2, 1, 3}, kPrimitiveTriangles, 4, true, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 0, 2, 99}, kPrimitiveTriangles, 24, false, {}},
        {{0, 1, 2, 3, 3, 4}, kPrimitiveTriangleStrip, 5, true, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 3}, kPrimitiveLines, 4, true, {}},
    };
    for (const Row& row : rows)
    {
        dynamic_array<uint16_t> out(kMemTempAlloc);
        EXPECT_EQ(CopyParticleMeshIndices(row.source.data(), uint32_t(row.source.size()), row.topology,
                                          row.vertices, out),
                  row.usable);
        EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.end()), row.list);
    }
}

// Builds the same six renderers with no workers and with four, and compares the recorded vertex
// bytes. Any dependence on job order or on shared scratch data would show as a difference.
TEST_F(ParticleDrawTest, GeometryJobsOnWorkersMatchTheWaitingThread)
{
    auto build = [this](int workers)
    {
        ScopedJobQueue queue(workers);
        std::vector<BaseRenderer*> list;
        for (int r = 0; r < 6; ++r)
        {
            // Counts run from 200 to 700, and the render and sort modes cycle through 0 to 3, so
            // that jobs of different cost and kind overlap.
            ParticleSystemRenderer& renderer = RendererWith(uint64_t(200 + 100 * r));
            renderer.GetSettings().renderMode = uint16_t(r % 4);
            renderer.GetSettings().sortMode = uint16_t(r % 4);
            list.push_back(&renderer);
        }
        ParticleSystemRenderer::PrepareGeometryBatch(list.data(), int(list.size()), CameraAtMinusTen());
        m_Device.ClearDraws();
        VertexChannelBindings pass = QuadPass();
        ParticleSystemRenderer::DrawList(list.data(), int(list.size()), &pass);
        std::vector<uint8_t> bytes;
        for (const RecordingGfxDevice::Draw& draw : m_Device.Draws())
            for (size_t range = 0; range < draw.ranges.size(); ++range)
            {
                std::vector<uint8_t> part = draw.RangeVertexBytes(int(range));
                bytes.insert(bytes.end(), part.begin(), part.end());
            }
        // Clears this run's systems so that the next one starts afresh; the bytes have been copied
        // by now. The base version is called again by the fixture's own TearDown.
        ParticleTest::TearDown();
        return bytes;
    };
    m_Caps->hasNativeQuads = true;
    std::vector<uint8_t> inline0 = build(0);
    std::vector<uint8_t> four = build(4);
    ASSERT_FALSE(inline0.empty());
    EXPECT_EQ(inline0, four);
}
