// A plain sprite's switch to a record of the same shape (SetSpriteIndex's
// vertex-only path: positions, normals, tangents and uvs written to the mesh,
// its bounds, the material, the collider and the switch event) against the
// same mesh writes made directly: 100 sprites on the real scene, each switched
// ten times a run through eight quads of one shape, 1,000 switches in all.
// The direct side writes the same records' vertices into another sprite's
// mesh, the same way. Timed alternately in one thread; the ratio is the
// switch's own cost.
#include <cstdio>
#include <cstdlib>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::px2dBaseSprite;
using game::px2dRuntimeCollectionBuilder;
using game::px2dSprite;
using game::px2dSpriteCollectionData;
using game::px2dSpriteRecord;
using System::String;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;
using TavroEngine::Vector4;

constexpr int kSprites = 100;
constexpr int kSwitchesEach = 10;
constexpr int kRecords = 8;

px2dSpriteCollectionData* g_Collection = nullptr;
pravik::Array<px2dSprite*>* g_Sprites = nullptr;
pravik::Array<px2dSprite*>* g_Direct = nullptr;

TavroEngine::GameObject* DrawnObject()
{
    auto* gameObject = pravik::New<TavroEngine::GameObject>(String::New("sprite"));
    gameObject->AddComponent<TavroEngine::MeshFilter>();
    gameObject->AddComponent<TavroEngine::MeshRenderer>();
    return gameObject;
}

void SetUp()
{
    LoadBenchScriptManager("tavro_sprite_switch_bench", {game::kGameImage});
    // Eight quads of one shape: 32 x 32 texels at different places of one
    // 256 x 256 texture.
    auto* holder = pravik::New<TavroEngine::GameObject>(String::New("collection"));
    g_Collection = holder->AddComponent<px2dSpriteCollectionData>();
    g_Collection->spriteRecords = pravik::Array<px2dSpriteRecord*>::New(kRecords);
    for (int i = 0; i < kRecords; ++i)
    {
        Rect region(float(32 * i), 0, 32, 32);
        g_Collection->spriteRecords->Data()[i] = px2dRuntimeCollectionBuilder::BuildRecord(
            String::New("quad"), false, 256, 256, 0.01f, region, region, Vector2(16.0f + float(i), 16));
    }
    g_Collection->materialList = pravik::Array<TavroEngine::Material*>::New(0);
    g_Collection->collectionName = String::New("switch collection");
    g_Collection->formatVersion = 3;
    pravik_gchandle_new(g_Collection, true);

    g_Sprites = pravik::Array<px2dSprite*>::New(kSprites);
    for (int i = 0; i < kSprites; ++i)
        g_Sprites->Data()[i] = px2dBaseSprite::AttachSprite<px2dSprite>(DrawnObject(), g_Collection, 0);
    pravik_gchandle_new(g_Sprites, true);
    g_Direct = pravik::Array<px2dSprite*>::New(kSprites);
    for (int i = 0; i < kSprites; ++i)
        g_Direct->Data()[i] = px2dBaseSprite::AttachSprite<px2dSprite>(DrawnObject(), g_Collection, 0);
    pravik_gchandle_new(g_Direct, true);

    // The switch must take the vertex-only path: the arrays stay the sprite's own.
    pravik::Array<Vector3>* before = g_Sprites->Data()[0]->meshPositions;
    g_Sprites->Data()[0]->SetSpriteIndex(1);
    if (g_Sprites->Data()[0]->meshPositions != before || g_Sprites->Data()[0]->GetSpriteIndex() != 1)
    {
        std::fputs("A same-shaped switch rebuilt the sprite's arrays.\n", stderr);
        std::exit(1);
    }
    g_Sprites->Data()[0]->SetSpriteIndex(0);
}

// The record a sprite goes to at switch k of a run: one on from the last, so
// every switch changes the record (the last of a run, k = 9, is two on from
// 0, and the next run's first one on from 0).
int RecordFor(int sprite, int k)
{
    return (sprite + k + 1) % kRecords;
}

void Switches()
{
    for (int k = 0; k < kSwitchesEach; ++k)
        for (int i = 0; i < kSprites; ++i)
            g_Sprites->Data()[i]->SetSpriteIndex(RecordFor(i, k));
}

// What the vertex-only path writes, written directly into other sprites'
// meshes and arrays.
void DirectWrites()
{
    for (int k = 0; k < kSwitchesEach; ++k)
        for (int i = 0; i < kSprites; ++i)
        {
            px2dSprite* sprite = g_Direct->Data()[i];
            TavroEngine::Mesh* mesh = sprite->mesh;
            pravik::Array<Vector3>* positions = sprite->meshPositions;
            pravik::Array<Vector3>* normals = sprite->meshNormals;
            pravik::Array<Vector4>* tangents = sprite->meshTangents;
            px2dSpriteRecord* record = g_Collection->spriteRecords->Data()[RecordFor(i, k)];
            const Vector3* source = record->vertexPositions->Data();
            for (uint32_t v = 0; v < positions->Length(); ++v)
                positions->Data()[v] = Vector3::Scale(source[v], sprite->spriteScale);
            mesh->set_vertices(positions);
            // Plain quads carry no normals or tangents, and each record has
            // its own uvs: the same writes the sprite must make, no fewer.
            if (normals != nullptr && normals->Length() != 0)
                mesh->set_normals(normals);
            if (tangents != nullptr && tangents->Length() != 0)
                mesh->set_tangents(tangents);
            mesh->set_uv(record->vertexUvs);
            const Vector3* bounds = record->trimmedBounds->Data();
            mesh->set_bounds(
                px2dBaseSprite::MeshBoundsForOrder(TavroEngine::Bounds(bounds[0], bounds[1]), 0));
        }
}

void BM_SameShapedSwitchesBesideDirectMeshWrites(benchmark::State& state)
{
    RunBeside(
        state, 1, 1, "direct_ns", [] { Switches(); }, [] { DirectWrites(); });
    state.SetItemsProcessed(state.iterations() * kSprites * kSwitchesEach);
}

const BenchRatio kRatios[] = {
    {"1,000 same-shaped SetSpriteIndex switches vs the same mesh writes made directly",
     "BM_SameShapedSwitchesBesideDirectMeshWrites/manual_time", "direct_ns", 1.5, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

BENCHMARK(BM_SameShapedSwitchesBesideDirectMeshWrites)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), PhysicsStartUp(), PhysicsBindingsStartUp(),
                                 ManagedRuntimeStartUp())
