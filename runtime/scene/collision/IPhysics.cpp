/*
 * Holds the pointer to the installed physics module and gives the interface's non-pure operations
 * neutral bodies, so an implementation overrides what it supports. Those bodies ignore their
 * objects and answer fixed values, except the cooked data check, which only asks whether there are
 * bytes. Creating collision meshes and releasing them by kind have no body here.
 */
#include "runtime/scene/collision/IPhysics.h"

namespace
{
IPhysics* g_PhysicsModule = nullptr;
}

void IPhysics::SetRigidbodyState(Rigidbody*, const RigidbodyState&) {}

void IPhysics::GetRigidbodyState(Rigidbody*, RigidbodyState& state)
{
    state = RigidbodyState();
}

Vector3f IPhysics::GetRigidbodyVelocity(Rigidbody*)
{
    return Vector3f::zero;
}

Vector3f IPhysics::GetGravity()
{
    return Vector3f(0, -9.81f, 0);
}

void IPhysics::SetCapsuleColliderHeight(CapsuleCollider*, float) {}

void* IPhysics::ConvertCollision(const void*)
{
    return nullptr;
}

int32_t IPhysics::GetColliderSharedMaterialID(Collider*)
{
    return 0;
}

int32_t IPhysics::GetMeshColliderSharedMeshID(MeshCollider*)
{
    return 0;
}

bool IPhysics::BakeCollisionMesh(Mesh*, int, int, dynamic_array<uint8_t>& bytes)
{
    // Emptied so that an array the caller reuses does not keep an earlier bake's bytes.
    bytes.clear();
    return false;
}

void IPhysics::SetClothVertices(Cloth*, const void*, const void*, uint32_t, uint32_t, bool) {}

void IPhysics::ReleaseKitObject(KitObjectHandle) {}

KitObjectHandle IPhysics::CreateHeightField(const HeightFieldDescription&)
{
    return nullptr;
}

void IPhysics::FreeCookedData(void*) {}

bool IPhysics::IsValidCookedData(int, const uint8_t* bytes, uint32_t length)
{
    return bytes != nullptr && length != 0;
}

IPhysics* GetPhysicsModule()
{
    return g_PhysicsModule;
}

void SetPhysicsModule(IPhysics* physics)
{
    g_PhysicsModule = physics;
}
