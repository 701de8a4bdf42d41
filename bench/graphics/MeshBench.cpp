// A 65,535-vertex mesh with every channel and four-bone weights: decoding its
// compressed form against copying the bytes it decodes to, and reading its
// plain serialized form against copying the same bytes.

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/CompressedMesh.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/serialize/CopySerialized.h"
#include "runtime/scene/SceneModule.h"

namespace
{
// Divisible by three, so the index loop uses every vertex exactly once, in 21845 triangles; the
// highest index is 65534.
constexpr uint32_t kVertexCount = 65535;

struct Fixture
{
    // Owned, yet the struct has no destructor to free it: TearDownFixture deletes the mesh before
    // the fixture that holds the pointer.
    Mesh* mesh = nullptr;
    CompressedMesh compressed;
    dynamic_array<uint8_t> plainBytes{kMemTempAlloc};
    // Size of the mesh once decompressed, measured in BuildFixture; it sets how much the memcpy
    // peer copies.
    size_t decodedBytes = 0;
};
Fixture* g_Fixture = nullptr;

// Fills one mesh, stores it both compressed and plainly serialized, then decodes the compressed
// form once to learn its size. The benchmarks only read what is built here.
void BuildFixture()
{
    g_Fixture = new Fixture();
    Mesh* mesh = new Mesh(kMemBaseObject, kCreateObjectFromNonMainThread);
    uint32_t n = kVertexCount;
    std::vector<Vector3f> positions(n), normals(n);
    std::vector<float> tangents(size_t(n) * 4), uvs(size_t(n) * 2);
    std::vector<ColorRGBA> colors(n);
    std::vector<BoneInfluence> weights(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        // Runs from 0 to just under 1 (65534 / 65535), so the attributes derived from it change
        // smoothly from vertex to vertex.
        float t = float(i) / float(n);
        positions[i] = Vector3f(t * 10.0f, std::sin(t * 40.0f), t * t);
        normals[i] = Normalize(Vector3f(std::cos(t * 9.0f), std::sin(t * 9.0f), 0.3f));
        // Only x and w are set; y and z keep the vector's zeros. The sign in w alternates, -1 for
        // even vertices and 1 for odd ones.
        tangents[i * 4] = 1, tangents[i * 4 + 3] = i % 2 ? 1.0f : -1.0f;
        uvs[i * 2] = t, uvs[i * 2 + 1] = 1.0f - t;
        // The low and high byte of the index give every vertex its own colour: vertex 300 gets red
        // 44 and green 1.
        colors[i] = ColorRGBA(uint8_t(i), uint8_t(i >> 8), 128, 255);
        weights[i].weight[0] = 0.4f, weights[i].weight[1] = 0.3f, weights[i].weight[2] = 0.2f;
        weights[i].weight[3] = 0.1f;
        // Four consecutive bones out of 32, wrapping at the end: vertex 30 uses bones 30, 31, 0
        // and 1. The weights above add up to 1.
        for (int k = 0; k < 4; ++k)
            weights[i].boneIndex[k] = int32_t((i + uint32_t(k)) % 32);
    }
    mesh->SetVertices(positions.data(), n);
    mesh->SetNormals(normals.data(), n);
    mesh->SetTangents(tangents.data(), n);
    mesh->SetColors32(colors.data(), n);
    for (int set = 0; set < 4; ++set)
        mesh->SetUvs(set, uvs.data(), 2, n);
    std::vector<uint32_t> indices;
    // Testing i + 2 keeps the whole triple in range; the last one is 65532, 65533, 65534.
    for (uint32_t i = 0; i + 2 < n; i += 3)
        indices.insert(indices.end(), {i, i + 1, i + 2});
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    mesh->SetBoneWeights(weights.data(), n);
    CompressMesh(g_Fixture->compressed, *mesh, GetMeshCompressionBits(1));
    WriteObjectToVector(*mesh, g_Fixture->plainBytes, 0);
    Mesh decoded(kMemBaseObject, kCreateObjectFromNonMainThread);
    DecompressMesh(g_Fixture->compressed, decoded);
    // The skin is counted in elements and so scaled by the element size, while the other two sizes
    // are added as they are.
    g_Fixture->decodedBytes = decoded.GetVertexData().GetDataSize() +
                              decoded.GetSharedData().indexBuffer.size() +
                              decoded.GetSharedData().skin.size() * sizeof(BoneInfluence);
    g_Fixture->mesh = mesh;
}

void TearDownFixture()
{
    delete g_Fixture->mesh;
    delete g_Fixture;
}

void DecompressAgainstMemcpy(benchmark::State& state)
{
    // Both buffers are allocated and filled before timing, so the peer's time is the copy alone.
    std::vector<uint8_t> source(g_Fixture->decodedBytes, 1), destination(g_Fixture->decodedBytes);
    // One target serves all iterations, which keeps the construction and destruction of a Mesh out
    // of the measured time.
    Mesh target(kMemBaseObject, kCreateObjectFromNonMainThread);
    RunAgainstPeer(
        state, [&] { DecompressMesh(g_Fixture->compressed, target); },
        [&] { std::memcpy(destination.data(), source.data(), source.size()); });
    // With this counter a time per iteration can be turned into bytes per second.
    state.counters["bytes"] = double(g_Fixture->decodedBytes);
}
BENCHMARK(DecompressAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

void ReadPlainAgainstMemcpy(benchmark::State& state)
{
    // A reference, not a copy: the reader and the memcpy peer go over the very same bytes.
    const dynamic_array<uint8_t>& bytes = g_Fixture->plainBytes;
    std::vector<uint8_t> destination(bytes.size());
    Mesh target(kMemBaseObject, kCreateObjectFromNonMainThread);
    RunAgainstPeer(
        state, [&] { ReadObjectFromVector(target, bytes, 0); },
        [&] { std::memcpy(destination.data(), bytes.data(), bytes.size()); });
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(ReadPlainAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
// The names have to match the registered functions plus the "/manual_time" suffix that
// UseManualTime adds.
const BenchRatio kRatios[] = {
    PeerRatio("compressed 65,535-vertex mesh decoded vs memcpy", "DecompressAgainstMemcpy/manual_time", 0),
    PeerRatio("plain 65,535-vertex mesh read vs memcpy", "ReadPlainAgainstMemcpy/manual_time", 0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildFixture, TearDownFixture, PersistenceStartUp(), SceneStartUp(),
                                 GfxDeviceStartUp(), MeshStartUp())
