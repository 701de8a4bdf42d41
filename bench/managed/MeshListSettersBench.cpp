// The mesh list setters (vertices, texture coordinates, colours, triangles)
// for 1,000 quads through the bridge, against a memcpy of the same bytes.
// Prints "x_peer": the setters' time over the copies'.
#include "bench/support/BenchMain.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "managed/engine/rendering/Mesh.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using namespace TavroEngine;
// Shortens the managed list's name; the setters below take these lists directly.
template <typename T> using List = System::Collections::Generic::List<T>;

constexpr int kQuads = 1000;

// Kept reachable by the collector through these statics.
TavroEngine::Mesh* g_Mesh = nullptr;
// Vertices, texture coordinates and colours run in parallel, four entries to a quad, while the
// triangle list holds six indices to a quad.
List<Vector3>* g_Vertices = nullptr;
List<Vector2>* g_Uvs = nullptr;
List<Color32>* g_Colors = nullptr;
List<int32_t>* g_Triangles = nullptr;

// Fills the four lists once and checks that the native mesh accepts them. The benchmark only reads
// the lists afterwards.
void SetUp()
{
    g_Mesh = pravik::New<TavroEngine::Mesh>();
    // Spare capacity, as a list reused every frame has: only the counts count.
    g_Vertices = pravik::New<List<Vector3>>(kQuads * 4 + 64);
    g_Uvs = pravik::New<List<Vector2>>(kQuads * 4 + 64);
    g_Colors = pravik::New<List<Color32>>(kQuads * 4 + 64);
    g_Triangles = pravik::New<List<int32_t>>(kQuads * 6 + 64);
    for (int q = 0; q < kQuads; ++q)
    {
        // Lays the quads out 40 to a row: quad 85 starts at x = 5, y = 2.
        float x = float(q % 40), y = float(q / 40);
        // The corner order is lower left, lower right, upper left, upper right, and the index
        // pattern below depends on it.
        g_Vertices->Add(Vector3(x, y, 0));
        g_Vertices->Add(Vector3(x + 1, y, 0));
        g_Vertices->Add(Vector3(x, y + 1, 0));
        g_Vertices->Add(Vector3(x + 1, y + 1, 0));
        g_Uvs->Add(Vector2(0, 0));
        g_Uvs->Add(Vector2(1, 0));
        g_Uvs->Add(Vector2(0, 1));
        g_Uvs->Add(Vector2(1, 1));
        for (int c = 0; c < 4; ++c)
            g_Colors->Add(Color32(255, 255, 255, 255));
        int32_t base = q * 4;
        // Two triangles that share the edge between corners 1 and 2. Quad 3 has base 12 and gives
        // 12, 14, 13 and 14, 15, 13.
        for (int32_t index : {0, 2, 1, 2, 3, 1})
            g_Triangles->Add(base + index);
    }
    // Vertices go in first, because the triangle indices refer to them.
    g_Mesh->SetVertices(g_Vertices);
    g_Mesh->SetTriangles(g_Triangles, 0);
    const ::Mesh* native = static_cast<const ::Mesh*>(g_Mesh->m_CachedPtr.m_value);
    // Looks at the native mesh behind the wrapper, as a setter that did nothing would make the
    // ratio look excellent. Anything but 4,000 vertices ends the run with status 1.
    if (native == nullptr || native->GetVertexCount() != uint32_t(kQuads * 4))
    {
        std::fputs("The mesh did not take the quads; the ratio would mean nothing.\n", stderr);
        std::exit(1);
    }
}

// Times the four setters against four plain copies of the same element data.
void ListSettersAgainstMemcpy(benchmark::State& state)
{
    // Sizes follow the element counts, not the lists' capacities, so the 64 spare entries are left
    // out. The four come to 48,000, 32,000, 16,000 and 24,000 bytes, 120,000 in all.
    const size_t vertexBytes = size_t(kQuads) * 4 * sizeof(Vector3);
    const size_t uvBytes = size_t(kQuads) * 4 * sizeof(Vector2);
    const size_t colorBytes = size_t(kQuads) * 4 * sizeof(Color32);
    const size_t indexBytes = size_t(kQuads) * 6 * sizeof(int32_t);
    // Allocated before timing, so the copies pay for no allocation.
    std::vector<uint8_t> vertices(vertexBytes), uvs(uvBytes), colors(colorBytes), indices(indexBytes);
    RunAgainstPeer(
        state,
        [&]
        {
            // After SetUp the mesh already has this many vertices and triangles, so each pass
            // replaces data with data of the same size. Vertices stay first, since the other lists
            // are matched to them.
            g_Mesh->SetVertices(g_Vertices);
            g_Mesh->SetUVs(0, g_Uvs);
            g_Mesh->SetColors(g_Colors);
            g_Mesh->SetTriangles(g_Triangles, 0);
        },
        [&]
        {
            // Reads the list's backing array directly; only the first 4,000 of its entries are in
            // use.
            std::memcpy(vertices.data(), g_Vertices->_items->Data(), vertexBytes);
            std::memcpy(uvs.data(), g_Uvs->_items->Data(), uvBytes);
            std::memcpy(colors.data(), g_Colors->_items->Data(), colorBytes);
            std::memcpy(indices.data(), g_Triangles->_items->Data(), indexBytes);
            benchmark::DoNotOptimize(indices.data());
        });
    // Counts the bytes of one pass, which are the same for both sides.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(vertexBytes + uvBytes + colorBytes + indexBytes));
}
BENCHMARK(ListSettersAgainstMemcpy)->UseManualTime();

} // namespace

namespace
{
const BenchRatio kRatios[] = {
    PeerRatio("mesh list setters for 1,000 quads vs memcpy", "ListSettersAgainstMemcpy/manual_time", 0),
};
} // namespace

// The mesh lives in the native engine, so the graphics libraries and their bindings are started as
// well as the managed runtime.
TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 GIStartUp(), RenderingBindingsStartUp(), ManagedRuntimeStartUp())
