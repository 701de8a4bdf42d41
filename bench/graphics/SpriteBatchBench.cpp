// The sprite renderer's batched draw of 2,000 quad sprites against the
// dynamic batch of the same quads as mesh renderers (position, colour, uv), on
// the recording device, timed beside each other in one thread.
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/sprites/SpriteRenderer.h"
#include "runtime/graphics/sprites/SpritesLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
constexpr int kQuads = 2000;

// The scene for both sides. spriteEntries[i] and meshEntries[i] describe the same quad at the same
// place, one through a SpriteRenderer and the other through a MeshRenderer.
struct SpriteFixture
{
    RecordingGfxDevice* device = nullptr;
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;
    Mesh* quad = nullptr;
    std::vector<GameObject*> objects;
    std::vector<RenderBatchEntry> spriteEntries;
    std::vector<RenderBatchEntry> meshEntries;
    VertexChannelBindings channels;
};
SpriteFixture* g_Sprites = nullptr;

// Makes a game object with one renderer and records it for teardown. The static_cast is unchecked,
// so classID must be the class ID of T.
template <class T> T* AddRenderer(SpriteFixture& f, int classID)
{
    GameObject* gameObject = CreateGameObject("quad", "Transform", nullptr);
    f.objects.push_back(gameObject);
    EngineString error;
    return static_cast<T*>(AddComponentOfClass(*gameObject, classID, nullptr, error));
}

// Builds one sprite and a mesh copied from its render data, then 2,000 renderers of each. The
// device is made current before the texture, sprite and mesh exist.
void BuildSpriteFixture()
{
    CreateJobQueue();
    g_Sprites = new SpriteFixture();
    SpriteFixture& f = *g_Sprites;
    f.device = new RecordingGfxDevice();
    // Logging and kept draws are off so that recording adds neither time nor growing memory to the
    // runs.
    f.device->SetLogging(false);
    f.device->SetKeepDraws(false);
    SetCurrentGfxDevice(f.device);
    // Binds each of the three channels to itself. Both batches are given this same set, so they
    // write the same vertex layout.
    for (int channel : {kVertexChannelPosition, kVertexChannelColor, kVertexChannelTexCoord0})
        f.channels.Bind(channel, channel);

    f.texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    f.texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, -1, 0);
    f.sprite = static_cast<Sprite*>(CreateObjectOfClass(Sprite::kClassID));
    f.sprite->CreateFromTexture(f.texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, 0,
                                Vector4f(0, 0, 0, 0), false, nullptr);
    // Runs before the render data is read below, since the mesh is copied from it.
    f.sprite->OnLoaded(0);

    // The same four corners, colours and uvs as a mesh.
    const SharedSpriteRenderData& data = *f.sprite->GetRenderData().GetSharedData();
    std::vector<Vector3f> positions;
    std::vector<float> uv;
    // One opaque white per corner. The literal 4 here and in the Set calls below relies on the
    // sprite having exactly four vertices.
    std::vector<ColorRGBA> colors(4, ColorRGBA(255, 255, 255, 255));
    for (const SpriteVertex& v : data.vertices)
    {
        positions.push_back(v.pos);
        uv.insert(uv.end(), {v.uv.x, v.uv.y});
    }
    // Copied into 32-bit integers because that is the pointer type handed to SetTriangles.
    std::vector<uint32_t> indices(data.indices.begin(), data.indices.end());
    f.quad = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
    f.quad->SetVertices(positions.data(), 4);
    f.quad->SetColors32(colors.data(), 4);
    f.quad->SetUvs(0, uv.data(), 2, 4);
    f.quad->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    MeshDrawBuffers buffers;
    f.quad->CollectVertexStreams(buffers, f.channels.sourceMask, nullptr, false); // upload once

    for (int i = 0; i < kQuads; ++i)
    {
        RenderBatchEntry entry;
        entry.worldMatrix = Matrix4x4f::identity;
        // Elements 12 and 13 are the x and y translation of a column-major matrix. Quads stand in
        // rows of 50, one unit apart: i = 123 gives x = 23 and y = 2, and 2,000 quads fill 40
        // rows.
        entry.worldMatrix[12] = float(i % 50);
        entry.worldMatrix[13] = float(i / 50);
        auto* sprite = AddRenderer<SpriteRenderer>(f, SpriteRenderer::kClassID);
        sprite->SetSprite(f.sprite->GetInstanceID());
        entry.renderer = sprite;
        f.spriteEntries.push_back(entry);
        auto* mesh = AddRenderer<MeshRenderer>(f, MeshRenderer::kClassID);
        mesh->SetSharedMeshID(f.quad->GetInstanceID());
        // The entry is reused with just its renderer swapped, which keeps the matrices of the two
        // lists identical.
        entry.renderer = mesh;
        f.meshEntries.push_back(entry);
    }
}

// Users go before what they use: the renderers first, then the mesh and the sprite, then the
// texture the sprite was made from. The device stays current until all of them are gone, and is
// unset before it is deleted.
void TearDownSpriteFixture()
{
    for (GameObject* gameObject : g_Sprites->objects)
        DestroyGameObjectHierarchy(*gameObject);
    DestroyObjectUnchecked(g_Sprites->quad);
    DestroyObjectUnchecked(g_Sprites->sprite);
    DestroyObjectUnchecked(g_Sprites->texture);
    SetCurrentGfxDevice(nullptr);
    delete g_Sprites->device;
    delete g_Sprites;
    DestroyJobQueue();
}

void SpriteBatchBesideMeshBatch(benchmark::State& state)
{
    SpriteFixture& f = *g_Sprites;
    // Both batches point into the fixture's vectors, so those must not grow while the benchmark
    // runs.
    RenderBatch sprites{f.spriteEntries.data(), int(f.spriteEntries.size()), true};
    RenderBatch meshes{f.meshEntries.data(), int(f.meshEntries.size()), true};
    RunBeside(
        state, 4, 1, "mesh_batch_ns",
        [&]
        {
            // The first entry's renderer merely receives the call; the batch passed to it covers
            // all 2,000 entries.
            f.spriteEntries[0].renderer->RenderMultiple(sprites, &f.channels);
            // Ends the dynamic buffers' frame after each batch, so they are reused instead of
            // growing. The mesh side does the same, so both carry this cost.
            f.device->DynamicVBOFrameEnd(0);
        },
        [&]
        {
            RenderMeshRendererBatch(meshes, &f.channels, true);
            f.device->DynamicVBOFrameEnd(0);
        });
    state.SetItemsProcessed(state.iterations() * kQuads);
}
// Manual time, because one iteration runs both sides and the library's own timer could not tell
// them apart.
BENCHMARK(SpriteBatchBesideMeshBatch)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The second name is not a benchmark but the label passed to RunBeside, so the two strings must
// stay equal. The first carries the "/manual_time" that UseManualTime adds.
const BenchRatio kRatios[] = {
    {"RenderMultiple of 2,000 quad sprites vs the dynamic batch of the same quads as meshes",
     "SpriteBatchBesideMeshBatch/manual_time", "mesh_batch_ns", 1.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildSpriteFixture, TearDownSpriteFixture, PersistenceStartUp(),
                                 SceneStartUp(), ScriptingStartUp(), GfxDeviceStartUp(), TextureStartUp(),
                                 MeshStartUp(), ShadersStartUp(), RenderersStartUp(), SpritesStartUp())
