#include "runtime/physics/PhysicsModule.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CapsuleCollider.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"

void RegisterPhysicsClasses()
{
    RegisterClassImplementations<PhysicsManager, PhysicMaterial, Collider, BoxCollider, SphereCollider,
                                 CapsuleCollider, Rigidbody>();
}

EngineLibraryStartUp PhysicsStartUp()
{
    return EngineLibraryStartUp{&RegisterPhysicsClasses, nullptr};
}
