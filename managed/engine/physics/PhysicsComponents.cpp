/*
 * Forwards the 3-D physics components to the engine and registers their metadata with the runtime.
 * Each call ends in a file-local Binding whose string names the engine entry point, and the
 * methods here keep no physics state of their own. Numbers, flags and object references cross
 * directly, while Vector3, Bounds and Ray cross by reference: a getter fills a local through its
 * INTERNAL_ form and returns it, and the header's inline setters hand on their by-value parameter
 * the same way. The method tables feed the class definitions that follow them.
 */
#include "managed/engine/physics/PhysicsComponents.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/physics/RaycastHit.h"
#include "managed/engine/rendering/Mesh.h"

namespace TavroEngine
{

namespace
{
// The template signature lists the receiver first, but the name string of an instance method
// leaves it out: Collider* here, empty parentheses in the name. C++ does not compare the string
// with the template types, so a change to one needs the matching change to the other.
Binding<Rigidbody*(Collider*)> s_ColliderRigidbody("TavroEngine.Collider::get_attachedRigidbody()");
// A struct result comes back through the reference, so the binding itself returns void.
Binding<void(Collider*, Bounds&)>
    s_ColliderBounds("TavroEngine.Collider::INTERNAL_get_bounds(TavroEngine.Bounds&)");
Binding<bool(Collider*)> s_GetIsTrigger("TavroEngine.Collider::get_isTrigger()");
Binding<void(Collider*, bool)> s_SetIsTrigger("TavroEngine.Collider::set_isTrigger(System.Boolean)");
Binding<void(Collider*, PhysicMaterial*)>
    s_SetColliderMaterial("TavroEngine.Collider::set_sharedMaterial(TavroEngine.PhysicMaterial)");
// The collider appears in this name as an ordinary first parameter, unlike the instance bindings
// around it, because the bound method is static. The adjacent literals join into one name, so no
// space may creep in at the breaks.
Binding<bool(Collider*, Ray&, RaycastHit&, float)> s_ColliderRaycast(
    "TavroEngine.Collider::INTERNAL_CALL_Internal_Raycast(TavroEngine.Collider,TavroEngine.Ray&,"
    "TavroEngine.RaycastHit&,System.Single)");
// A struct setter takes a non-const reference as well, so its argument has to be a variable and
// not a temporary.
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
Binding<void(CapsuleCollider*, Vector3&)>
    s_GetCapsuleCenter("TavroEngine.CapsuleCollider::INTERNAL_get_center(TavroEngine.Vector3&)");
Binding<void(CapsuleCollider*, Vector3&)>
    s_SetCapsuleCenter("TavroEngine.CapsuleCollider::INTERNAL_set_center(TavroEngine.Vector3&)");
Binding<float(CapsuleCollider*)> s_GetCapsuleRadius("TavroEngine.CapsuleCollider::get_radius()");
Binding<void(CapsuleCollider*, float)>
    s_SetCapsuleRadius("TavroEngine.CapsuleCollider::set_radius(System.Single)");
Binding<float(CapsuleCollider*)> s_GetCapsuleHeight("TavroEngine.CapsuleCollider::get_height()");
Binding<void(CapsuleCollider*, float)>
    s_SetCapsuleHeight("TavroEngine.CapsuleCollider::set_height(System.Single)");
// The axis crosses as a plain int32_t, with no enum type on this side.
Binding<int32_t(CapsuleCollider*)> s_GetCapsuleDirection("TavroEngine.CapsuleCollider::get_direction()");
Binding<void(CapsuleCollider*, int32_t)>
    s_SetCapsuleDirection("TavroEngine.CapsuleCollider::set_direction(System.Int32)");
Binding<void(SphereCollider*, Vector3&)>
    s_GetSphereCenter("TavroEngine.SphereCollider::INTERNAL_get_center(TavroEngine.Vector3&)");
Binding<void(SphereCollider*, Vector3&)>
    s_SetSphereCenter("TavroEngine.SphereCollider::INTERNAL_set_center(TavroEngine.Vector3&)");
Binding<float(SphereCollider*)> s_GetSphereRadius("TavroEngine.SphereCollider::get_radius()");
Binding<void(SphereCollider*, float)>
    s_SetSphereRadius("TavroEngine.SphereCollider::set_radius(System.Single)");
Binding<Mesh*(MeshCollider*)> s_GetColliderMesh("TavroEngine.MeshCollider::get_sharedMesh()");
Binding<void(MeshCollider*, Mesh*)>
    s_SetColliderMesh("TavroEngine.MeshCollider::set_sharedMesh(TavroEngine.Mesh)");
Binding<bool(MeshCollider*)> s_GetConvex("TavroEngine.MeshCollider::get_convex()");
Binding<void(MeshCollider*, bool)> s_SetConvex("TavroEngine.MeshCollider::set_convex(System.Boolean)");

pravik::MethodInfo kRigidbodyMethods[] = {
    PRAVIK_METHOD(Rigidbody, set_centerOfMass, kAccessorMethod),
};
// Describes a chosen set of members, not the whole C++ class: INTERNAL_get_bounds and
// INTERNAL_CALL_Internal_Raycast are absent, and Internal_Raycast is recorded as private static
// although the C++ class declares it public.
pravik::MethodInfo kColliderMethods[] = {
    PRAVIK_METHOD(Collider, get_attachedRigidbody, kAccessorMethod),
    PRAVIK_METHOD(Collider, get_isTrigger, kAccessorMethod),
    PRAVIK_METHOD(Collider, set_isTrigger, kAccessorMethod),
    PRAVIK_METHOD(Collider, set_sharedMaterial, kAccessorMethod),
    PRAVIK_METHOD(Collider, get_bounds, kAccessorMethod),
    PRAVIK_METHOD(Collider, Raycast, kPublicMethod),
    PRAVIK_METHOD(Collider, Internal_Raycast, kPrivateStatic),
};
pravik::MethodInfo kCapsuleColliderMethods[] = {
    PRAVIK_METHOD(CapsuleCollider, get_center, kAccessorMethod),
    PRAVIK_METHOD(CapsuleCollider, set_center, kAccessorMethod),
    PRAVIK_METHOD(CapsuleCollider, get_radius, kAccessorMethod),
    PRAVIK_METHOD(CapsuleCollider, set_radius, kAccessorMethod),
    PRAVIK_METHOD(CapsuleCollider, get_height, kAccessorMethod),
    PRAVIK_METHOD(CapsuleCollider, set_height, kAccessorMethod),
    PRAVIK_METHOD(CapsuleCollider, get_direction, kAccessorMethod),
    PRAVIK_METHOD(CapsuleCollider, set_direction, kAccessorMethod),
};
pravik::MethodInfo kSphereColliderMethods[] = {
    PRAVIK_METHOD(SphereCollider, get_center, kAccessorMethod),
    PRAVIK_METHOD(SphereCollider, set_center, kAccessorMethod),
    PRAVIK_METHOD(SphereCollider, get_radius, kAccessorMethod),
    PRAVIK_METHOD(SphereCollider, set_radius, kAccessorMethod),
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

// No method table is attached, since the class declares no methods of its own; it serves as the
// type that Collider::set_sharedMaterial takes.
PRAVIK_DEFINE_CLASS(PhysicMaterial,
                    {.image = kEngineImage, .nameSpace = "TavroEngine", .name = "PhysicMaterial"});
PRAVIK_DEFINE_CLASS(Rigidbody, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Rigidbody",
                                .methods = kRigidbodyMethods});
// Carries the members common to the shapes, so each derived collider's table lists just what that
// shape adds.
PRAVIK_DEFINE_CLASS(Collider, {.image = kEngineImage,
                               .nameSpace = "TavroEngine",
                               .name = "Collider",
                               .methods = kColliderMethods});
PRAVIK_DEFINE_CLASS(BoxCollider, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine",
                                  .name = "BoxCollider",
                                  .methods = kBoxColliderMethods});
PRAVIK_DEFINE_CLASS(CapsuleCollider, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "CapsuleCollider",
                                      .methods = kCapsuleColliderMethods});
PRAVIK_DEFINE_CLASS(SphereCollider, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "SphereCollider",
                                     .methods = kSphereColliderMethods});
PRAVIK_DEFINE_CLASS(MeshCollider, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine",
                                   .name = "MeshCollider",
                                   .methods = kMeshColliderMethods});
PRAVIK_DEFINE_CLASS(CharacterController,
                    {.image = kEngineImage, .nameSpace = "TavroEngine", .name = "CharacterController"});

// The inline set_centerOfMass passes its own by-value parameter here, so the engine works on that
// copy and the caller's vector cannot change.
void Rigidbody::INTERNAL_set_centerOfMass(Vector3& value)
{
    s_SetCenterOfMass(this, value);
}

Rigidbody* Collider::get_attachedRigidbody()
{
    return s_ColliderRigidbody(this);
}

bool Collider::get_isTrigger()
{
    return s_GetIsTrigger(this);
}

void Collider::set_isTrigger(bool value)
{
    s_SetIsTrigger(this, value);
}

void Collider::set_sharedMaterial(PhysicMaterial* value)
{
    s_SetColliderMaterial(this, value);
}

Bounds Collider::get_bounds()
{
    Bounds value;
    // The local has to be filled before it is returned. The caller gets a snapshot, which does not
    // follow the collider when it moves later.
    INTERNAL_get_bounds(value);
    return value;
}

void Collider::INTERNAL_get_bounds(Bounds& value)
{
    s_ColliderBounds(this, value);
}

// Three steps lead to the engine: this method supplies itself as the collider, Internal_Raycast
// takes the ray by value, and INTERNAL_CALL_Internal_Raycast passes it by reference. hitInfo stays
// the caller's own record all the way down, so a hit is written straight into it.
bool Collider::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    return Internal_Raycast(this, ray, hitInfo, maxDistance);
}

// The by-value ray gives the next call a variable to bind its Ray& to, and keeps the caller's ray
// out of reach of any write through that reference.
bool Collider::Internal_Raycast(Collider* col, Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    return INTERNAL_CALL_Internal_Raycast(col, ray, hitInfo, maxDistance);
}

bool Collider::INTERNAL_CALL_Internal_Raycast(Collider* self, Ray& ray, RaycastHit& hitInfo,
                                              float maxDistance)
{
    return s_ColliderRaycast(self, ray, hitInfo, maxDistance);
}

Vector3 BoxCollider::get_center()
{
    Vector3 value;
    INTERNAL_get_center(value);
    return value;
}

// To double a box's height, read (1, 2, 1), change y to 4 in the copy and pass (1, 4, 1) to
// set_size; the x and z read first keep the other two sides as they were.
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

// The reference points at the parameter of the inline set_center, storage that ends when that
// setter returns.
void BoxCollider::INTERNAL_set_center(Vector3& value)
{
    s_SetBoxCenter(this, value);
}

void BoxCollider::INTERNAL_get_size(Vector3& value)
{
    s_GetBoxSize(this, value);
}

void BoxCollider::INTERNAL_set_size(Vector3& value)
{
    s_SetBoxSize(this, value);
}

Vector3 CapsuleCollider::get_center()
{
    Vector3 value;
    INTERNAL_get_center(value);
    return value;
}

void CapsuleCollider::INTERNAL_get_center(Vector3& value)
{
    s_GetCapsuleCenter(this, value);
}

void CapsuleCollider::INTERNAL_set_center(Vector3& value)
{
    s_SetCapsuleCenter(this, value);
}

// A float fits the return value, so radius and height need no INTERNAL_ pair.
float CapsuleCollider::get_radius()
{
    return s_GetCapsuleRadius(this);
}

void CapsuleCollider::set_radius(float value)
{
    s_SetCapsuleRadius(this, value);
}

float CapsuleCollider::get_height()
{
    return s_GetCapsuleHeight(this);
}

// The height goes on as given, without a look at the radius; any relation between the two is left
// to the engine.
void CapsuleCollider::set_height(float value)
{
    s_SetCapsuleHeight(this, value);
}

int32_t CapsuleCollider::get_direction()
{
    return s_GetCapsuleDirection(this);
}

// The header's numbering applies: 1 stands the capsule along y. The number is passed on unchanged.
void CapsuleCollider::set_direction(int32_t value)
{
    s_SetCapsuleDirection(this, value);
}

Vector3 SphereCollider::get_center()
{
    Vector3 value;
    INTERNAL_get_center(value);
    return value;
}

void SphereCollider::INTERNAL_get_center(Vector3& value)
{
    s_GetSphereCenter(this, value);
}

void SphereCollider::INTERNAL_set_center(Vector3& value)
{
    s_SetSphereCenter(this, value);
}

float SphereCollider::get_radius()
{
    return s_GetSphereRadius(this);
}

void SphereCollider::set_radius(float value)
{
    s_SetSphereRadius(this, value);
}

Mesh* MeshCollider::get_sharedMesh()
{
    return s_GetColliderMesh(this);
}

// Nothing is cached on this side: get_sharedMesh asks the engine afresh at each call.
void MeshCollider::set_sharedMesh(Mesh* value)
{
    s_SetColliderMesh(this, value);
}

bool MeshCollider::get_convex()
{
    return s_GetConvex(this);
}

// Sent separately from the mesh; this code sets no order between the two calls.
void MeshCollider::set_convex(bool value)
{
    s_SetConvex(this, value);
}

} // namespace TavroEngine
