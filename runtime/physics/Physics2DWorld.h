#pragma once

#include "runtime/physics/Physics2DContacts.h"

class b2Body;
class b2World;
class IPhysics2DManager;

// The one 2-D world of the player: the library's world, its static ground
// body (which holds the fixtures of colliders without a rigid body), and the
// world's contact listener and filter. Made when the 2-D settings' class
// initializes, destroyed when it cleans up; it may be made anew between
// scenes while it is empty.
struct Physics2DWorld
{
    IPhysics2DManager* manager = nullptr;
    b2World* world = nullptr;
    b2Body* groundBody = nullptr;
    CollisionListener2D listener;
    ContactFilter2D filter;
};

// Null outside the world's lifetime.
Physics2DWorld* GetPhysics2DWorld();
b2World* GetBox2DWorld();
b2Body* GetGroundBody();
CollisionListener2D* GetCollisionListener2D();

// The 2-D settings' class callbacks: the manager, the world and the
// between-scenes callback; their undoing.
void InitializePhysics2D();
void CleanupPhysics2D();

void InitializePhysics2DWorld();
void CleanupPhysics2DWorld();
// After a scene's objects were destroyed: a world holding nothing but its
// empty ground body is made anew with the settings' gravity.
void RecreateEmptyPhysics2DWorld();
