// Feeds arbitrary bytes to the scene load as a 2-D level: whatever game
// objects, bodies, colliders and materials the bytes hold are read, awoken
// (which builds their bodies and shapes), stepped for twenty fixed steps with
// their contact messages, asked the 2-D queries, and unloaded with their
// scene; what the bytes left behind is deleted before the next input, and the
// world must then hold only its ground body again.

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzedScene.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/PhysicsQuery2D.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"

namespace
{
const char* const kLevelPath = "mem:/fuzzed-2d-level";

int Quiet(int, const char*, va_list)
{
    return 0;
}
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

void Start()
{
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                                                     Physics2DStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        abort();
    SetConsoleOutputHook(&Quiet);
    SetLogMessageCallback(&QuietReport);
    auto* settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
    settings->Reset();
    SetManagerPtrInTable(kManagerPhysics2DSettings, settings);
    settings->OnLoaded(0);
    CreatePathNamePersistentManager();
    GetFileSystem().AcquireMemoryFileSystem();
    // The loaded level is never the last scene, so it can always be unloaded.
    GetRuntimeSceneManager().CreateAndActivateScene();
}

void AskTheQueries()
{
    const float kInfinity = INFINITY;
    RaycastHit2D hits[4];
    PhysicsQuery2D::Raycast(Vector2f(-50, 0.5f), Vector2f(1, 0), kInfinity, 0xFFFFFFFFu, -kInfinity,
                            kInfinity, true, hits, 4);
    PhysicsQuery2D::CircleCast(Vector2f(0, 50), 0.5f, Vector2f(0, -1), 100, 0xFFFFFFFFu, -kInfinity,
                               kInfinity, hits, 4);
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    PhysicsQuery2D::OverlapCircleAll(Vector2f(0, 0), 5, 0xFFFFFFFFu, -kInfinity, kInfinity, colliders);
    PhysicsQuery2D::OverlapAreaAll(Vector2f(-5, -5), Vector2f(5, 5), 0xFFFFFFFFu, -kInfinity, kInfinity,
                                   colliders);
    PhysicsQuery2D::OverlapPoint(Vector2f(0, 0), 0xFFFFFFFFu, -kInfinity, kInfinity);
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    PhysicsQuery2D::GetRayIntersection(PhysicsRay{Vector3f(0, 0, -10), Vector3f(0, 0, 1)}, kInfinity,
                                       0xFFFFFFFFu, all);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzedScene* level = (Start(), new FuzzedScene(kLevelPath, "Assets/Fuzzed2D.scene"));
    if (!level->Load(data, size))
        return 0;
    Physics2DManager* manager = FindPhysics2DManager();
    for (int step = 0; step < 20; ++step)
    {
        manager->Simulate(0.02f);
        manager->Interpolate(0.01f, 0.02f);
    }
    AskTheQueries();
    level->Unload();
    // Whatever the level built went with it.
    if (GetBox2DWorld()->GetBodyCount() != 1 || GetGroundBody()->GetFixtureList() != nullptr)
        abort();
    return 0;
}
