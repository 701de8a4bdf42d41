// Natives of the managed TavroEngine.Physics2D, Rigidbody2D, Collider2D and
// the collider shape classes.
#include "runtime/bindings/physics/Physics2DBindings.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/containers/inline_dynamic_array.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ScriptingTie.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/EdgeCollider2D.h"
#include "runtime/physics/Physics2DScripting.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/PhysicsQuery2D.h"
#include "runtime/physics/PolygonCollider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scripting/BindingReceiver.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// The managed hit: the native record with the managed collider in its last field.
struct ManagedRaycastHit2D
{
    // Hits are copied into managed arrays byte for byte, so these fields must keep the order and
    // types of the managed struct.
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    // A managed reference where the native record has a collider pointer; both are one pointer
    // wide, which keeps the two records the same size.
    ScriptingObjectPtr collider;
};
// Compares sizes only: on a 64-bit build, three vectors of 8 bytes, two floats and a pointer make
// 40. Two swapped fields of equal size would still pass, so the order has to be kept by hand.
static_assert(sizeof(ManagedRaycastHit2D) == sizeof(RaycastHit2D), "the managed hit's layout");

// The first count colliders' wrappers into the caller's array. A collider's
// wrapper is made once, at its first query: those made already are read
// under one hold of the object map rather than one hold each (a trap asks
// every frame), the others made after as ScriptingWrapperForObject makes them.
void WriteWrappers(ScriptingArrayPtr results, const dynamic_array<Collider2D*>& colliders, uint32_t count)
{
    // Limits both the stack array and the time the lock is held. With 70 colliders the rounds
    // handle 32, 32 and 6.
    constexpr uint32_t kBatch = 32;
    ScriptingObjectPtr found[kBatch];
    for (uint32_t start = 0; start < count; start += kBatch)
    {
        // The last round may be short; without the minimum it would read past the colliders and
        // write past the caller's count.
        const uint32_t batch = std::min(kBatch, count - start);
        {
            // The lock ends with this block, before the second loop, so no wrapper is made and no
            // managed array is written while it is held.
            ObjectMapLock lock;
            // A null here means either no collider or a collider whose wrapper has not been made
            // yet; both are left to ScriptingWrapperForObject below.
            for (uint32_t i = 0; i < batch; ++i)
                found[i] = colliders[start + i] != nullptr ? colliders[start + i]->GetCachedScriptingObject()
                                                           : nullptr;
        }
        // Runs in the same order as the query's result, so the wrapper of collider start + i lands
        // at that same index.
        for (uint32_t i = 0; i < batch; ++i)
            ScriptingArraySetPointer(results, start + i,
                                     found[i] != nullptr ? found[i]
                                                         : ScriptingWrapperForObject(colliders[start + i]));
    }
}

// Copies the numbers as they are and swaps the native collider for its managed wrapper, which may
// be created by this call.
ManagedRaycastHit2D ToManaged(const RaycastHit2D& hit)
{
    return ManagedRaycastHit2D{hit.centroid, hit.point,    hit.normal,
                               hit.distance, hit.fraction, ScriptingWrapperForObject(hit.collider)};
}

ScriptingArrayPtr NewHitArray(const dynamic_array<RaycastHit2D>& hits)
{
    // The element size passed is that of the managed struct, as the hits lie in the array by value
    // and not as references.
    ScriptingArrayPtr array = ScriptingNewArray(GetPhysics2DScriptingClasses().raycastHit2D,
                                                int32_t(sizeof(ManagedRaycastHit2D)), uint32_t(hits.size()));
    // A failed allocation skips the loop and the null array is returned as it is. With no hits the
    // array has length zero.
    for (uint64_t i = 0; array != nullptr && i < hits.size(); ++i)
    {
        ManagedRaycastHit2D hit = ToManaged(hits[i]);
        // Copied through a local, so the element's address is asked for only after the wrapper has
        // been made.
        std::memcpy(ScriptingArrayElementPtr(array, uint32_t(i), int32_t(sizeof(hit))), &hit, sizeof(hit));
    }
    return array;
}

ScriptingArrayPtr NewColliderArray(const dynamic_array<Collider2D*>& colliders)
{
    // Holds references, not structs: each element is one pointer wide and is set through
    // ScriptingArraySetPointer rather than copied as bytes.
    ScriptingArrayPtr array =
        ScriptingNewArray(ScriptingClassIDToScriptingClass(ClassID::kCollider2D),
                          int32_t(sizeof(ScriptingObjectPtr)), uint32_t(colliders.size()));
    for (uint64_t i = 0; array != nullptr && i < colliders.size(); ++i)
        ScriptingArraySetPointer(array, uint32_t(i), ScriptingWrapperForObject(colliders[i]));
    return array;
}

// ---- Physics2D

void Physics2D_INTERNAL_set_gravity(const Vector2f* gravity)
{
    // Without a settings object the new gravity is silently dropped; nothing is stored for later.
    if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
        settings->SetGravity(*gravity);
}

void Physics2D_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction,
                                              float distance, int32_t layerMask, float minDepth,
                                              float maxDepth, ManagedRaycastHit2D* hit)
{
    RaycastHit2D found;
    // Room for one hit is offered, so the count is used as a yes or no. On a miss the caller's
    // record is not written and keeps its earlier content, so the managed side must clear it
    // before the call. The mask is reinterpreted bit for bit: -1 becomes 0xFFFFFFFF, with every
    // layer bit set.
    if (PhysicsQuery2D::Raycast(*origin, *direction, distance, uint32_t(layerMask), minDepth, maxDepth, false,
                                &found, 1) == 1)
        *hit = ToManaged(found);
}

void Physics2D_INTERNAL_CALL_Internal_CircleCast(const Vector2f* origin, float radius,
                                                 const Vector2f* direction, float distance, int32_t layerMask,
                                                 float minDepth, float maxDepth, ManagedRaycastHit2D* hit)
{
    RaycastHit2D found;
    // Same contract as the raycast: the caller's record changes only when something was hit.
    if (PhysicsQuery2D::CircleCast(*origin, radius, *direction, distance, uint32_t(layerMask), minDepth,
                                   maxDepth, &found, 1) == 1)
        *hit = ToManaged(found);
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_CircleCastAll(const Vector2f* origin, float radius,
                                                        const Vector2f* direction, float distance,
                                                        int32_t layerMask, float minDepth, float maxDepth)
{
    // The native list is temporary and lives only for this call; the managed array built from it
    // is what the caller keeps.
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    PhysicsQuery2D::CircleCastAll(*origin, radius, *direction, distance, uint32_t(layerMask), minDepth,
                                  maxDepth, hits);
    return NewHitArray(hits);
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_GetRayIntersectionAll(const PhysicsRay* ray, float distance,
                                                                int32_t layerMask)
{
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // Takes a whole ray in place of an origin and direction, and has no depth range, unlike the
    // other queries here.
    PhysicsQuery2D::GetRayIntersection(*ray, distance, uint32_t(layerMask), hits);
    return NewHitArray(hits);
}

ScriptingObjectPtr Physics2D_INTERNAL_CALL_OverlapPoint(const Vector2f* point, int32_t layerMask,
                                                        float minDepth, float maxDepth)
{
    // The query yields a single collider pointer, so the answer is a wrapper and not an array.
    return ScriptingWrapperForObject(
        PhysicsQuery2D::OverlapPoint(*point, uint32_t(layerMask), minDepth, maxDepth));
}

ScriptingObjectPtr Physics2D_INTERNAL_CALL_OverlapCircle(const Vector2f* point, float radius,
                                                         int32_t layerMask, float minDepth, float maxDepth)
{
    return ScriptingWrapperForObject(
        PhysicsQuery2D::OverlapCircle(*point, radius, uint32_t(layerMask), minDepth, maxDepth));
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_OverlapCircleAll(const Vector2f* point, float radius,
                                                           int32_t layerMask, float minDepth, float maxDepth)
{
    // Collected natively first, because the managed array needs its final length when it is
    // created.
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    PhysicsQuery2D::OverlapCircleAll(*point, radius, uint32_t(layerMask), minDepth, maxDepth, colliders);
    return NewColliderArray(colliders);
}

int32_t Physics2D_INTERNAL_CALL_OverlapCircleNonAlloc(const Vector2f* point, float radius,
                                                      ScriptingArrayPtr results, int32_t layerMask,
                                                      float minDepth, float maxDepth)
{
    // Room for 16 colliders comes with the local itself, so a small query needs no separate
    // allocation; a larger one can still grow.
    inline_dynamic_array<Collider2D*, 16> colliders(kMemTempAlloc);
    PhysicsQuery2D::OverlapCircleAll(*point, radius, uint32_t(layerMask), minDepth, maxDepth, colliders);
    // The smaller of the two lengths keeps WriteWrappers inside both lists. With 20 found and an
    // array of 8, 8 are written and 8 is returned, so a full array may mean that more were found.
    // With 3 found, elements 3 to 7 keep their old content.
    const uint32_t count = std::min(uint32_t(colliders.size()), ScriptingArrayLength(results));
    WriteWrappers(results, colliders, count);
    return int32_t(count);
}

// The area query into the caller's array, as the circle's non-allocating
// form: the shallowest min(found, length) colliders, the rest left as it was.
int32_t Physics2D_INTERNAL_CALL_OverlapAreaNonAlloc(const Vector2f* pointA, const Vector2f* pointB,
                                                    ScriptingArrayPtr results, int32_t layerMask,
                                                    float minDepth, float maxDepth)
{
    inline_dynamic_array<Collider2D*, 16> colliders(kMemTempAlloc);
    PhysicsQuery2D::OverlapAreaAll(*pointA, *pointB, uint32_t(layerMask), minDepth, maxDepth, colliders);
    // WriteWrappers does no range check of its own and relies on this count.
    const uint32_t count = std::min(uint32_t(colliders.size()), ScriptingArrayLength(results));
    WriteWrappers(results, colliders, count);
    return int32_t(count);
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_OverlapAreaAll(const Vector2f* pointA, const Vector2f* pointB,
                                                         int32_t layerMask, float minDepth, float maxDepth)
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    // The area is given by two points, passed on in the caller's order.
    PhysicsQuery2D::OverlapAreaAll(*pointA, *pointB, uint32_t(layerMask), minDepth, maxDepth, colliders);
    return NewColliderArray(colliders);
}

// ---- Rigidbody2D

Rigidbody2D& Body(ScriptingObjectPtr self)
{
    // All the Rigidbody2D natives below get their body here, so the check of the receiver sits in
    // one place.
    return GetCheckedBindingReceiver<Rigidbody2D>(self);
}

void Rigidbody2D_INTERNAL_get_position(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Body(self).GetPosition();
}

void Rigidbody2D_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Body(self).GetVelocity();
}

void Rigidbody2D_INTERNAL_set_velocity(ScriptingObjectPtr self, const Vector2f* value)
{
    // The receiver is resolved before the pointer is read, so a refused receiver never reaches the
    // setter.
    Body(self).SetVelocity(*value);
}

float Rigidbody2D_get_mass(ScriptingObjectPtr self)
{
    return Body(self).GetMass();
}

void Rigidbody2D_set_mass(ScriptingObjectPtr self, float mass)
{
    Body(self).SetMass(mass);
}

void Rigidbody2D_Sleep(ScriptingObjectPtr self)
{
    // There is no separate sleep call on the body; the managed method is the sleeping flag set to
    // true.
    Body(self).SetSleeping(true);
}

void Rigidbody2D_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, const Vector2f* force, int32_t mode)
{
    // The mode crosses as a plain integer and is interpreted by the body, not here.
    Body(self).AddForce(*force, mode);
}

void Rigidbody2D_AddTorque(ScriptingObjectPtr self, float torque, int32_t mode)
{
    Body(self).AddTorque(torque, mode);
}

// ---- Collider2D and its kinds

Collider2D& Collider2DOf(ScriptingObjectPtr self)
{
    // Accepts any collider kind for what they have in common. The shape natives further down ask
    // for their own class instead, as a radius or a point list exists only there.
    return GetCheckedBindingReceiver<Collider2D>(self);
}

// Managed bools cross as 32-bit integers both ways.
int32_t Collider2D_get_usedByEffector(ScriptingObjectPtr self)
{
    return Collider2DOf(self).GetUsedByEffector() ? 1 : 0;
}

void Collider2D_set_usedByEffector(ScriptingObjectPtr self, int32_t value)
{
    // Any non-zero integer counts as true, so 2 sets the flag just as 1 does; the getter answers
    // only 0 or 1.
    Collider2DOf(self).SetUsedByEffector(value != 0);
}

void Collider2D_INTERNAL_set_offset(ScriptingObjectPtr self, const Vector2f* offset)
{
    Collider2DOf(self).SetOffset(*offset);
}

ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr self)
{
    // Goes out as a managed wrapper, never as the native pointer.
    return ScriptingWrapperForObject(Collider2DOf(self).GetAttachedRigidbody(true));
}

void Collider2D_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    // The receiver comes first, so a bad collider is refused before the material is looked at.
    Collider2D& collider = Collider2DOf(self);
    // The material is handed on by instance ID, not by pointer. A null reference and a managed
    // object whose native is gone both become 0, so assigning a destroyed material acts like
    // assigning none.
    int32_t instanceID = material != nullptr && ScriptingObjectGetCachedPtr(material) != nullptr
                             ? ScriptingObjectGetInstanceID(material)
                             : 0;
    collider.SetMaterial(instanceID);
}

float CircleCollider2D_get_radius(ScriptingObjectPtr self)
{
    return GetCheckedBindingReceiver<CircleCollider2D>(self).GetRadius();
}

void BoxCollider2D_INTERNAL_set_size(ScriptingObjectPtr self, const Vector2f* size)
{
    GetCheckedBindingReceiver<BoxCollider2D>(self).SetSize(*size);
}

void EdgeCollider2D_set_points(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    EdgeCollider2D& collider = GetCheckedBindingReceiver<EdgeCollider2D>(self);
    uint32_t count = ScriptingArrayLength(points);
    // An empty array has no element 0 to take the address of, so null goes along with a count of
    // 0. Otherwise data points into the managed array's own storage; no copy is made here.
    const Vector2f* data =
        count != 0
            ? static_cast<const Vector2f*>(ScriptingArrayElementPtr(points, 0, int32_t(sizeof(Vector2f))))
            : nullptr;
    // Refused points are logged rather than raised, so the calling script carries on. The
    // collider's instance ID ties the message to the object concerned.
    if (!collider.SetPoints(data, count))
        ReportMessage("Invalid points assigned to 2D edge collider.", 0, "", __LINE__, kLogModeError,
                      collider.GetInstanceID());
}

void PolygonCollider2D_set_points(ScriptingObjectPtr self, ScriptingArrayPtr points)
{
    PolygonCollider2D& collider = GetCheckedBindingReceiver<PolygonCollider2D>(self);
    uint32_t count = ScriptingArrayLength(points);
    const Vector2f* data =
        count != 0
            ? static_cast<const Vector2f*>(ScriptingArrayElementPtr(points, 0, int32_t(sizeof(Vector2f))))
            : nullptr;
    // The same hand-over as for the edge collider, with null for an empty array, but nothing is
    // reported from here.
    collider.SetPoints(data, count);
}

// One table serves all the classes, as each entry names its own. A new native must be added here
// to be reachable from managed code, and its function must be called class, underscore, method.
const ScriptingBindingEntry kPhysics2DBindings[] = {
    TAVRO_BINDING(Physics2D, INTERNAL_set_gravity),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_Internal_Raycast),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_Internal_CircleCast),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_CircleCastAll),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_GetRayIntersectionAll),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_OverlapPoint),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_OverlapCircle),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_OverlapCircleAll),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_OverlapCircleNonAlloc),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_OverlapAreaAll),
    TAVRO_BINDING(Physics2D, INTERNAL_CALL_OverlapAreaNonAlloc),
    TAVRO_BINDING(Rigidbody2D, INTERNAL_get_position),
    TAVRO_BINDING(Rigidbody2D, INTERNAL_get_velocity),
    TAVRO_BINDING(Rigidbody2D, INTERNAL_set_velocity),
    TAVRO_BINDING(Rigidbody2D, get_mass),
    TAVRO_BINDING(Rigidbody2D, set_mass),
    TAVRO_BINDING(Rigidbody2D, Sleep),
    TAVRO_BINDING(Rigidbody2D, INTERNAL_CALL_AddForce),
    TAVRO_BINDING(Rigidbody2D, AddTorque),
    TAVRO_BINDING(Collider2D, get_usedByEffector),
    TAVRO_BINDING(Collider2D, set_usedByEffector),
    TAVRO_BINDING(Collider2D, INTERNAL_set_offset),
    TAVRO_BINDING(Collider2D, get_attachedRigidbody),
    TAVRO_BINDING(Collider2D, set_sharedMaterial),
    TAVRO_BINDING(CircleCollider2D, get_radius),
    TAVRO_BINDING(BoxCollider2D, INTERNAL_set_size),
    TAVRO_BINDING(EdgeCollider2D, set_points),
    TAVRO_BINDING(PolygonCollider2D, set_points),
};
} // namespace

void AddPhysics2DBindings()
{
    // Lets the function be called again without adding the table twice.
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    // The count is worked out from the array, so it follows when entries are added or removed.
    AddScriptingBindingTable(kPhysics2DBindings,
                             int(sizeof(kPhysics2DBindings) / sizeof(kPhysics2DBindings[0])));
}

EngineLibraryStartUp Physics2DBindingsStartUp()
{
    // Passes the function on by address; the table is added when the start-up order runs it.
    return EngineLibraryStartUp{EngineLibrary::kPhysics2DBindings, nullptr, &AddPhysics2DBindings};
}
