// The engine-object base: the null rule behind ==, != and Equals, the bool
// test, and the checks and defaults its members add before the engine.
#include <gtest/gtest.h>

#include "managed/engine/core/Object.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace ObjectTests
{
namespace
{
using TavroEngine::Object;

// Tests the engine-object base on objects made by Bound, which writes the instance ID and the
// native pointer straight into the fields, with no engine object behind them. The pointer 0x1000
// only marks an object as live and must never be dereferenced; a null pointer marks it as
// destroyed. The comparison tests depend on these two fields alone. The instantiate, destroy and
// find tests read the calls that reach the recording natives, and set natives.result to choose
// what a native hands back.
Object* Bound(int32_t instanceID, bool alive)
{
    auto* o = pravik::New<Object>();
    o->m_InstanceID = instanceID;
    o->m_CachedPtr.m_value = alive ? reinterpret_cast<void*>(0x1000) : nullptr;
    return o;
}

// When one side is a null reference, the answer is whether the other is null or destroyed. When
// both are references, only the IDs count, so two destroyed objects with IDs 5 and 6 differ
// although each equals null. Equality is therefore not transitive.
TEST(EngineObject, NullRuleComparesIdsAndTreatsDestroyedAsNull)
{
    Object* live = Bound(5, true);
    Object* dead = Bound(5, false);
    Object* other = Bound(6, true);
    Object* otherDead = Bound(6, false);
    struct Case
    {
        Object* x;
        Object* y;
        bool equal;
    };
    const Case cases[] = {
        {nullptr, nullptr, true}, {live, nullptr, false},   {nullptr, live, false},
        {dead, nullptr, true},    {nullptr, dead, true},    {live, dead, true}, // same ID, one destroyed
        {live, other, false},     {dead, otherDead, false}, {live, live, true},
    };
    for (const Case& c : cases)
    {
        // Both operators run on each row, so they cannot drift apart for a pair in the table.
        EXPECT_EQ(Object::op_Equality(c.x, c.y), c.equal);
        EXPECT_EQ(Object::op_Inequality(c.x, c.y), !c.equal);
    }
    // The argument is a second managed object with the same ID, so Equals cannot be comparing
    // addresses.
    EXPECT_TRUE(live->Equals(Bound(5, true)));
    EXPECT_TRUE(dead->Equals(nullptr));
    EXPECT_FALSE(live->Equals(nullptr));
    // Anything that is not an engine object counts as null.
    EXPECT_FALSE(live->Equals(System::String::New("x")));
    // The string is treated as null, and a destroyed object equals null, hence true; the live
    // object above gives false for the same reason.
    EXPECT_TRUE(dead->Equals(System::String::New("x")));
}

TEST(EngineObject, BoolTestIsLivenessAndHashIsTheInstanceId)
{
    // Liveness comes from the native pointer: the two objects with ID 3 differ only in that field
    // and give different answers.
    EXPECT_FALSE(Object::op_Implicit(nullptr));
    EXPECT_TRUE(Object::op_Implicit(Bound(3, true)));
    EXPECT_FALSE(Object::op_Implicit(Bound(3, false)));
    // The hash does not depend on the native pointer, so an object keeps its hash after it is
    // destroyed.
    EXPECT_EQ(Bound(42, false)->GetHashCode(), 42);
    EXPECT_EQ(Bound(42, false)->GetInstanceID(), 42);
}

TEST(EngineObject, InstantiateChecksItsArgumentBeforeTheEngine)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    // The three overloads must raise before any native is called, which the empty call list below
    // confirms.
    EXPECT_EQ(managed_tests::RaisedMessage([] { Object::Instantiate(nullptr); }, "ArgumentException"),
              Object::kInstantiateNullMessage);
    EXPECT_EQ(managed_tests::RaisedClass([] { Object::Instantiate(nullptr, {}, {}); }), "ArgumentException");
    EXPECT_EQ(managed_tests::RaisedClass([] { Object::Instantiate<Object>(nullptr); }), "ArgumentException");
    EXPECT_TRUE(natives.calls.empty());

    // A destroyed source passes the check; the engine decides.
    natives.result = Bound(9, true);
    EXPECT_EQ(Object::Instantiate(Bound(4, false)), natives.result);
    // The recorded 2 and 1 are the position's x and the rotation's w, the only components given
    // those values here.
    EXPECT_EQ(Object::Instantiate(Bound(4, true), TavroEngine::Vector3(2, 0, 0),
                                  TavroEngine::Quaternion(0, 0, 0, 1)),
              natives.result);
    EXPECT_EQ(natives.calls,
              (std::vector<std::string>{"Object::Internal_CloneSingle(id 4)",
                                        "Object::INTERNAL_CALL_Internal_InstantiateSingle(id 4, 2, 1)"}));
}

TEST(EngineObject, GenericInstantiateCastsTheClone)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    // The native's answer is not trusted to have the requested type: a string must fail in a
    // checked cast, not come back as an Object pointer.
    natives.result = System::String::New("not an engine object");
    EXPECT_EQ(managed_tests::RaisedMessage([] { Object::Instantiate<Object>(Bound(1, true)); },
                                           "InvalidCastException"),
              "Unable to cast object of type 'String' to type 'Object'.");
    // Null passes the cast, so an engine that returns no clone gives null and no exception.
    natives.result = nullptr;
    EXPECT_EQ(Object::Instantiate<Object>(Bound(1, true)), nullptr);
}

TEST(EngineObject, DestroyOverloadsPassTheirDefaults)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    // A missing delay goes down as 0, and DestroyImmediate adds a trailing 0 as well. A null
    // object is passed on to the engine, not refused as Instantiate does.
    Object::Destroy(Bound(2, true));
    Object::Destroy(nullptr, 1.5f);
    Object::DestroyImmediate(Bound(2, true));
    Object::DestroyObject(Bound(2, true));
    EXPECT_EQ(natives.calls, (std::vector<std::string>{
                                 "Object::Destroy(id 2, 0)", "Object::Destroy(null, 1.5)",
                                 "Object::DestroyImmediate(id 2, 0)", "Object::DestroyObject(id 2, 0)"}));
}

TEST(EngineObject, FindObjectOfTypeTakesTheFirstElement)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    System::Type* type = pravik::Typeof<Object>();
    // An empty array must be caught before element 0 is read, and gives null.
    natives.result = pravik::Array<Object*>::New(0);
    EXPECT_EQ(Object::FindObjectOfType(type), nullptr);
    Object* first = Bound(1, true);
    // With two elements the first comes back, compared by address.
    natives.result = pravik::Array<Object*>::New({first, Bound(2, true)});
    EXPECT_EQ(Object::FindObjectOfType(type), first);
    // A bad type gives null after the engine's log: the lookup then fails.
    natives.result = nullptr;
    // A null array is not treated like an empty one: using it raises.
    EXPECT_EQ(managed_tests::RaisedClass([&] { Object::FindObjectOfType(type); }), "NullReferenceException");
}

} // namespace
} // namespace ObjectTests
