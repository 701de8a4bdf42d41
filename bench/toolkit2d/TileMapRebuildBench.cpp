// A tile map of 128 x 128 tiles in blocks of 32 x 32, every tile a quad of
// one collection, on the real scene: Rebuild after writing one tile against
// RebuildAll of the whole map, timed alternately in one thread. The
// incremental build rewrites only the written tile's block (one of
// sixteen); the ratio is its time over the full build's.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchScriptManager.h"
#include "bench/support/TimedBeside.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/collections/px2dRuntimeCollectionBuilder.h"
#include "game/toolkit2d/tilemap/px2dTileMap.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/ScriptableObject.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Shader.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ScriptMapper.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace
{
using game::px2dRuntimeCollectionBuilder;
using game::px2dSpriteCollectionData;
using game::px2dSpriteRecord;
using game::px2dTileMap;
using System::String;
using TavroEngine::Rect;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Tiles along each edge. At 32 tiles to a block this gives 4 x 4 = 16 blocks, the count SetUp
// checks for, so a change here must change that check and the goal in kRatios too.
constexpr int kSide = 128;
// Records in the collection, and the modulus for each tile id written, so ids stay within 0 to 3.
// The records' regions lie side by side, 32 texels each, so 8 is the most that a 256-texel row
// holds.
constexpr int kKinds = 4;

px2dTileMap* g_Map = nullptr;
// Writes made so far. It runs on across runs and is not reset, so each run moves to another tile.
int g_Write = 0;

void SetUp()
{
    LoadBenchScriptManager("tavro_tilemap_bench", {game::kGameImage});
    // The sprite shader under its name (its properties only: nothing is
    // drawn), so that the tiles have a material and their triangles.
    auto* shaders = static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID));
    auto* shader = static_cast<::Shader*>(CreateObjectOfClass(::Shader::kClassID));
    shader->SetScript(EngineString(std::string("Shader \"") + px2dRuntimeCollectionBuilder::kShaderName +
                                   "\" { Properties { _MainTex (\"Atlas\", 2D) = \"white\" {} } "
                                   "SubShader { Pass { } } }"));
    // Registered under the same constant that the shader text declares and that Shader::Find asks
    // for below. Both this and the manager table entry must be in place before that lookup.
    shaders->AddShader(shader, EngineString(px2dRuntimeCollectionBuilder::kShaderName));
    SetManagerPtrInTable(kManagerScriptMapper, shaders);
    auto* material = pravik::New<TavroEngine::Material>(
        TavroEngine::Shader::Find(String::New(px2dRuntimeCollectionBuilder::kShaderName)));
    auto* holder = pravik::New<TavroEngine::GameObject>(String::New("collection"));
    auto* collection = holder->AddComponent<px2dSpriteCollectionData>();
    collection->spriteRecords = pravik::Array<px2dSpriteRecord*>::New(kKinds);
    for (int i = 0; i < kKinds; ++i)
    {
        // Kind 3, for example, covers texels 96 to 128 of the top or bottom row's 256.
        Rect region(float(32 * i), 0, 32, 32);
        collection->spriteRecords->Data()[i] = px2dRuntimeCollectionBuilder::BuildRecord(
            String::New("tile"), false, 256, 256, 0.01f, region, region, Vector2(16, 16));
        collection->spriteRecords->Data()[i]->sourceMaterial = material;
    }
    collection->materialList = pravik::Array<TavroEngine::Material*>::New({material});
    collection->collectionName = String::New("tile collection");
    collection->formatVersion = 3;

    auto* mapObject = pravik::New<TavroEngine::GameObject>(String::New("map"));
    g_Map = mapObject->AddComponent<px2dTileMap>();
    g_Map->setup = TavroEngine::ScriptableObject::CreateInstance<game::px2dTileMapSetup>();
    // One cell is one quad: 32 texels at 0.01 units is 0.32. The origin is half a cell back, 0.16,
    // as the records are anchored at their middle, texel 16 of 32.
    g_Map->setup->cellSize = Vector3(0.32f, 0.32f, 0);
    g_Map->setup->cellOrigin = Vector3(-0.16f, -0.16f, 0);
    g_Map->spriteSource = collection;
    g_Map->RebuildAll(); // makes the layer
    // Ids run diagonally, so side-by-side tiles differ: tile (3, 2) gets 5 % 4 = 1 and tile (4, 2)
    // gets 2.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            g_Map->WriteTile(x, y, 0, (x + y) % kKinds);
    // Builds the filled map before any timing, so that the first timed Rebuild has only its own
    // write to take in.
    g_Map->RebuildAll();
    // The handles are not kept, so nothing here releases the two objects before the process ends.
    pravik_gchandle_new(g_Map->get_gameObject(), true);
    pravik_gchandle_new(collection->get_gameObject(), true);
    // The ratio means one block against sixteen. With another block size it would measure
    // something else, so the bench stops with code 1 before timing.
    if (g_Map->layerStack->Data()[0]->ActiveBlockCount() != 16)
    {
        std::fputs("The map does not hold sixteen blocks of tiles.\n", stderr);
        std::exit(1);
    }
}

void BM_RebuildAfterOneWriteBesideRebuildAll(benchmark::State& state)
{
    // The first lambda is the measured side and includes the WriteTile call, so its time is the
    // write plus the rebuild. The second is reported as rebuild_all_ns, the name kRatios looks up.
    RunBeside(
        state, 1, 1, "rebuild_all_ns",
        []
        {
            // A tile somewhere else each time, so that each run's block changes.
            int at = (g_Write++ * 7919) % (kSide * kSide);
            // g_Write has already gone up here. The first write puts id 1 at tile (0, 0); the
            // second has at = 7919, which is x = 111, y = 61, and puts id 2 there. As 7919 is odd,
            // it shares no factor with the 16,384 tiles, so the steps reach every tile before
            // coming back to one.
            g_Map->WriteTile(at % kSide, at / kSide, 0, g_Write % kKinds);
            g_Map->Rebuild();
        },
        [] { g_Map->RebuildAll(); });
}

// One block of sixteen is 0.0625 of the full work; the goal of 0.125 leaves as much again for
// finding the changed block and other fixed costs.
const BenchRatio kRatios[] = {
    {"Rebuild after one write on a 128 x 128 map vs RebuildAll",
     "BM_RebuildAfterOneWriteBesideRebuildAll/manual_time", "rebuild_all_ns", 0.125, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

// UseManualTime adds the /manual_time ending to the reported name, which the entry in kRatios must
// match.
BENCHMARK(BM_RebuildAfterOneWriteBesideRebuildAll)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, SetUp, NoBenchmarkSetUp, PersistenceStartUp(), SceneStartUp(),
                                 ScriptingStartUp(), ScriptingBindingsStartUp(), SceneBindingsStartUp(),
                                 GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                                 RenderingBindingsStartUp(), PhysicsStartUp(), PhysicsBindingsStartUp(),
                                 ManagedRuntimeStartUp())
