/*
 * Builds the start-up entry of the 2-D physics library, with one callback that registers its eight
 * classes and another that installs the physics message hooks.
 */
#include "runtime/physics/Physics2DModule.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/EdgeCollider2D.h"
#include "runtime/physics/Physics2DScripting.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsMaterial2D.h"
#include "runtime/physics/PolygonCollider2D.h"
#include "runtime/physics/Rigidbody2D.h"

namespace
{
void Physics2DClassesInitialized()
{
    InstallPhysicsMessageHooks();
}
} // namespace

void RegisterPhysics2DClasses()
{
    RegisterClassImplementations<Physics2DSettings, PhysicsMaterial2D, Rigidbody2D, Collider2D, BoxCollider2D,
                                 CircleCollider2D, EdgeCollider2D, PolygonCollider2D>();
}

// Registers nothing by itself: the entry only holds the two function pointers, and the work is
// done when they are called.
EngineLibraryStartUp Physics2DStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kPhysics2D, &RegisterPhysics2DClasses,
                                &Physics2DClassesInitialized};
}
