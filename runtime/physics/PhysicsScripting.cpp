/*
 * Turns native 3-D collision records into managed collision objects for script messages. The
 * message hooks call ConvertCollisionToScript, which takes managed classes and field offsets from
 * a cached table and writes raw bytes into a new object at those offsets. The table is filled on
 * first use, then refilled or dropped by the two callbacks registered with the scripting layer.
 * Once installed, the hooks pass 2-D collisions on to the hooks that were there before.
 */
#include "runtime/physics/PhysicsScripting.h"

#include <cstring>

#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/CollisionReports.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/ScriptBehaviourHooks.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingLookups.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
PhysicsScriptingClasses* g_Classes = nullptr;
bool g_CallbacksRegistered = false;

// The managed contact point: two vectors and two collider instance IDs.
struct ManagedContactPoint
{
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderInstanceID;
    int32_t otherColliderInstanceID;
};
// Contacts are copied into the managed array as whole elements, so the size has to match: two
// vectors of 12 bytes and two IDs of 4 make 32.
static_assert(sizeof(ManagedContactPoint) == 32, "the managed contact point's layout");

// Gives 0 for a field that is not found, which WriteManagedField takes as the sign to skip the
// write.
uint32_t ManagedFieldOffset(ScriptingClassPtr klass, const char* field)
{
    ScriptingFieldPtr found = ScriptingClassGetFieldFromName(klass, field);
    return found != nullptr ? ScriptingFieldGetOffset(found) : 0;
}

void FindPhysicsScriptingClasses()
{
    if (g_Classes == nullptr)
        g_Classes = TavroNew<PhysicsScriptingClasses>(kMemScriptManager);
    PhysicsScriptingClasses& classes = *g_Classes;
    // An existing table is refilled in place, so references handed out earlier stay good. Clearing
    // it first keeps old class pointers and offsets from surviving where a lookup now fails.
    classes = PhysicsScriptingClasses();
    classes.clothSphereColliderPair =
        ScriptingFindClassByName("TavroEngine.dll", "TavroEngine", "ClothSphereColliderPair");
    classes.collision = ScriptingFindClassOrLog("TavroEngine.dll", "TavroEngine", "Collision");
    classes.contactPoint = ScriptingFindClassByName("TavroEngine.dll", "TavroEngine", "ContactPoint");
    classes.controllerColliderHit =
        ScriptingFindClassOrLog("TavroEngine.dll", "TavroEngine", "ControllerColliderHit");
    classes.raycastHit = ScriptingFindClassByName("TavroEngine.dll", "TavroEngine", "RaycastHit");
    if (classes.collision != nullptr)
    {
        classes.impulseOffset = ManagedFieldOffset(classes.collision, "m_PairVector");
        classes.relativeVelocityOffset = ManagedFieldOffset(classes.collision, "m_RelativeVelocity");
        classes.rigidbodyOffset = ManagedFieldOffset(classes.collision, "m_Rigidbody");
        classes.colliderOffset = ManagedFieldOffset(classes.collision, "m_Collider");
        classes.contactsOffset = ManagedFieldOffset(classes.collision, "m_Contacts");
    }
}

// Copies the bytes of value straight into the object, so T must match what the managed field
// holds; for a reference that is the pointer itself.
template <class T> void WriteManagedField(ScriptingObjectPtr object, uint32_t offset, const T& value)
{
    if (offset != 0)
        std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(T));
}

int32_t InstanceIDOf(const Collider* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}

class Physics3DMessageHooks final : public IPhysicsMessages
{
public:
    ScriptingObjectPtr MakeCollision(void* nativeCollision) override
    {
        return nativeCollision != nullptr
                   ? ConvertCollisionToScript(*static_cast<const CollisionRecord*>(nativeCollision))
                   : nullptr;
    }
    ScriptingObjectPtr MakeCollision2D(void* nativeCollision) override
    {
        return previous != nullptr ? previous->MakeCollision2D(nativeCollision) : nullptr;
    }
    IPhysicsMessages* previous = nullptr;
};
Physics3DMessageHooks g_MessageHooks;
} // namespace

const PhysicsScriptingClasses& GetPhysicsScriptingClasses()
{
    if (!g_CallbacksRegistered)
    {
        // Set before registering, so that a call arriving here during the registration does not
        // register the callbacks twice.
        g_CallbacksRegistered = true;
        RegisterScriptingClassSetupCallbacks(&FindPhysicsScriptingClasses, &ForgetPhysicsScriptingClasses);
    }
    if (g_Classes == nullptr)
        FindPhysicsScriptingClasses();
    return *g_Classes;
}

// The null pointer makes the next GetPhysicsScriptingClasses search again; references it returned
// earlier are dead from here on.
void ForgetPhysicsScriptingClasses()
{
    TavroDelete(g_Classes, kMemScriptManager);
    g_Classes = nullptr;
}

ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord& record)
{
    const PhysicsScriptingClasses& classes = GetPhysicsScriptingClasses();
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return nullptr;
    // Body 0 receives the collision with side 1 and the motion turned round;
    // body 1 receives it with side 0, the motion as stored and the normals turned.
    bool flipped = record.flipped != 0;
    int self = flipped ? 1 : 0;
    int other = 1 - self;
    // With flipped 0, a stored velocity of (0, -3, 0) reaches side 0 as (0, 3, 0) and the normals
    // stay as stored. With flipped 1, side 1 gets (0, -3, 0), and a normal of (0, 1, 0) becomes
    // (0, -1, 0).
    Vector3f velocity = flipped ? record.relativeVelocity : -record.relativeVelocity;
    float normalSign = flipped ? -1.0f : 1.0f;

    ScriptingObjectPtr collision = ScriptingNewObject(classes.collision);
    if (collision == nullptr)
        return nullptr;
    ScriptingArrayPtr contacts =
        ScriptingNewArray(classes.contactPoint, int32_t(sizeof(ManagedContactPoint)), record.contactCount);
    // If the array could not be made, the loop is skipped and the collision still goes out with
    // null contacts.
    for (uint32_t i = 0; contacts != nullptr && i < record.contactCount; ++i)
    {
        const ContactPointNode& node = record.contacts[i];
        const Collider* own = flipped ? node.collider1 : node.collider0;
        const Collider* theirs = flipped ? node.collider0 : node.collider1;
        ManagedContactPoint point{node.point, node.normal * normalSign, InstanceIDOf(own),
                                  InstanceIDOf(theirs)};
        std::memcpy(ScriptingArrayElementPtr(contacts, i, int32_t(sizeof(point))), &point, sizeof(point));
    }
    WriteManagedField(collision, classes.impulseOffset, record.impulse);
    WriteManagedField(collision, classes.relativeVelocityOffset, velocity);
    // The rigidbody and collider are those of the party the receiver ran into: index 1 when
    // flipped is 0, otherwise index 0.
    WriteManagedField(collision, classes.rigidbodyOffset, ScriptingWrapperForObject(record.body[other]));
    WriteManagedField(collision, classes.colliderOffset, ScriptingWrapperForObject(record.collider[other]));
    WriteManagedField(collision, classes.contactsOffset, contacts);
    return collision;
}

void InstallPhysics3DMessageHooks()
{
    // Installing twice would make previous point at g_MessageHooks itself, and MakeCollision2D
    // would then call itself without end.
    if (&GetPhysicsMessages() == &g_MessageHooks)
        return;
    g_MessageHooks.previous = &GetPhysicsMessages();
    SetPhysicsMessages(&g_MessageHooks);
}
