/*
 * Supplies fake natives for the managed engine classes and a table that binds them to their names.
 * Most of them write their call as text into one shared record and hand back an object the test
 * has put there. The transform fakes instead work on a FakeTransform reached through the managed
 * object's cached pointer, so rotations and positions really change. A test first asks for the
 * record, which registers the table on the first call and empties the record on every call, then
 * sets the results it wants, runs the managed code and compares the logged calls.
 */
#include "tests/managed/engine/RecordingNatives.h"

#include <cstdio>

#include "managed/engine/core/Object.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/TestHelpers.h"

namespace managed_tests
{

namespace recording_natives
{
namespace
{
using TavroEngine::Quaternion;
using TavroEngine::Vector3;

// One record serves the whole program. Resetting assigns new contents to this same object, so a
// reference a test already holds stays valid and sees the reset.
NativeRecord g_Record;

// Gives "id 7" for an object whose instance ID is 7. The cast is unchecked, so anything passed
// here that is not null must be an engine object.
std::string Id(pravik::Object* o)
{
    if (!o)
        return "null";
    return "id " + std::to_string(static_cast<TavroEngine::Object*>(o)->m_InstanceID);
}
// The quotes keep a null string, written as null, apart from a string whose text is null, written
// as "null".
std::string Text(pravik::Object* s)
{
    return s ? "\"" + System::String::ToUtf8(static_cast<System::String*>(s)) + "\"" : "null";
}
// %g drops trailing zeros, so 0.0f reads "0" and 0.5f reads "0.5"; expected texts in tests must
// use that form. Six significant digits fit the buffer easily.
std::string Num(float f)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", f);
    return buffer;
}
void Record(std::string call)
{
    g_Record.calls.push_back(std::move(call));
}
// Finds the test's transform behind a managed one. A null cached pointer raises the managed null
// reference exception. Any other value is taken to be a FakeTransform, so an object made by Bound,
// whose pointer is the bare address 0x1000, must not reach the functions that use this.
FakeTransform& Fake(pravik::Object* self)
{
    auto* native = static_cast<TavroEngine::Object*>(self)->m_CachedPtr.m_value;
    if (!native)
        pravik::ThrowNullReference();
    return *static_cast<FakeTransform*>(native);
}

// ---- Object
void Destroy(pravik::Object* o, float t)
{
    Record("Object::Destroy(" + Id(o) + ", " + Num(t) + ")");
}
void DestroyImmediate(pravik::Object* o, int32_t flag)
{
    Record("Object::DestroyImmediate(" + Id(o) + ", " + std::to_string(flag) + ")");
}
void DestroyObject(pravik::Object* o, float t)
{
    Record("Object::DestroyObject(" + Id(o) + ", " + Num(t) + ")");
}
pravik::Object* CloneSingle(pravik::Object* o)
{
    Record("Object::Internal_CloneSingle(" + Id(o) + ")");
    // Null unless the test has set a result since the last reset.
    return g_Record.result;
}
// Only the position's x and the rotation's w are logged. Object 7 at (1, 2, 3) with the identity
// rotation ends in "(id 7, 1, 1)", so a test that cares about y or z can't see them here.
pravik::Object* InstantiateSingle(pravik::Object* o, Vector3& p, Quaternion& r)
{
    Record("Object::INTERNAL_CALL_Internal_InstantiateSingle(" + Id(o) + ", " + Num(p.x) + ", " + Num(r.w) +
           ")");
    return g_Record.result;
}
pravik::Object* FindObjectsOfType(pravik::Object*)
{
    // The type searched for is not logged, so this line shows only that a search took place.
    Record("Object::FindObjectsOfType");
    return g_Record.result;
}

// ---- Component and GameObject
pravik::Object* ComponentGameObject(pravik::Object* self)
{
    Record("Component::get_gameObject(" + Id(self) + ")");
    return g_Record.gameObject;
}
// Shared by the component and game object lookups, which differ only in the prefix they log. The
// type must not be null, because its name is read without a check.
pravik::Object* FastPath(const char* who, pravik::Object* self, pravik::Object* type, void* slotEnd)
{
    Record(std::string(who) + "::GetComponentFastPath(" + Id(self) + ", " +
           System::String::ToUtf8(static_cast<System::Type*>(type)->get_Name()) + ")");
    // The caller passes the address just past its slot, so the slot itself is one pointer before
    // it. It is written even when the answer is null, which overwrites whatever the caller had
    // there.
    static_cast<pravik::Object**>(slotEnd)[-1] = g_Record.componentSlot;
    return g_Record.componentSlot;
}
pravik::Object* ComponentFastPath(pravik::Object* self, pravik::Object* type, void* slotEnd)
{
    return FastPath("Component", self, type, slotEnd);
}
pravik::Object* GameObjectFastPath(pravik::Object* self, pravik::Object* type, void* slotEnd)
{
    return FastPath("GameObject", self, type, slotEnd);
}
pravik::Object* GetComponentsInternal(pravik::Object*, pravik::Object*, int32_t typed, int32_t recursive,
                                      int32_t inactive, int32_t reverse, pravik::Object* list)
{
    // The four flags run together without separators: typed 1, recursive 0, inactive 1, reverse 0
    // and no list read "(1010, null)".
    Record("GameObject::GetComponentsInternal(" + std::to_string(typed) + std::to_string(recursive) +
           std::to_string(inactive) + std::to_string(reverse) + (list ? ", list)" : ", null)"));
    return g_Record.result;
}
pravik::Object* CreateGameObject(pravik::Object* self, pravik::Object* name)
{
    Record("GameObject::Internal_CreateGameObject(" + Text(name) + ")");
    return self;
}
pravik::Object* AddComponentWithType(pravik::Object*, pravik::Object* type)
{
    // Unlike the lookups above, a null type is accepted here and logged as null.
    Record(
        "GameObject::Internal_AddComponentWithType(" +
        (type ? System::String::ToUtf8(static_cast<System::Type*>(type)->get_Name()) : std::string("null")) +
        ")");
    return g_Record.result;
}
pravik::Object* ComponentsForList(pravik::Object* self, pravik::Object* type, pravik::Object* list)
{
    Record("Component::GetComponentsForListInternal(" + Id(self) + ", " +
           System::String::ToUtf8(static_cast<System::Type*>(type)->get_Name()) +
           (list ? ", list)" : ", null)"));
    // The list is only noted as present or absent. Nothing is added to it, so the caller finds it
    // as it was.
    return nullptr;
}

// Common to the four message natives; the prefix tells them apart. The value is logged only as
// present or null, so name Jump, no value and options 1 read ("Jump", null, 1) after the prefix.
void SendMessage(const char* who, pravik::Object* name, pravik::Object* value, int32_t options)
{
    Record(std::string(who) + "(" + Text(name) + ", " + (value ? "value" : "null") + ", " +
           std::to_string(options) + ")");
}
void ComponentSendMessage(pravik::Object*, pravik::Object* n, pravik::Object* v, int32_t o)
{
    SendMessage("Component::SendMessage", n, v, o);
}
void ComponentSendMessageUpwards(pravik::Object*, pravik::Object* n, pravik::Object* v, int32_t o)
{
    SendMessage("Component::SendMessageUpwards", n, v, o);
}
void ComponentBroadcastMessage(pravik::Object*, pravik::Object* n, pravik::Object* v, int32_t o)
{
    SendMessage("Component::BroadcastMessage", n, v, o);
}
void GameObjectSendMessage(pravik::Object*, pravik::Object* n, pravik::Object* v, int32_t o)
{
    SendMessage("GameObject::SendMessage", n, v, o);
}

// ---- Transform: a rotation and a position, no parent.
void GetPosition(pravik::Object* self, Vector3& out)
{
    out = Fake(self).position;
}
void SetPosition(pravik::Object* self, Vector3& value)
{
    Fake(self).position = value;
}
void GetRotation(pravik::Object* self, Quaternion& out)
{
    // The only position or rotation accessor that is logged, so a test can count how often managed
    // code fetches the rotation.
    Record("Transform::INTERNAL_get_rotation");
    out = Fake(self).rotation;
}
void SetRotation(pravik::Object* self, Quaternion& value)
{
    Fake(self).rotation = value;
}
void GetLocalRotation(pravik::Object* self, Quaternion& out)
{
    // With no parent, local and world rotation are the same, so both pairs of accessors share one
    // field.
    out = Fake(self).rotation;
}
void SetLocalRotation(pravik::Object* self, Quaternion& value)
{
    Fake(self).rotation = value;
}
void RotateLocally(pravik::Object* self, Vector3& degrees)
{
    FakeTransform& t = Fake(self);
    // The turn is multiplied on the right, which applies it about the transform's own axes.
    // Swapping the operands would turn it about the world's axes instead.
    t.rotation = Quaternion::op_Multiply(t.rotation, Quaternion::FromEulerDegrees(degrees));
}
void RotateLocallyAboutZ(pravik::Object* self, float degrees)
{
    // An angle of 90 becomes the Euler angles (0, 0, 90) and takes the same path as a full turn.
    Vector3 turn(0.0f, 0.0f, degrees);
    RotateLocally(self, turn);
}
void MoveAndRotateLocally(pravik::Object* self, Vector3& position, Vector3& degrees)
{
    // The position is stored as given, not turned by the rotation.
    Fake(self).position = position;
    RotateLocally(self, degrees);
}
void MoveAndRotateLocallyAboutZ(pravik::Object* self, Vector3& position, float degrees)
{
    Fake(self).position = position;
    RotateLocallyAboutZ(self, degrees);
}
void TransformDirection(pravik::Object* self, Vector3& direction, Vector3& out)
{
    // Only the rotation takes part; the position does not shift a direction.
    out = Quaternion::op_Multiply(Fake(self).rotation, direction);
}
int32_t ChildCount(pravik::Object* self)
{
    FakeTransform& t = Fake(self);
    // Counted instead of logged, so a test can check how often a loop over children asks for the
    // count without extra lines in the record.
    ++t.childCountReads;
    return t.childCount;
}
pravik::Object* GetChild(pravik::Object* self, int32_t index)
{
    // With a count of 2, indexes 0 and 1 pass while -1 and 2 raise. The check comes before the
    // logging, so a refused index leaves no line.
    if (index < 0 || index >= Fake(self).childCount)
        pravik::ThrowInvalidOperation("Transform child out of bounds");
    Record("Transform::GetChild(" + std::to_string(index) + ")");
    // The transform stands in for each of its children, so a test needs no child objects.
    return self;
}
void SetParentInternal(pravik::Object*, pravik::Object* parent)
{
    // Only the request is logged. The fake transform has nowhere to keep a parent, so later reads
    // are unaffected.
    Record("Transform::set_parentInternal(" + Id(parent) + ")");
}

// ---- logging
void InternalLog(int32_t type, pravik::Object* message, pravik::Object* context)
{
    // Type 0, the message hello and no context read (0, "hello", null) after the name.
    Record("DebugLogHandler::Internal_Log(" + std::to_string(type) + ", " + Text(message) + ", " +
           Id(context) + ")");
}
void InternalLogException(pravik::Object* exception, pravik::Object* context)
{
    // The message is written without quotes, unlike in Internal_Log. The exception must not be
    // null, while the context may be.
    Record("DebugLogHandler::Internal_LogException(" +
           System::String::ToUtf8(static_cast<System::Exception*>(exception)->get_Message()) + ", " +
           Id(context) + ")");
}
void NativeUnhandled()
{
    Record("UnhandledExceptionHandler::NativeUnhandledExceptionHandler");
}
void ReleaseCoroutine(pravik::Object*)
{
    Record("Coroutine::ReleaseCoroutine");
    // Here the result is a switch and not an answer: any object set there makes the release fail,
    // after the call has been logged.
    if (g_Record.result)
        pravik::ThrowInvalidOperation("release failed");
}

// ---- physics components
pravik::Object* Attached2D(pravik::Object* self)
{
    Record("Collider2D::get_attachedRigidbody(" + Id(self) + ")");
    return g_Record.result;
}
pravik::Object* ComponentTransform(pravik::Object* self)
{
    Record("Component::get_transform(" + Id(self) + ")");
    // The component serves as its own transform, so the caller gets back the object it asked
    // about.
    return self;
}

using Row = managed_tests::NativeRow;
// The cast erases the function's type, so the compiler can't check a fake against the signature
// its wrapper calls with. Parameters and return type must be kept in step by hand.
#define ROW(name, fn)                                                                                        \
    {                                                                                                        \
        name, reinterpret_cast<const void*>(&fn)                                                             \
    }
// A fake is reached only through its row here, and the name must match the one the wrapper
// resolves, character for character.
const Row kRows[] = {
    ROW("TavroEngine.Object::Destroy", Destroy),
    ROW("TavroEngine.Object::DestroyImmediate", DestroyImmediate),
    ROW("TavroEngine.Object::DestroyObject", DestroyObject),
    ROW("TavroEngine.Object::Internal_CloneSingle", CloneSingle),
    ROW("TavroEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle", InstantiateSingle),
    ROW("TavroEngine.Object::FindObjectsOfType", FindObjectsOfType),
    ROW("TavroEngine.Component::get_gameObject", ComponentGameObject),
    ROW("TavroEngine.Component::get_transform", ComponentTransform),
    ROW("TavroEngine.Component::GetComponentFastPath", ComponentFastPath),
    ROW("TavroEngine.Component::SendMessage", ComponentSendMessage),
    ROW("TavroEngine.Component::SendMessageUpwards", ComponentSendMessageUpwards),
    ROW("TavroEngine.Component::BroadcastMessage", ComponentBroadcastMessage),
    ROW("TavroEngine.GameObject::GetComponentFastPath", GameObjectFastPath),
    ROW("TavroEngine.GameObject::GetComponentsInternal", GetComponentsInternal),
    ROW("TavroEngine.GameObject::Internal_CreateGameObject", CreateGameObject),
    ROW("TavroEngine.GameObject::Internal_AddComponentWithType", AddComponentWithType),
    ROW("TavroEngine.Component::GetComponentsForListInternal", ComponentsForList),
    ROW("TavroEngine.GameObject::SendMessage", GameObjectSendMessage),
    ROW("TavroEngine.Transform::INTERNAL_get_position", GetPosition),
    ROW("TavroEngine.Transform::INTERNAL_set_position", SetPosition),
    ROW("TavroEngine.Transform::INTERNAL_get_rotation", GetRotation),
    ROW("TavroEngine.Transform::INTERNAL_set_rotation", SetRotation),
    ROW("TavroEngine.Transform::INTERNAL_get_localRotation", GetLocalRotation),
    ROW("TavroEngine.Transform::INTERNAL_set_localRotation", SetLocalRotation),
    ROW("TavroEngine.Transform::INTERNAL_CALL_RotateLocally", RotateLocally),
    ROW("TavroEngine.Transform::INTERNAL_CALL_MoveAndRotateLocally", MoveAndRotateLocally),
    ROW("TavroEngine.Transform::INTERNAL_CALL_RotateLocallyAboutZ", RotateLocallyAboutZ),
    ROW("TavroEngine.Transform::INTERNAL_CALL_MoveAndRotateLocallyAboutZ", MoveAndRotateLocallyAboutZ),
    ROW("TavroEngine.Transform::INTERNAL_CALL_TransformDirection", TransformDirection),
    ROW("TavroEngine.Transform::get_childCount", ChildCount),
    ROW("TavroEngine.Transform::GetChild", GetChild),
    ROW("TavroEngine.Transform::set_parentInternal", SetParentInternal),
    ROW("TavroEngine.DebugLogHandler::Internal_Log", InternalLog),
    ROW("TavroEngine.DebugLogHandler::Internal_LogException", InternalLogException),
    ROW("TavroEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler", NativeUnhandled),
    ROW("TavroEngine.Coroutine::ReleaseCoroutine", ReleaseCoroutine),
    ROW("TavroEngine.Collider2D::get_attachedRigidbody", Attached2D),
};
#undef ROW
} // namespace
} // namespace recording_natives

NativeRecord& RecordingNatives()
{
    // Registration happens once, however many tests call this, because the table may be added only
    // once in a program.
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        managed_tests::AddNativeRows(recording_natives::kRows);
    }
    // This also sets the result, the component slot and the game object back to null, so a test
    // has to fill them in after this call, not before.
    recording_natives::g_Record = NativeRecord();
    return recording_natives::g_Record;
}

} // namespace managed_tests
