#pragma once

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

struct CollisionRecord;

// The five managed classes 3-D physics fills from native code, found by name
// in the engine's assembly on first use and again each time the script
// manager loads, so that they are found after the managed classes were rebuilt.
struct PhysicsScriptingClasses
{
    ScriptingClassPtr clothSphereColliderPair = nullptr;
    ScriptingClassPtr collision = nullptr;
    ScriptingClassPtr contactPoint = nullptr;
    ScriptingClassPtr controllerColliderHit = nullptr;
    ScriptingClassPtr raycastHit = nullptr;
    // Field offsets of the managed Collision, from the object's start.
    uint32_t impulseOffset = 0;
    uint32_t relativeVelocityOffset = 0;
    uint32_t rigidbodyOffset = 0;
    uint32_t colliderOffset = 0;
    uint32_t contactsOffset = 0;
};
const PhysicsScriptingClasses& GetPhysicsScriptingClasses();
// Drops the record; the next use finds the classes again.
void ForgetPhysicsScriptingClasses();

// The managed collision of a record as its current receiver sees it (the
// record's flipped flag says which side receives); null when the managed
// classes are missing.
ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord& record);

// Puts the 3-D collision records behind the script messages' collision
// parameter; the collisions of other physics keep the hooks installed before.
void InstallPhysics3DMessageHooks();
