// The forward frame's CPU work: dynamic batching of 1,000 mesh renderers of
// 200 vertices each (position, normal, uv0) on the recording device, against
// the foundation's strided kernels moving the same vertices; and the forward
// opaque sort of 10,000 pass entries against std::sort with the same order.
#include <algorithm>
#include <random>
#include <vector>

#include "bench/support/BenchMain.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/math/VertexTransform.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/renderloop/ForwardPassSort.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
constexpr int kMeshes = 1000;
constexpr int kVertices = 200;
constexpr int kSortEntries = 10000;

// Shared input for the four benchmarks: the first two read the meshes and entries, the last two
// the sort data. It is built once and the timed loops leave it unchanged.
struct Fixture
{
    RecordingGfxDevice* device = nullptr;
    std::vector<Mesh*> meshes;
    std::vector<GameObject*> objects;
    std::vector<RenderBatchEntry> entries;
    VertexChannelBindings channels;
    std::vector<RenderObject> sortObjects;
    std::vector<ForwardPassEntry> sortEntries;
};
Fixture* g_Fixture = nullptr;

void BuildFixture()
{
    CreateJobQueue();
    g_Fixture = new Fixture();
    Fixture& f = *g_Fixture;
    f.device = new RecordingGfxDevice();
    // Logging and keeping draws are switched off, so the recording device adds as little as
    // possible to the timed batching.
    f.device->SetLogging(false);
    f.device->SetKeepDraws(false);
    SetCurrentGfxDevice(f.device);
    // Each channel is bound to itself, so the vertices are fed through without remapping. The
    // resulting source mask is used again for the upload below.
    for (int channel : {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelTexCoord0})
        f.channels.Bind(channel, channel);

    std::vector<Vector3f> positions(kVertices), normals(kVertices, Vector3f(0, 1, 0));
    std::vector<float> uv(kVertices * 2, 0.5f);
    std::vector<uint32_t> indices;
    // Triangles start at every second vertex: (0, 1, 2), (2, 3, 4) and so on up to (196, 197,
    // 198). That makes 99 triangles or 297 indices, and the bound keeps i + 2 inside the 200
    // vertices.
    for (uint32_t i = 0; i + 2 < uint32_t(kVertices); i += 2)
        indices.insert(indices.end(), {i, i + 1, i + 2});
    for (int m = 0; m < kMeshes; ++m)
    {
        // Only the positions differ between meshes, with y set to the mesh number. Normals and
        // texture coordinates are the same for all.
        for (int v = 0; v < kVertices; ++v)
            positions[size_t(v)] = Vector3f(float(v), float(m), 0);
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        mesh->SetVertices(positions.data(), kVertices);
        mesh->SetNormals(normals.data(), kVertices);
        mesh->SetUvs(0, uv.data(), 2, kVertices);
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
        f.meshes.push_back(mesh);
        GameObject* gameObject = CreateGameObject("batched", "Transform", nullptr);
        f.objects.push_back(gameObject);
        EngineString error;
        auto* renderer = static_cast<MeshRenderer*>(
            AddComponentOfClass(*gameObject, MeshRenderer::kClassID, nullptr, error));
        renderer->SetSharedMeshID(mesh->GetInstanceID());
        RenderBatchEntry entry;
        entry.worldMatrix = Matrix4x4f::identity;
        // Element 12 is the x translation, so mesh m is moved m units along x and each entry has a
        // matrix of its own.
        entry.worldMatrix[12] = float(m);
        entry.renderer = renderer;
        f.entries.push_back(entry);
        // The collected buffers are not used. The call is made for its effect on the mesh, so the
        // first timed iteration does not pay for it.
        MeshDrawBuffers buffers;
        mesh->CollectVertexStreams(buffers, f.channels.sourceMask, nullptr, false); // upload once
    }

    std::mt19937 random(11);
    f.sortObjects.resize(kSortEntries);
    f.sortEntries.resize(kSortEntries);
    // Queue, lightmap and static batch take just 4, 8 and 4 values, or 128 combinations, so about
    // 78 of the 10,000 entries share each one. The distance runs from 0 to 999.99 and separates
    // most of the rest.
    for (int i = 0; i < kSortEntries; ++i)
    {
        RenderObject& o = f.sortObjects[size_t(i)];
        o.renderQueue = int16_t(2000 + random() % 4);
        o.sortDistance = float(random() % 100000) * 0.01f;
        o.lightmapIndices = random() % 8;
        o.staticBatchID = int32_t(random() % 4);
        // The entry carries the index of its object in sortObjects, so the two arrays must keep
        // matching. The low bit is random, while the first-pass flag is set on each entry.
        f.sortEntries[size_t(i)] = {nullptr, i, uint32_t(random() % 2) | ForwardPassEntry::kFirstPass};
    }
}

void TearDownFixture()
{
    // Objects are destroyed before the meshes their renderers refer to.
    for (GameObject* gameObject : g_Fixture->objects)
        DestroyGameObjectHierarchy(*gameObject);
    for (Mesh* mesh : g_Fixture->meshes)
        DestroyObjectUnchecked(mesh);
    // The device stops being the current one before it is deleted, so nothing can reach it through
    // the global pointer.
    SetCurrentGfxDevice(nullptr);
    delete g_Fixture->device;
    delete g_Fixture;
    DestroyJobQueue();
}

void BM_DynamicBatching(benchmark::State& state)
{
    Fixture& f = *g_Fixture;
    // The batch points into the fixture's entries and copies nothing, so the vector must not grow
    // while it is in use.
    RenderBatch batch{f.entries.data(), int(f.entries.size()), true};
    for (auto _ : state)
    {
        RenderMeshRendererBatch(batch, &f.channels, true);
        // The dynamic buffer's frame ends in each iteration, as it would once per rendered frame,
        // and its cost is part of the measurement.
        f.device->DynamicVBOFrameEnd(0);
        benchmark::ClobberMemory();
    }
    // Each iteration counts 1,000 x 200 = 200,000 vertices, the same as in the strided benchmark,
    // so the item rates compare directly.
    state.SetItemsProcessed(state.iterations() * kMeshes * kVertices);
}
BENCHMARK(BM_DynamicBatching)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same vertices through the strided kernel (position, normal, 8 copied
// bytes) into one scratch block.
void BM_StridedKernels(benchmark::State& state)
{
    Fixture& f = *g_Fixture;
    // A vertex takes 12 bytes of position, 12 of normal and 8 of texture coordinate, so 200
    // vertices need 6,400 bytes. Each mesh overwrites the one before.
    std::vector<uint8_t> out(size_t(kVertices) * 32);
    for (auto _ : state)
    {
        for (int m = 0; m < kMeshes; ++m)
        {
            VertexStreamSource source;
            f.meshes[size_t(m)]->GetVertexStreamSource(source);
            const uint8_t* src = source.data + source.streams[0].offset;
            // The texture coordinates may sit in another stream than the positions, so their
            // address and stride come from the stream their channel names.
            const ChannelInfo& uv = source.channels[kVertexChannelTexCoord0];
            const uint8_t* extra = source.data + source.streams[uv.stream].offset + uv.offset;
            // The 12 is the offset of the normal, which follows three floats of position. The 8 is
            // the size of the two texture floats copied as they are.
            TransformVerticesStrided(out.data(), f.entries[size_t(m)].worldMatrix, kVertices, src, 12, -1,
                                     source.streams[0].stride, extra, source.streams[uv.stream].stride, 8, 0);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshes * kVertices);
}
BENCHMARK(BM_StridedKernels)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ForwardSort(benchmark::State& state)
{
    Fixture& f = *g_Fixture;
    ForwardSortContext context{f.sortObjects.data(), true};
    // The vector lives outside the loop, so its memory is allocated once and reused by the copies.
    std::vector<ForwardPassEntry> entries;
    ForwardPassSorter sorter;
    for (auto _ : state)
    {
        // Sorting is done in place, so each iteration starts from the unsorted entries again.
        // Without the copy, all iterations after the first would sort sorted data. BM_StdSort pays
        // for the same copy.
        entries = f.sortEntries;
        sorter.Sort(entries.data(), int(entries.size()), context, true);
        // The sort may still be running in jobs when Sort returns. Waiting puts all of its work in
        // the timing and keeps the next copy from overwriting entries in use.
        sorter.Wait();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ForwardSort)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StdSort(benchmark::State& state)
{
    Fixture& f = *g_Fixture;
    ForwardSortContext context{f.sortObjects.data(), true};
    std::vector<ForwardPassEntry> entries;
    for (auto _ : state)
    {
        entries = f.sortEntries;
        // This orders by ForwardOpaqueLess over the same context, on the calling thread alone.
        std::sort(entries.begin(), entries.end(),
                  [&](const ForwardPassEntry& a, const ForwardPassEntry& b)
                  { return ForwardOpaqueLess(context, a, b); });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StdSort)->UseRealTime()->Unit(benchmark::kMicrosecond);

const BenchRatio kRatios[] = {
    {"dynamic batching of 1,000 200-vertex meshes vs the strided kernels over the same vertices",
     "BM_DynamicBatching/real_time", "BM_StridedKernels/real_time", 0},
    {"forward sort of 10,000 entries vs std::sort", "BM_ForwardSort/real_time", "BM_StdSort/real_time", 0},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildFixture, TearDownFixture, PersistenceStartUp(), SceneStartUp(),
                                 GfxDeviceStartUp(), MeshStartUp(), RenderersStartUp())
