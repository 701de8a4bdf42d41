// Natives of the managed TavroEngine.Physics, Rigidbody, Collider and the
// collider kinds.
#include "runtime/bindings/physics/PhysicsBindings.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/object/ScriptingTie.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CapsuleCollider.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsScripting.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// The managed hit: the native record with the managed collider in its last field.
struct ManagedRaycastHit
{
    // ToManaged fills these fields by position, so a field added or moved here needs the same
    // change in its initialiser list. The first two have the same type, and swapping them would
    // still compile.
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    float u, v;
    // Holds the managed wrapper. The native collider value from the engine's hit is not copied
    // into this slot; it serves only to look the wrapper up.
    ScriptingObjectPtr collider;
};
// Only the total size is compared, so two fields of equal size could change places and still pass.
// The order has to be kept by hand.
static_assert(sizeof(ManagedRaycastHit) == sizeof(RaycastHit), "the managed hit's layout");

// The wrapper is passed in because its source differs: the Physics casts look it up from the
// native hit, while the Collider cast already has it as its own self.
ManagedRaycastHit ToManaged(const RaycastHit& hit, ScriptingObjectPtr collider)
{
    return ManagedRaycastHit{hit.point, hit.normal, hit.faceID, hit.distance, hit.u, hit.v, collider};
}

// The unit ray, or false when the direction is too short to give one.
bool MakeRay(const Vector3f& origin, const Vector3f& direction, PhysicsRay& ray)
{
    // The test is a negated "greater than", so a NaN length is refused along with a zero or tiny
    // one, and the division below never sees any of them.
    float length = Magnitude(direction);
    if (!(length > 1e-5f))
        return false;
    // A direction of (0, 0, 2) has length 2 and becomes (0, 0, 1). The callers' maximum distance
    // is not rescaled, so it counts along the unit direction. On a false return the ray is left
    // unfilled and must not be used.
    ray = PhysicsRay{origin, direction / length};
    return true;
}

// ---- Physics

ScriptingArrayPtr Physics_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction,
                                                   float maxDistance, int32_t layerMask, int32_t interaction)
{
    // Fetched before the early return because the empty array needs the element class too.
    ScriptingClassPtr hitClass = GetPhysicsScriptingClasses().raycastHit;
    PhysicsRay ray;
    PhysicsManager* manager = FindPhysicsManager();
    // With no manager or no usable direction the script gets an array of length 0 rather than
    // null, the same shape as a cast that hits nothing.
    if (manager == nullptr || !MakeRay(*origin, *direction, ray))
        return ScriptingNewArray(hitClass, int32_t(sizeof(ManagedRaycastHit)), 0);
    // The hits are read in place through a reference, not copied. The mask cast keeps the bit
    // pattern, so a script mask of -1 becomes 0xFFFFFFFF, with all 32 layer bits set.
    const dynamic_array<RaycastHit>& hits =
        manager->RaycastAll(ray, uint32_t(layerMask), interaction, maxDistance);
    ScriptingArrayPtr array =
        ScriptingNewArray(hitClass, int32_t(sizeof(ManagedRaycastHit)), uint32_t(hits.size()));
    // The null test is part of the loop condition: if the array could not be created, nothing is
    // written and null is returned. With three hits the array has length 3 and i runs from 0 to 2,
    // keeping the manager's order.
    for (uint64_t i = 0; array != nullptr && i < hits.size(); ++i)
    {
        // Each hit looks up its own wrapper, so several hits may carry different colliders.
        ManagedRaycastHit hit = ToManaged(hits[i], ScriptingWrapperForObject(hits[i].collider));
        // The elements are records stored inline, so the whole hit is copied into its slot. The
        // element size given here must match the one the array was created with, or the slots
        // would be addressed at the wrong offsets.
        std::memcpy(ScriptingArrayElementPtr(array, uint32_t(i), int32_t(sizeof(hit))), &hit, sizeof(hit));
    }
    return array;
}

// Returns 1 on a hit and 0 otherwise. The record is written in full only on a hit; after a miss,
// only its collider field has a defined value.
int32_t Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                               ManagedRaycastHit* hit, float maxDistance, int32_t layerMask,
                                               int32_t interaction)
{
    // Cleared before any early return, so a script that reads the collider after a miss finds null
    // and not a value left from an earlier cast.
    hit->collider = nullptr;
    PhysicsRay ray;
    PhysicsManager* manager = FindPhysicsManager();
    if (manager == nullptr || !MakeRay(*origin, *direction, ray))
        return false;
    // The cast fills a native record first, because the caller's record has a managed reference
    // where the native one has its own collider value.
    RaycastHit found;
    if (!manager->Raycast(ray, found, uint32_t(layerMask), interaction, maxDistance))
        return false;
    *hit = ToManaged(found, ScriptingWrapperForObject(found.collider));
    return true;
}

// Answers only whether something is hit: no record is filled and no wrapper is looked up, which
// makes it the lighter choice when the details are not needed.
int32_t Physics_INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction,
                                                   float maxDistance, int32_t layerMask, int32_t interaction)
{
    PhysicsRay ray;
    PhysicsManager* manager = FindPhysicsManager();
    if (manager == nullptr || !MakeRay(*origin, *direction, ray))
        return false;
    return manager->RaycastTest(ray, uint32_t(layerMask), interaction, maxDistance);
}

// ---- Rigidbody

void Rigidbody_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, const Vector3f* value)
{
    GetCheckedBindingReceiver<Rigidbody>(self).SetCenterOfMass(*value);
}

// ---- Collider

Collider& ColliderOf(ScriptingObjectPtr self)
{
    // The Collider natives below reach their receiver through here, so a box, sphere, capsule or
    // mesh collider can all be passed as self. The natives of one kind ask for that kind instead.
    return GetCheckedBindingReceiver<Collider>(self);
}

ScriptingObjectPtr Collider_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(ColliderOf(self).GetAttachedRigidbody());
}

// The flag goes back as a 32-bit integer although the setter takes a bool; the managed
// declarations have to match these widths.
int32_t Collider_get_isTrigger(ScriptingObjectPtr self)
{
    return ColliderOf(self).GetIsTrigger();
}

void Collider_set_isTrigger(ScriptingObjectPtr self, bool value)
{
    ColliderOf(self).SetIsTrigger(value);
}

// The material is handed over as an instance ID, not as a pointer, and 0 stands for no material.
void Collider_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Collider& collider = ColliderOf(self);
    // The cast to Object has no run-time check, so it relies on the managed argument wrapping an
    // engine object.
    auto* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(material));
    collider.SetMaterial(native != nullptr ? native->GetInstanceID() : 0);
}

void Collider_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* out)
{
    *out = ColliderOf(self).GetBounds();
}

// Casts against this one collider, so it needs no physics manager, layer mask or trigger setting.
// The ray does not pass through MakeRay: its direction reaches the collider with the length the
// caller gave it.
int32_t Collider_INTERNAL_CALL_Internal_Raycast(ScriptingObjectPtr self, const PhysicsRay* ray,
                                                ManagedRaycastHit* hit, float maxDistance)
{
    Collider& collider = ColliderOf(self);
    // The same rule as in the Physics cast: after a miss the collider reads null and the other
    // fields keep what they held.
    hit->collider = nullptr;
    RaycastHit found;
    if (!collider.Raycast(*ray, found, maxDistance))
        return false;
    *hit = ToManaged(found, self);
    // The hit carries self as its collider, since no other collider can be the one hit, and a
    // wrapper lookup is saved.
    return true;
}

// ---- the kinds

void BoxCollider_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* out)
{
    *out = GetCheckedBindingReceiver<BoxCollider>(self).GetCenter();
}

void BoxCollider_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value)
{
    GetCheckedBindingReceiver<BoxCollider>(self).SetCenter(*value);
}

void BoxCollider_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* out)
{
    *out = GetCheckedBindingReceiver<BoxCollider>(self).GetSize();
}

void BoxCollider_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f* value)
{
    GetCheckedBindingReceiver<BoxCollider>(self).SetSize(*value);
}

void SphereCollider_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* out)
{
    *out = GetCheckedBindingReceiver<SphereCollider>(self).GetCenter();
}

void SphereCollider_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value)
{
    GetCheckedBindingReceiver<SphereCollider>(self).SetCenter(*value);
}

float SphereCollider_get_radius(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<SphereCollider>(self).GetRadius();
}

void SphereCollider_set_radius(ScriptingObjectPtr self, float value)
{
    GetCheckedBindingReceiver<SphereCollider>(self).SetRadius(value);
}

ScriptingObjectPtr MeshCollider_get_sharedMesh(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(GetCheckedBindingReceiver<MeshCollider>(self).GetSharedMesh());
}

// Like the shared material, the mesh travels as an instance ID, with 0 when the argument has no
// native object behind it.
void MeshCollider_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshCollider& collider = GetCheckedBindingReceiver<MeshCollider>(self);
    auto* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(mesh));
    collider.SetSharedMesh(native != nullptr ? native->GetInstanceID() : 0);
}

int32_t MeshCollider_get_convex(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<MeshCollider>(self).GetConvex();
}

void MeshCollider_set_convex(ScriptingObjectPtr self, bool value)
{
    GetCheckedBindingReceiver<MeshCollider>(self).SetConvex(value);
}

void CapsuleCollider_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* out)
{
    *out = GetCheckedBindingReceiver<CapsuleCollider>(self).GetCenter();
}

void CapsuleCollider_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* value)
{
    GetCheckedBindingReceiver<CapsuleCollider>(self).SetCenter(*value);
}

float CapsuleCollider_get_radius(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<CapsuleCollider>(self).GetRadius();
}

void CapsuleCollider_set_radius(ScriptingObjectPtr self, float value)
{
    GetCheckedBindingReceiver<CapsuleCollider>(self).SetRadius(value);
}

float CapsuleCollider_get_height(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<CapsuleCollider>(self).GetHeight();
}

void CapsuleCollider_set_height(ScriptingObjectPtr self, float value)
{
    GetCheckedBindingReceiver<CapsuleCollider>(self).SetHeight(value);
}

int32_t CapsuleCollider_get_direction(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<CapsuleCollider>(self).GetDirection();
}

// The value is passed on unchanged; any limit on it is up to the collider.
void CapsuleCollider_set_direction(ScriptingObjectPtr self, int32_t value)
{
    GetCheckedBindingReceiver<CapsuleCollider>(self).SetDirection(value);
}

// Each row names a native by its two parts, so (Collider, get_isTrigger) stands for
// Collider_get_isTrigger. A native added above stays out of the registry until it has a row here.
const ScriptingBindingEntry kPhysicsBindings[] = {
    TAVRO_BINDING(Physics, INTERNAL_CALL_RaycastAll),
    TAVRO_BINDING(Physics, INTERNAL_CALL_Internal_Raycast),
    TAVRO_BINDING(Physics, INTERNAL_CALL_Internal_RaycastTest),
    TAVRO_BINDING(Rigidbody, INTERNAL_set_centerOfMass),
    TAVRO_BINDING(Collider, get_attachedRigidbody),
    TAVRO_BINDING(Collider, get_isTrigger),
    TAVRO_BINDING(Collider, set_isTrigger),
    TAVRO_BINDING(Collider, set_sharedMaterial),
    TAVRO_BINDING(Collider, INTERNAL_get_bounds),
    TAVRO_BINDING(Collider, INTERNAL_CALL_Internal_Raycast),
    TAVRO_BINDING(BoxCollider, INTERNAL_get_center),
    TAVRO_BINDING(BoxCollider, INTERNAL_set_center),
    TAVRO_BINDING(BoxCollider, INTERNAL_get_size),
    TAVRO_BINDING(BoxCollider, INTERNAL_set_size),
    TAVRO_BINDING(SphereCollider, INTERNAL_get_center),
    TAVRO_BINDING(SphereCollider, INTERNAL_set_center),
    TAVRO_BINDING(SphereCollider, get_radius),
    TAVRO_BINDING(SphereCollider, set_radius),
    TAVRO_BINDING(MeshCollider, get_sharedMesh),
    TAVRO_BINDING(MeshCollider, set_sharedMesh),
    TAVRO_BINDING(MeshCollider, get_convex),
    TAVRO_BINDING(MeshCollider, set_convex),
    TAVRO_BINDING(CapsuleCollider, INTERNAL_get_center),
    TAVRO_BINDING(CapsuleCollider, INTERNAL_set_center),
    TAVRO_BINDING(CapsuleCollider, get_radius),
    TAVRO_BINDING(CapsuleCollider, set_radius),
    TAVRO_BINDING(CapsuleCollider, get_height),
    TAVRO_BINDING(CapsuleCollider, set_height),
    TAVRO_BINDING(CapsuleCollider, get_direction),
    TAVRO_BINDING(CapsuleCollider, set_direction),
};
// Catches a row lost or added by accident: 3 for Physics, 1 for Rigidbody, 6 for Collider, 4 each
// for box, sphere and mesh, and 8 for the capsule make 30. Change the number together with the
// table.
static_assert(sizeof(kPhysicsBindings) / sizeof(kPhysicsBindings[0]) == 30, "the 30 natives");
} // namespace

// May be called more than once; only the first call adds the table. The flag is a plain bool, so
// the calls are expected on one thread.
void AddPhysicsBindings()
{
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    // The table has static storage, so its address stays valid for the whole run.
    AddScriptingBindingTable(kPhysicsBindings, int(sizeof(kPhysicsBindings) / sizeof(kPhysicsBindings[0])));
}

EngineLibraryStartUp PhysicsBindingsStartUp()
{
    // The enumerator shares its name with the table above but is a different thing: it identifies
    // the library. The function is only handed over here; the table is added when the start-up
    // code calls it.
    return EngineLibraryStartUp{EngineLibrary::kPhysicsBindings, nullptr, &AddPhysicsBindings};
}
