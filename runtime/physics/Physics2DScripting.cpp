/*
 * Builds the managed Collision2D object that scripts receive for a queued 2-D contact record. The
 * installed hook object hands an untyped record pointer to CreateCollision2D, which takes class
 * pointers and field offsets from a cache and writes directly into the managed objects' memory.
 * The cache is filled on first use, refilled by a callback registered with the scripting layer,
 * and dropped by the matching forget callback. References to it must therefore not be kept across
 * a reload of the managed classes.
 */
#include "runtime/physics/Physics2DScripting.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Vector2f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Physics2DContacts.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
Physics2DScriptingClasses* g_Classes = nullptr;
bool g_CallbacksRegistered = false;

// The managed contact point: two vectors and two collider references.
struct ManagedContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    ScriptingObjectPtr collider;
    ScriptingObjectPtr otherCollider;
};
// Two vectors of 8 bytes and two references of 8 bytes make 32. The elements are copied as raw
// bytes, so a change of size here has to stop the build.
static_assert(sizeof(ManagedContactPoint2D) == 32, "the managed contact point's layout");

uint32_t ManagedFieldOffset(ScriptingClassPtr klass, const char* field)
{
    return ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(klass, field));
}

void FindPhysics2DScriptingClasses()
{
    if (g_Classes == nullptr)
        g_Classes = TavroNew<Physics2DScriptingClasses>(kMemScriptManager);
    Physics2DScriptingClasses& classes = *g_Classes;
    // Clears the old results first, so a class that is no longer found leaves null and zero
    // offsets instead of values from the previous load.
    classes = Physics2DScriptingClasses();
    classes.collision2D = ScriptingFindClass("TavroEngine.dll", "TavroEngine", "Collision2D");
    if (classes.collision2D == nullptr)
        ErrorString("Failed to find the managed class TavroEngine.Collision2D");
    classes.contactPoint2D = ScriptingFindClass("TavroEngine.dll", "TavroEngine", "ContactPoint2D");
    classes.raycastHit2D = ScriptingFindClass("TavroEngine.dll", "TavroEngine", "RaycastHit2D");
    if (classes.collision2D != nullptr)
    {
        classes.rigidbodyOffset = ManagedFieldOffset(classes.collision2D, "m_Rigidbody");
        classes.colliderOffset = ManagedFieldOffset(classes.collision2D, "m_Collider");
        classes.contactsOffset = ManagedFieldOffset(classes.collision2D, "m_Contacts");
        classes.relativeVelocityOffset = ManagedFieldOffset(classes.collision2D, "m_RelativeVelocity");
        classes.enabledOffset = ManagedFieldOffset(classes.collision2D, "m_Enabled");
    }
}

// Offset 0 stands for a field that was not looked up, and nothing is written then. The copy takes
// sizeof(T) bytes, so T must have the managed field's exact size; that is why the enabled flag is
// passed as a uint8_t.
template <class T> void WriteManagedField(ScriptingObjectPtr object, uint32_t offset, const T& value)
{
    if (offset != 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
}

class PhysicsModuleMessageHooks final : public IPhysicsMessages
{
public:
    // The pointer arrives untyped and is cast without a check, so it must point to a
    // Contact2DRecord.
    ScriptingObjectPtr MakeCollision2D(void* nativeCollision) override
    {
        return nativeCollision != nullptr
                   ? CreateCollision2D(*static_cast<const Contact2DRecord*>(nativeCollision))
                   : nullptr;
    }
};
PhysicsModuleMessageHooks g_MessageHooks;
} // namespace

const Physics2DScriptingClasses& GetPhysics2DScriptingClasses()
{
    // Forgetting the classes does not clear this flag, so the callbacks are registered once and
    // stay registered over later reloads.
    if (!g_CallbacksRegistered)
    {
        g_CallbacksRegistered = true;
        RegisterScriptingClassSetupCallbacks(&FindPhysics2DScriptingClasses,
                                             &ForgetPhysics2DScriptingClasses);
    }
    if (g_Classes == nullptr)
        FindPhysics2DScriptingClasses();
    return *g_Classes;
}

void ForgetPhysics2DScriptingClasses()
{
    TavroDelete(g_Classes, kMemScriptManager);
    // The null makes the next GetPhysics2DScriptingClasses search again. References returned
    // earlier are dangling from here on.
    g_Classes = nullptr;
}

ScriptingObjectPtr CreateCollision2D(const Contact2DRecord& record)
{
    const Physics2DScriptingClasses& classes = GetPhysics2DScriptingClasses();
    if (classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
        return nullptr;
    // Seen from side A, the collision is with side B: its collider, its body,
    // and the motion and normal as B sees them turned round.
    bool fromA = record.receiverIsA;
    Rigidbody2D* body = fromA ? record.rigidbodyB : record.rigidbodyA;
    Collider2D* collider = fromA ? record.colliderB : record.colliderA;
    Collider2D* other = fromA ? record.colliderA : record.colliderB;
    // The record holds the values as B sees them. With a relative velocity of (3, 0) and a normal
    // of (0, 1), receiver A gets (-3, 0) and (0, -1), while receiver B gets them unchanged.
    float sign = fromA ? -1.0f : 1.0f;
    Vector2f velocity(sign * record.relativeVelocity.x, sign * record.relativeVelocity.y);
    Vector2f normal(sign * record.worldManifold.normal.x, sign * record.worldManifold.normal.y);

    ScriptingObjectPtr collision = ScriptingNewObject(classes.collision2D);
    if (collision == nullptr)
        return nullptr;
    ScriptingObjectPtr colliderObject = ScriptingWrapperForObject(collider);
    ScriptingObjectPtr otherObject = ScriptingWrapperForObject(other);
    // Box2D's world manifold has room for two points, so the count is held to 0..2: a count of 5
    // reads two points, and -1 gives an empty array.
    int32_t count = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
    ScriptingArrayPtr contacts =
        ScriptingNewArray(classes.contactPoint2D, int32_t(sizeof(ManagedContactPoint2D)), uint32_t(count));
    for (int32_t i = 0; contacts != nullptr && i < count; ++i)
    {
        ManagedContactPoint2D point{
            Vector2f(record.worldManifold.points[i].x, record.worldManifold.points[i].y), normal,
            colliderObject, otherObject};
        // The stride must equal the element size given to ScriptingNewArray above, or the points
        // would land across element borders.
        std::memcpy(ScriptingArrayElementPtr(contacts, uint32_t(i), int32_t(sizeof(point))), &point,
                    sizeof(point));
    }
    WriteManagedField(collision, classes.rigidbodyOffset, ScriptingWrapperForObject(body));
    WriteManagedField(collision, classes.colliderOffset, colliderObject);
    WriteManagedField(collision, classes.contactsOffset, contacts);
    WriteManagedField(collision, classes.relativeVelocityOffset, velocity);
    WriteManagedField(collision, classes.enabledOffset, uint8_t(record.enabled ? 1 : 0));
    return collision;
}

void InstallPhysicsMessageHooks()
{
    SetPhysicsMessages(&g_MessageHooks);
}
