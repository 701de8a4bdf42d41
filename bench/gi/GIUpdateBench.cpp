// The realtime GI manager's per-frame input work (Update steps 4 to 8) when
// nothing changed, 256 lights and 64 systems registered, beside a flat loop
// of the same 256 light hashes: the hashes are the work that has to be done,
// everything else is the manager's bookkeeping.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "bench/support/BenchMain.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/LightmapSettings.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/gi/realtime/EnlightenRuntimeManager.h"
#include "runtime/gi/realtime/GIInputHashing.h"
#include "runtime/gi/realtime/RealtimeGIModule.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/gidata/GIFixtureWriter.h"

namespace
{
// Small enough for the 16 by 16 grid the lights are laid out on.
constexpr int kLights = 256;
constexpr int kSystems = 64;

// Holds what the global light list and the manager table are pointed at, so it must outlive both
// registrations. Teardown undoes them before deleting it.
struct UpdateFixture
{
    TemporaryFolder folder;
    LightmapSettings* settings = nullptr;
    RenderSettings* render = nullptr;
    // Deques, because each node keeps a pointer to its record and the light list is handed the
    // node itself. Growing a deque at its end leaves existing elements where they are, while a
    // growing vector would move them.
    std::deque<LightRecord> records;
    std::deque<LightNode> nodes;
    std::vector<GameObject*> objects;
};
UpdateFixture* g_Fixture = nullptr;

// Gives each system its own hash through the second byte. The index is cut to eight bits, so
// indices 0 to 63 stay distinct but 256 would repeat the hash of 0.
Hash128 SystemHash(int index)
{
    Hash128 hash;
    hash.bytes[0] = 0x51;
    hash.bytes[1] = uint8_t(index);
    return hash;
}

// Publishes the settings, describes the systems and registers the lights before starting realtime
// GI. The scene sync and the first input update then find the complete set, and the timed calls
// have nothing new to pick up.
void BuildUpdateFixture()
{
    UpdateFixture& f = *(g_Fixture = new UpdateFixture);
    f.settings = static_cast<LightmapSettings*>(CreateObjectOfClass(LightmapSettings::kClassID));
    f.render = static_cast<RenderSettings*>(CreateObjectOfClass(RenderSettings::kClassID));
    f.render->Reset();
    f.render->m_AmbientMode = kAmbientFlat;
    f.render->m_AmbientSkyColor = ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f);
    SetManagerPtrInTable(kManagerLightmapSettings, f.settings);
    SetManagerPtrInTable(kManagerRenderSettings, f.render);

    EnlightenSceneMapping& mapping = f.settings->GetEnlightenSceneMapping();
    const Hash128 probes{};
    for (int i = 0; i < kSystems; ++i)
    {
        const GIFixtureBlocks blocks = BuildFloorAndWall(2, 1 << 30, uint64_t(i + 1));
        // The same hash goes to the folder writer, the system and its atlas, so all three refer to
        // the same written data.
        const Hash128 hash = SystemHash(i);
        WriteGIFolder(f.folder.Path(), blocks, hash.bytes, probes.bytes);
        EnlightenSystemInformation system;
        // One system an atlas: system i names atlas i, and atlas i names i as its first system.
        // Both lists must be filled in the same order for these indices to hold.
        system.atlasIndex = i;
        system.inputSystemHash = ToHash128(blocks.m_SystemGuid);
        system.radiositySystemHash = hash;
        mapping.systems.push_back(system);
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 4;
        atlas.atlasHash = hash;
        atlas.firstSystemId = i;
        mapping.systemAtlases.push_back(atlas);
    }
    // Called once both lists are complete, so the lookup is not built from a partial mapping.
    mapping.BuildRendererLookup();

    for (int i = 0; i < kLights; ++i)
    {
        LightRecord& record = f.records.emplace_back();
        // The types take turns, which gives 86 spot, 85 point and 85 directional lights, so the
        // hashes cover all three kinds.
        record.type = i % 3 == 0 ? kLightSpot : i % 3 == 1 ? kLightPoint : kLightDirectional;
        // Sixteen lights a row: light 37 stands at x = 5, z = 2.
        record.position = Vector3f(float(i % 16), 1.0f, float(i / 16));
        record.lightmappingMode = 4;
        record.localToWorld.SetPositionAndBasis(record.position, Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                                Vector3f(0, 0, 1));
        GameObject* gameObject = static_cast<GameObject*>(CreateObjectOfClass(GameObject::kClassID));
        gameObject->Activate();
        f.objects.push_back(gameObject);
        LightNode& node = f.nodes.emplace_back();
        node.record = &record;
        node.gameObject = gameObject;
        // IDs run from 1000 to 1255, one for each light.
        node.instanceID = 1000 + i;
        GetGlobalLightList()->Add(node);
    }

    // Has to come before GetRealtimeGIManager, whose result is dereferenced on the next line.
    InitializeRealtimeGI();
    EnlightenRuntimeManager& manager = *GetRealtimeGIManager();
    manager.SyncSceneData(f.folder.Path().c_str());
    manager.UpdateInputs(); // the first frame sends everything
    // Runs again with nothing changed, so the first timed call does not follow directly on the
    // full send.
    manager.UpdateInputs();
}

// Works backwards from the users to what they use: realtime GI stops first, then the lights leave
// the global list, and only then are the objects and settings destroyed.
void TearDownUpdateFixture()
{
    UpdateFixture& f = *g_Fixture;
    CleanupRealtimeGI();
    // The list outlives the fixture, so every node has to leave it before the deque holding the
    // nodes is freed.
    for (LightNode& node : f.nodes)
        GetGlobalLightList()->Remove(node);
    for (GameObject* object : f.objects)
        DestroyObjectUnchecked(object);
    // The table entries are cleared before the objects are destroyed, so no lookup can return a
    // destroyed manager.
    SetManagerPtrInTable(kManagerLightmapSettings, nullptr);
    SetManagerPtrInTable(kManagerRenderSettings, nullptr);
    DestroyObjectUnchecked(f.settings);
    DestroyObjectUnchecked(f.render);
    delete g_Fixture;
}

// Hashes the registered nodes directly, without going through the manager. Each hash is passed to
// DoNotOptimize, since an unused result could let the compiler drop the work being measured.
void FlatLightHashes(UpdateFixture& f)
{
    for (const LightNode& node : f.nodes)
    {
        Hash128 hash = ComputeLightHash(node);
        benchmark::DoNotOptimize(hash);
    }
}

void UnchangedInputsBesideLightHashes(benchmark::State& state)
{
    UpdateFixture& f = *g_Fixture;
    EnlightenRuntimeManager& manager = *GetRealtimeGIManager();
    RunBeside(
        state, 4, 1, "flat_loop_ns", [&] { manager.UpdateInputs(); }, [&] { FlatLightHashes(f); });
    // Counts lights, not systems: 256 items an iteration.
    state.SetItemsProcessed(state.iterations() * kLights);
}
BENCHMARK(UnchangedInputsBesideLightHashes)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The limit leaves a quarter of the hashing time for all the bookkeeping: if the flat loop takes
// 20 microseconds, the update may take 25.
const BenchRatio kRatios[] = {
    {"Realtime GI Update steps 4-8 with nothing changed (256 lights, 64 systems) vs a flat loop of the same "
     "256 light hashes",
     "UnchangedInputsBesideLightHashes/manual_time", "flat_loop_ns", 1.25, BenchGoal::kAtMost,
     BenchTime::kReal, true},
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, BuildUpdateFixture, TearDownUpdateFixture, PersistenceStartUp(),
                                 SceneStartUp(), ScriptingStartUp(), GfxDeviceStartUp(), TextureStartUp(),
                                 MeshStartUp(), ShadersStartUp(), GIStartUp())
