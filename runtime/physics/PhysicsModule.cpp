/*
 * Lets code outside the physics library reach it through one module object, installed when the
 * physics classes are ready and removed by CleanupPhysics. Most methods forward to a component or
 * the physics manager. The rest cook, create, check and release collision meshes and height
 * fields, whose handles do not record their kind, so the caller must choose the matching release
 * method. The class registration and start-up callbacks for the library are here too.
 */
#include "runtime/physics/PhysicsModule.h"

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CapsuleCollider.h"
#include "runtime/physics/Cloth.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/CollisionMeshData.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsScripting.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"

namespace
{
PhysicsModule* g_Module = nullptr;

void PhysicsClassesInitialized()
{
    InstallPhysics3DMessageHooks();
    RegisterPhysicsModule();
}
} // namespace

void PhysicsModule::SetRigidbodyState(Rigidbody* body, const RigidbodyState& state)
{
    // The pose is set before the velocities, so the velocities are the last thing written to the
    // body.
    body->SetPosition(state.position);
    body->SetRotation(state.rotation);
    body->SetVelocity(state.velocity);
    body->SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidbodyState(Rigidbody* body, RigidbodyState& state)
{
    state.position = body->GetPosition();
    state.rotation = body->GetRotation();
    state.velocity = body->GetVelocity();
    state.angularVelocity = body->GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidbodyVelocity(Rigidbody* body)
{
    return body->GetVelocity();
}

Vector3f PhysicsModule::GetGravity()
{
    PhysicsManager* manager = FindPhysicsManager();
    // Without a manager the interface's own default answers, so callers get a gravity in either
    // case.
    return manager != nullptr ? manager->GetGravity() : IPhysics::GetGravity();
}

void PhysicsModule::SetCapsuleColliderHeight(CapsuleCollider* collider, float height)
{
    collider->SetHeight(height);
}

void* PhysicsModule::ConvertCollision(const void* collisionRecord)
{
    return collisionRecord != nullptr
               ? ConvertCollisionToScript(*static_cast<const CollisionRecord*>(collisionRecord))
               : nullptr;
}

int32_t PhysicsModule::GetColliderSharedMaterialID(Collider* collider)
{
    // Asks the reference for the id, not the material, so a collider without a material needs no
    // null test here.
    return collider->GetMaterial().GetInstanceID();
}

int32_t PhysicsModule::GetMeshColliderSharedMeshID(MeshCollider* collider)
{
    return collider->GetSharedMesh().GetInstanceID();
}

// Cooks the mesh into a memory stream and has the kit build its object from it. Returns null for a
// missing mesh or a failed cooking; a kind other than kCollisionMeshConvex gives a triangle mesh.
CollisionMeshHandle PhysicsModule::CreateCollisionMesh(Mesh* mesh, int kind, const Matrix4x4f& matrix,
                                                       int scaleFlags)
{
    MemoryStream stream(0);
    bool convex = kind == kCollisionMeshConvex;
    if (mesh == nullptr || !CookCollisionMesh(*mesh, convex, matrix, scaleFlags, stream))
        return nullptr;
    if (convex)
        return physkit::CreateConvexMesh(stream);
    return physkit::CreateTriangleMesh(stream);
}

// Produces cooked bytes for a given platform instead of a live kit object, with an identity matrix
// and no scale flags. The output is cleared first, so it is empty after a failure.
bool PhysicsModule::BakeCollisionMesh(Mesh* mesh, int kind, int targetPlatform, dynamic_array<uint8_t>& bytes)
{
    bytes.clear();
    physkit::Cooking* cooking = GetPhysicsCooking();
    if (mesh == nullptr || cooking == nullptr)
        return false;
    // The cooking object is shared, so its parameters are kept and put back straight after the
    // cooking, before the result is tested. Otherwise a failure would leave later meshes cooked
    // for the wrong platform.
    physkit::CookingParams kept = cooking->GetParams();
    physkit::CookingParams params = kept;
    params.targetPlatform = targetPlatform;
    cooking->SetParams(params);
    Matrix4x4f identity;
    identity.SetIdentity();
    MemoryStream stream(0);
    bool cooked = CookCollisionMesh(*mesh, kind == kCollisionMeshConvex, identity, 0, stream);
    cooking->SetParams(kept);
    if (!cooked)
        return false;
    bytes.assign(stream.GetData(), stream.GetData() + stream.GetLength());
    return true;
}

void PhysicsModule::SetClothVertices(Cloth* cloth, const void* positions, const void* normals, uint32_t,
                                     uint32_t stride, bool applyNow)
{
    if (cloth != nullptr)
        cloth->SetSkinnedVertices(positions, normals, nullptr, int(stride), applyNow);
}

void PhysicsModule::ReleaseKitObject(KitObjectHandle object)
{
    if (object != nullptr)
        static_cast<physkit::Base*>(object)->Release();
}

KitObjectHandle PhysicsModule::CreateHeightField(const HeightFieldDescription& description)
{
    physkit::HeightFieldDesc desc;
    desc.rows = description.rows;
    desc.columns = description.columns;
    desc.heights = description.heights;
    physkit::HeightField* field = physkit::CreateHeightField(desc);
    // Handed out as the kit's common base, which ReleaseKitObject takes.
    return field != nullptr ? static_cast<physkit::Base*>(field) : nullptr;
}

// Only for handles of triangle meshes: the cast trusts the caller, and a convex handle has to go
// to ReleaseConvexMesh.
void PhysicsModule::ReleaseTriangleMesh(CollisionMeshHandle handle)
{
    if (handle != nullptr)
        static_cast<physkit::TriangleMesh*>(handle)->Release();
}

void PhysicsModule::ReleaseConvexMesh(CollisionMeshHandle handle)
{
    if (handle != nullptr)
        static_cast<physkit::ConvexMesh*>(handle)->Release();
}

// Any nonzero convex value selects the convex reader. The bytes must match that choice, because
// the flag alone decides how they are read.
CollisionMeshHandle PhysicsModule::CreateCollisionMeshFromCookedData(int convex, const uint8_t* bytes,
                                                                     uint32_t length)
{
    MemoryStream stream(bytes, length);
    if (convex != 0)
        return physkit::CreateConvexMesh(stream);
    return physkit::CreateTriangleMesh(stream);
}

void PhysicsModule::FreeCookedData(void* block)
{
    // The block must have been allocated under the kMemFile label, which has to match here.
    if (block != nullptr)
        LabelledFree(kMemFile, block);
}

bool PhysicsModule::IsValidCookedData(int convex, const uint8_t* bytes, uint32_t length)
{
    if (bytes == nullptr || length == 0)
        return false;
    // The kit's own reader checks every count and index; what it makes is let go again.
    CollisionMeshHandle handle = CreateCollisionMeshFromCookedData(convex, bytes, length);
    // A null handle means the kit refused the bytes, and there is nothing to release.
    if (handle == nullptr)
        return false;
    if (convex != 0)
        ReleaseConvexMesh(handle);
    else
        ReleaseTriangleMesh(handle);
    return true;
}

void RegisterPhysicsModule()
{
    // A second call keeps the module already installed, so there is at most one.
    if (g_Module != nullptr)
        return;
    g_Module = TavroNew<PhysicsModule>(kMemPhysics);
    SetPhysicsModule(g_Module);
}

void UnregisterPhysicsModule()
{
    if (g_Module == nullptr)
        return;
    // The global slot is emptied only if it still holds this module, and before the module is
    // deleted, so nobody can fetch a dangling pointer.
    if (GetPhysicsModule() == g_Module)
        SetPhysicsModule(nullptr);
    TavroDelete(g_Module, kMemPhysics);
    // Makes a repeated call harmless and allows the module to be registered again later.
    g_Module = nullptr;
}

void RegisterPhysicsClasses()
{
    // Registering PhysicsManager also brings in InitializePhysics and CleanupPhysics, which are
    // its class callbacks.
    RegisterClassImplementations<PhysicsManager, PhysicMaterial, Collider, BoxCollider, SphereCollider,
                                 CapsuleCollider, MeshCollider, Rigidbody>();
}

EngineLibraryStartUp PhysicsStartUp()
{
    // Hands over two callbacks: one registers the classes, the other installs the message hooks
    // and the module.
    return EngineLibraryStartUp{EngineLibrary::kPhysics, &RegisterPhysicsClasses, &PhysicsClassesInitialized};
}
