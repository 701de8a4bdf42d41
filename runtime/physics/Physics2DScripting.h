#pragma once

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

struct Contact2DRecord;

// The three managed value classes of 2-D physics, found by name in the
// engine's assembly on first use and again each time the script manager
// loads, so that they are found after the managed classes were reloaded.
struct Physics2DScriptingClasses
{
    ScriptingClassPtr collision2D = nullptr;
    ScriptingClassPtr contactPoint2D = nullptr;
    ScriptingClassPtr raycastHit2D = nullptr;
    // Field offsets of the managed Collision2D, from the object's start.
    uint32_t rigidbodyOffset = 0;
    uint32_t colliderOffset = 0;
    uint32_t contactsOffset = 0;
    uint32_t relativeVelocityOffset = 0;
    uint32_t enabledOffset = 0;
};
const Physics2DScriptingClasses& GetPhysics2DScriptingClasses();
// Drops the record; the next use finds the classes again.
void ForgetPhysics2DScriptingClasses();

// The managed collision of a queued contact record, seen from the receiver
// the record names; null when the managed classes are missing.
ScriptingObjectPtr CreateCollision2D(const Contact2DRecord& record);

// Puts the physics' managed collision records behind the script messages.
void InstallPhysicsMessageHooks();
