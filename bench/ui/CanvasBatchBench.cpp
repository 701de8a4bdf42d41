// The canvas's batch rebuild of 10,000 quads under one overlay canvas, every
// job stage (conversion, depth sort, batch build and the geometry job writing
// the canvas buffers), against the device's dynamic batcher transforming and
// drawing the same 10,000 quad meshes (4 vertices, 6 indices each) as the
// renderers' dynamic batching does, timed beside
// each other on the recording device (which keeps no copies of draws here).
#include <cstdio>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/BatchVertexTransform.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasBatchData.h"
#include "runtime/ui/CanvasManager.h"
#include "runtime/ui/CanvasRenderer.h"
#include "runtime/ui/UILibrary.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// Sets the number of elements, meshes and matrices on both sides and the capacity given to the
// batcher. The ratio's label spells out 10,000, so it must change with this value.
constexpr int kQuads = 10000;
constexpr int kColumns = 100;
// With a gap of 1, the pitch is 7. The last column starts at 99 * 7 - 350 = 343 and ends at 349,
// so the quads never overlap and the grid spans about 700 units.
constexpr float kSide = 6.0f;

RecordingGfxDevice* g_Device = nullptr;
ScopedCurrentGfxDevice* g_Current = nullptr;
ScopedTestScreen* g_Screen = nullptr;
GameObject* g_Root = nullptr;
UI::Canvas* g_Canvas = nullptr;
Material* g_Material = nullptr;
std::vector<Mesh*> g_Meshes;

// The dynamic batcher's side: each quad's world matrix.
std::vector<Matrix4x4f> g_Matrices;
// The three channels SetUp fills on each mesh. The same mask gives the vertex size and the batch
// layout in DynamicBatch, so the two must stay in step.
constexpr ChannelMask kChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

// Lower-left corner of quad i, filled row by row: quad 205 is column 5, row 2, so x = 35 - 350 =
// -315 and y = 14 - 350 = -336. Both the elements and the batcher's matrices use it, which keeps
// the two sides drawing the same layout.
Vector2f QuadOrigin(int i)
{
    return Vector2f(float(i % kColumns) * (kSide + 1.0f) - 350.0f,
                    float(i / kColumns) * (kSide + 1.0f) - 350.0f);
}

void SetUp()
{
    g_Screen = new ScopedTestScreen(800, 800);
    g_Device = new RecordingGfxDevice();
    g_Device->SetKeepDraws(false);
    g_Current = new ScopedCurrentGfxDevice(g_Device);
    g_Material = static_cast<Material*>(CreateObjectOfClass(Material::kClassID));

    g_Root = CreateGameObject("UI", "RectTransform", nullptr);
    EngineString error;
    g_Canvas = static_cast<UI::Canvas*>(AddComponentByName(*g_Root, "Canvas", error));
    g_Canvas->SetRenderMode(UI::kScreenSpaceOverlay);
    // The corners run round the square from the origin, and the uvs follow the same order. The two
    // triangles further down, 0-1-2 and 2-3-0, share the diagonal from corner 0 to corner 2.
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(0, kSide, 0), Vector3f(kSide, kSide, 0),
                                 Vector3f(kSide, 0, 0)};
    const float uvs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    const ColorRGBAf white(1, 1, 1, 1);
    const ColorRGBAf colors[4] = {white, white, white, white};
    for (int i = 0; i < kQuads; ++i)
    {
        GameObject* element = CreateGameObject("Quad", "RectTransform", nullptr);
        element->FindTransform()->SetParent(g_Root->FindTransform());
        const Vector2f origin = QuadOrigin(i);
        // Set once the element has its parent, so the position is given in the root's space.
        element->FindTransform()->SetLocalPosition(Vector3f(origin.x, origin.y, 0));
        auto* renderer =
            static_cast<UI::CanvasRenderer*>(AddComponentByName(*element, "CanvasRenderer", error));
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        mesh->SetVertices(corners, 4);
        mesh->SetColors(colors, 4);
        mesh->SetUv(0, uvs, 4);
        const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
        mesh->SetTriangles(indices, 6, 0);
        mesh->RecalculateBounds();
        // The position in this list is the quad's number; DynamicBatch pairs entry i with matrix
        // i.
        g_Meshes.push_back(mesh);
        renderer->SetMesh(mesh);
        renderer->SetMaterialCount(1);
        // One material serves all the renderers, so no change of material separates the quads.
        renderer->SetMaterial(g_Material, 0);
    }
    // One full update outside the timing fills the instruction list that RebuildCanvas reads. The
    // wait makes sure the jobs of this update are finished before any timed rebuild starts.
    UI::UpdateCanvasRectTransforms();
    UI::UpdateCanvases();
    UI::WaitForCanvasJobs(*g_Canvas);

    for (int i = 0; i < kQuads; ++i)
    {
        Matrix4x4f matrix = Matrix4x4f::identity;
        const Vector2f origin = QuadOrigin(i);
        // Elements 12 and 13 hold the x and y translation; the rest stays identity, so quad 205 is
        // moved by (-315, -336) without turning or scaling.
        matrix[12] = origin.x;
        matrix[13] = origin.y;
        g_Matrices.push_back(matrix);
    }
}

void TearDown()
{
    // The root goes first, because its elements' renderers use the meshes and the material. The
    // device stays current until all the objects are gone, then the scopes are deleted in the
    // reverse of their creation.
    DestroyObjectWithChecks(g_Root, true);
    for (Mesh* mesh : g_Meshes)
        DestroyObjectUnchecked(mesh);
    DestroyObjectUnchecked(g_Material);
    delete g_Current;
    delete g_Device;
    delete g_Screen;
}

// Rebuilds from the instruction list left by SetUp, so gathering the instructions is not part of
// the time.
void RebuildCanvas()
{
    UI::CanvasInstructionList& list = g_Canvas->GetInstructionList();
    UI::RebuildParams params;
    params.bucketSize = g_Canvas->GetEffectiveBucketSize();
    params.depthCellSize = g_Canvas->GetDepthCellSize();
    UI::RebuildBatches(*g_Canvas, int(list.Instructions().size()), list.Instructions().data(),
                       list.vertexTotal, list.indexTotal, params, 1.0f);
    // The wait belongs to the measured work: without it the time would leave out whatever the jobs
    // still had to do, and the next rebuild could start while they run.
    UI::WaitForCanvasJobs(*g_Canvas);
    benchmark::DoNotOptimize(g_Canvas->GetBatchData().subBatches.data());
}

// As the renderers' dynamic batching draws meshes: each quad's own mesh, its
// stream source made on the way, through its element's matrix.
void DynamicBatch()
{
    VertexChannelBindings bindings;
    // Every mesh is built with the same channels, so the first one's vertex size holds for the
    // whole batch.
    VertexStreamSource first;
    g_Meshes[0]->GetVertexStreamSource(first);
    const int stride = GetBatchVertexSize(first, kChannels, 0);
    // Room for 40,000 vertices and 60,000 indices, exactly what the loop adds. Meshes with more
    // than 4 vertices or 6 indices would need larger totals here.
    g_Device->BeginDynamicBatch(bindings, stride, kChannels, nullptr, kQuads * 4, kQuads * 6,
                                kPrimitiveTriangles);
    for (int i = 0; i < kQuads; ++i)
    {
        const Mesh& mesh = *g_Meshes[size_t(i)];
        VertexStreamSource source;
        mesh.GetVertexStreamSource(source);
        const SubMesh& subMesh = mesh.GetSubMesh(0);
        g_Device->DynamicBatchMesh(g_Matrices[size_t(i)], source, int(subMesh.firstVertex),
                                   int(subMesh.vertexCount), mesh.GetSubMeshIndexPointer(0),
                                   int(subMesh.indexCount), 0);
    }
    g_Device->EndDynamicBatch(0);
    // Empties the device's record of calls, which would otherwise grow with each iteration.
    g_Device->ClearCalls();
}

void BM_CanvasBatchesBesideDynamicBatcher(benchmark::State& state)
{
    // The rebuild is the measured side and the batcher the reference, whose time is reported under
    // the name that kRatios looks up.
    RunBeside(
        state, 1, 1, "dynamic_ns", [] { RebuildCanvas(); }, [] { DynamicBatch(); });
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// The benchmark name carries the suffix that UseManualTime adds, and the counter name must match
// the one given to RunBeside. At a limit of 1.5, a batcher time of 2 ms allows the rebuild 3 ms.
const BenchRatio kRatios[] = {
    {"Canvas batch rebuild of 10,000 quads (all job stages) vs the dynamic batcher drawing them",
     "BM_CanvasBatchesBesideDynamicBatcher/manual_time", "dynamic_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_CanvasBatchesBesideDynamicBatcher)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, TearDown, PersistenceStartUp(), SettingsStartUp(),
                                 SceneStartUp(), ScriptingStartUp(), GfxDeviceStartUp(), TextureStartUp(),
                                 MeshStartUp(), ShadersStartUp(), RenderersStartUp(), CameraStartUp(),
                                 UIStartUp())
