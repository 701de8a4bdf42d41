/*
 * Owns the single 2-D world and the order in which it is built and torn down. InitializePhysics2D
 * makes sure a manager exists, hooks the level-unloaded callback and creates the world;
 * CleanupPhysics2D undoes this in reverse. The state object outlives each Box2D world it holds,
 * because an empty world may be replaced between scenes. Pointers to the world or ground body
 * should therefore be fetched again through the getters after a level unload.
 */
#include "runtime/physics/Physics2DWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsQuery2D.h"
#include "runtime/scene/collision/IPhysics2DManager.h"

namespace
{
Physics2DWorld* g_World = nullptr;
// Set only when InitializePhysics2D made the manager itself; a manager supplied from elsewhere is
// neither replaced nor deleted.
Physics2DManager* g_OwnManager = nullptr;

void CreateBox2DWorld(const Vector2f& gravity)
{
    Physics2DWorld& state = *g_World;
    PhysicsQuery2D::WorldChanged();
    state.world = TavroNew<b2World>(kMemPhysics2D, b2Vec2(gravity.x, gravity.y));
    // Box2D keeps bare pointers to the listener and filter, so the state object holding them must
    // live longer than the world.
    state.world->SetContactListener(&state.listener);
    state.world->SetContactFilter(&state.filter);
    // A default b2BodyDef describes a static body at the origin.
    b2BodyDef ground;
    state.groundBody = state.world->CreateBody(&ground);
}

void DestroyBox2DWorld()
{
    Physics2DWorld& state = *g_World;
    if (state.world == nullptr)
        return;
    if (state.groundBody != nullptr)
        state.world->DestroyBody(state.groundBody);
    state.groundBody = nullptr;
    TavroDelete(state.world, kMemPhysics2D);
    state.world = nullptr;
    PhysicsQuery2D::WorldDestroyed();
}
} // namespace

Physics2DWorld* GetPhysics2DWorld()
{
    return g_World;
}

b2World* GetBox2DWorld()
{
    return g_World != nullptr ? g_World->world : nullptr;
}

b2Body* GetGroundBody()
{
    return g_World != nullptr ? g_World->groundBody : nullptr;
}

CollisionListener2D* GetCollisionListener2D()
{
    return g_World != nullptr ? &g_World->listener : nullptr;
}

void InitializePhysics2D()
{
    // The manager exists before the world takes it: the world keeps it.
    if (GetPhysics2DManager() == nullptr)
    {
        g_OwnManager = TavroNew<Physics2DManager>(kMemPhysics2D);
        SetPhysics2DManager(g_OwnManager);
    }
    RegisterRenamedField("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    GlobalCallbacks::Get().levelUnloaded.Register(&RecreateEmptyPhysics2DWorld);
    InitializePhysics2DWorld();
}

void CleanupPhysics2D()
{
    GlobalCallbacks::Get().levelUnloaded.Unregister(&RecreateEmptyPhysics2DWorld);
    CleanupPhysics2DWorld();
    if (g_OwnManager != nullptr)
    {
        // Another manager may have been set since, and that one is left in place.
        if (GetPhysics2DManager() == g_OwnManager)
            SetPhysics2DManager(nullptr);
        TavroDelete(g_OwnManager, kMemPhysics2D);
        g_OwnManager = nullptr;
    }
}

void InitializePhysics2DWorld()
{
    if (g_World != nullptr)
        return;
    g_World = TavroNew<Physics2DWorld>(kMemPhysics);
    g_World->manager = GetPhysics2DManager();
    // Starts with the default gravity; the settings overwrite it through ApplyGravity when they
    // are loaded.
    CreateBox2DWorld(Vector2f(0, -9.81f));
}

void CleanupPhysics2DWorld()
{
    if (g_World == nullptr)
        return;
    DestroyBox2DWorld();
    g_World->manager = nullptr;
    TavroDelete(g_World, kMemPhysics);
    g_World = nullptr;
}

void RecreateEmptyPhysics2DWorld()
{
    if (g_World == nullptr || g_World->world == nullptr)
        return;
    b2World& world = *g_World->world;
    b2Body* ground = g_World->groundBody;
    // The ground body counts as one, so a count of 1 without joints or ground fixtures means
    // empty. A single further body gives 2 and keeps the world.
    if (world.GetBodyCount() > 1 || world.GetJointCount() > 0 ||
        (ground != nullptr && (ground->GetFixtureList() != nullptr || ground->GetJointList() != nullptr)))
        return;
    DestroyBox2DWorld();
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    CreateBox2DWorld(settings != nullptr ? settings->GetGravity() : Vector2f(0, -9.81f));
}
