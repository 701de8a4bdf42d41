/*
 * Forwards the managed collider and rigid body classes to the engine; no physics is computed here
 * and no result is cached. Each call goes through a Binding constructed from the full managed
 * signature of its engine method. Object pointers and bools come back as direct return values,
 * while structs such as Bounds and Vector3 travel by reference through INTERNAL_ methods, which
 * the public getters wrap to return a value. The tables at the end of the unnamed namespace list
 * the public members for the runtime.
 */
#include "managed/engine/math/PhysicsComponents.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/math/RaycastHit.h"
#include "managed/engine/rendering/Mesh.h"

namespace TavroEngine
{

namespace
{
// For an instance method the C++ type names the object as its first parameter, but the signature
// text leaves it out: Collider* here, empty parentheses in the string. Keep the two in step when
// changing either.
Binding<Rigidbody*(Collider*)> s_ColliderRigidbody("TavroEngine.Collider::get_attachedRigidbody()");
Binding<void(Collider*, Bounds&)>
    s_ColliderBounds("TavroEngine.Collider::INTERNAL_get_bounds(TavroEngine.Bounds&)");
// This engine method is static, so unlike its neighbours it lists the collider as an explicit
// first parameter in the text as well. The text uses managed type names, so float appears as
// System.Single.
Binding<bool(Collider*, Ray&, RaycastHit&, float)> s_ColliderRaycast(
    "TavroEngine.Collider::INTERNAL_CALL_Internal_Raycast(TavroEngine.Collider,TavroEngine.Ray&,"
    "TavroEngine.RaycastHit&,System.Single)");
Binding<void(Rigidbody*, Vector3&)>
    s_SetCenterOfMass("TavroEngine.Rigidbody::INTERNAL_set_centerOfMass(TavroEngine.Vector3&)");
Binding<void(BoxCollider*, Vector3&)>
    s_GetBoxCenter("TavroEngine.BoxCollider::INTERNAL_get_center(TavroEngine.Vector3&)");
Binding<void(BoxCollider*, Vector3&)>
    s_SetBoxCenter("TavroEngine.BoxCollider::INTERNAL_set_center(TavroEngine.Vector3&)");
Binding<void(BoxCollider*, Vector3&)>
    s_GetBoxSize("TavroEngine.BoxCollider::INTERNAL_get_size(TavroEngine.Vector3&)");
Binding<void(BoxCollider*, Vector3&)>
    s_SetBoxSize("TavroEngine.BoxCollider::INTERNAL_set_size(TavroEngine.Vector3&)");
Binding<Mesh*(MeshCollider*)> s_GetColliderMesh("TavroEngine.MeshCollider::get_sharedMesh()");
Binding<void(MeshCollider*, Mesh*)>
    s_SetColliderMesh("TavroEngine.MeshCollider::set_sharedMesh(TavroEngine.Mesh)");
Binding<bool(MeshCollider*)> s_GetConvex("TavroEngine.MeshCollider::get_convex()");
Binding<void(MeshCollider*, bool)> s_SetConvex("TavroEngine.MeshCollider::set_convex(System.Boolean)");

pravik::MethodInfo kRigidbodyMethods[] = {
    PRAVIK_METHOD(Rigidbody, set_centerOfMass, kAccessorMethod),
};
// Lists get_bounds and Raycast but not the INTERNAL_ methods they go through, which are reached
// from C++ code.
pravik::MethodInfo kColliderMethods[] = {
    PRAVIK_METHOD(Collider, get_attachedRigidbody, kAccessorMethod),
    PRAVIK_METHOD(Collider, get_bounds, kAccessorMethod),
    PRAVIK_METHOD(Collider, Raycast, kPublicMethod),
};
pravik::MethodInfo kBoxColliderMethods[] = {
    PRAVIK_METHOD(BoxCollider, get_center, kAccessorMethod),
    PRAVIK_METHOD(BoxCollider, set_center, kAccessorMethod),
    PRAVIK_METHOD(BoxCollider, get_size, kAccessorMethod),
    PRAVIK_METHOD(BoxCollider, set_size, kAccessorMethod),
};
pravik::MethodInfo kMeshColliderMethods[] = {
    PRAVIK_METHOD(MeshCollider, get_sharedMesh, kAccessorMethod),
    PRAVIK_METHOD(MeshCollider, set_sharedMesh, kAccessorMethod),
    PRAVIK_METHOD(MeshCollider, get_convex, kAccessorMethod),
    PRAVIK_METHOD(MeshCollider, set_convex, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Rigidbody, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Rigidbody",
                                .methods = kRigidbodyMethods});
PRAVIK_DEFINE_CLASS(Collider, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "Collider",
                               .methods = kColliderMethods});
PRAVIK_DEFINE_CLASS(BoxCollider, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "BoxCollider",
                                  .methods = kBoxColliderMethods});
PRAVIK_DEFINE_CLASS(MeshCollider, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine",
                                   .name = "MeshCollider",
                                   .methods = kMeshColliderMethods});
// Registers a name only: the class has no method table here, so no binding belongs to it.
PRAVIK_DEFINE_CLASS(CharacterController,
                    {.image = kEngineImage, .nameSpace = "TavroEngine", .name = "CharacterController"});

// Takes a non-const reference because the engine's signature has Vector3&; a caller therefore
// needs a named variable and cannot pass a temporary.
void Rigidbody::INTERNAL_set_centerOfMass(Vector3& value)
{
    s_SetCenterOfMass(this, value);
}

Rigidbody* Collider::get_attachedRigidbody()
{
    return s_ColliderRigidbody(this);
}

Bounds Collider::get_bounds()
{
    // The engine writes its answer into this local through the reference, so the call has to come
    // before the value is read.
    Bounds value;
    INTERNAL_get_bounds(value);
    return value;
}

void Collider::INTERNAL_get_bounds(Bounds& value)
{
    s_ColliderBounds(this, value);
}

// The ray arrives by value, so the reference handed on points at this call's own copy and the
// caller's ray cannot change. hitInfo is the caller's variable and is passed straight through; the
// bool is the engine's answer.
bool Collider::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    return INTERNAL_CALL_Internal_Raycast(this, ray, hitInfo, maxDistance);
}

// Static with an explicit self, matching the engine's signature, so Raycast has to pass this by
// hand.
bool Collider::INTERNAL_CALL_Internal_Raycast(Collider* self, Ray& ray, RaycastHit& hitInfo,
                                              float maxDistance)
{
    return s_ColliderRaycast(self, ray, hitInfo, maxDistance);
}

// Same pattern as get_bounds: a local is filled by reference and returned by value, so changing
// the returned vector does not move the box; that takes a call to the setter.
Vector3 BoxCollider::get_center()
{
    Vector3 value;
    INTERNAL_get_center(value);
    return value;
}

Vector3 BoxCollider::get_size()
{
    Vector3 value;
    INTERNAL_get_size(value);
    return value;
}

void BoxCollider::INTERNAL_get_center(Vector3& value)
{
    s_GetBoxCenter(this, value);
}

void BoxCollider::INTERNAL_set_center(Vector3& value)
{
    s_SetBoxCenter(this, value);
}

void BoxCollider::INTERNAL_get_size(Vector3& value)
{
    s_GetBoxSize(this, value);
}

// The vector goes to the engine as given, with no check here for zero or negative sizes.
void BoxCollider::INTERNAL_set_size(Vector3& value)
{
    s_SetBoxSize(this, value);
}

// A mesh is an object, so its pointer is returned directly and needs no by-reference twin.
Mesh* MeshCollider::get_sharedMesh()
{
    return s_GetColliderMesh(this);
}

// Passes the pointer on without a null check, so a null mesh reaches the engine as it is.
void MeshCollider::set_sharedMesh(Mesh* value)
{
    s_SetColliderMesh(this, value);
}

bool MeshCollider::get_convex()
{
    return s_GetConvex(this);
}

// Every call reaches the engine, even when the flag already has this value, because nothing here
// compares it with the current state.
void MeshCollider::set_convex(bool value)
{
    s_SetConvex(this, value);
}

} // namespace TavroEngine
