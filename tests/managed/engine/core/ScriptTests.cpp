// Scripts and routines: the yield records the engine reads in place, the
// coroutine handle's release, and the two entry points the engine calls by
// name.
#include <gtest/gtest.h>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/SetupCoroutine.h"
#include "platform/pravik/Interop.h"
#include "platform/pravik/Routine.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace ScriptTests
{

// A script whose methods InvokeMember reaches.
class Greeter final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Greeter, TavroEngine::PravikBehaviour)
public:
    // Neither field has an initialiser; the expected count of 102 relies on New handing out zeroed
    // fields.
    int32_t calls;
    int32_t lastValue;
    void Ping() { ++calls; }
    void Take(int32_t value)
    {
        ++calls;
        lastValue = value;
    }
    // Adds 100, so that this call stands out in the total from those that add 1.
    void Hidden() { calls += 100; }
};

namespace
{
// Lists the methods that can be found by name. Hidden is public in C++ but listed as private, and
// it is this entry that makes it private for the lookup.
pravik::MethodInfo kGreeterMethods[] = {
    PRAVIK_METHOD(Greeter, Ping, pravik::kMethodPublic),
    PRAVIK_METHOD(Greeter, Take, pravik::kMethodPublic),
    PRAVIK_METHOD(Greeter, Hidden, pravik::kMethodPrivate),
};
} // namespace
PRAVIK_DEFINE_CLASS(Greeter, {.image = "Tests.dll",
                              .nameSpace = "ScriptTests",
                              .name = "Greeter",
                              .methods = kGreeterMethods});

namespace
{
using namespace TavroEngine;

// Yields the boxed numbers from 0 to steps - 1. Count(1) stops at its yield on the first step and
// runs to its end on the second.
pravik::Routine Count(int32_t steps)
{
    for (int32_t i = 0; i < steps; ++i)
        co_yield pravik::Box(i);
}

TEST(Yields, TheEngineReadsTheFirstFieldsByClassName)
{
    auto* wait = pravik::New<WaitForSeconds>(2.5f);
    // Reads the float at a fixed offset, just behind the 16-byte object header. A field placed
    // before it would move it and break a reader that uses this offset.
    EXPECT_EQ(*reinterpret_cast<float*>(reinterpret_cast<char*>(wait) + 16), 2.5f);
    // Class name, namespace and direct parent are all pinned, so renaming a class or putting
    // another between it and YieldDirective fails here.
    for (auto [klass, name] : {std::pair{pravik::ClassOf<WaitForSeconds>(), "WaitForSeconds"},
                               std::pair{pravik::ClassOf<WaitForEndOfFrame>(), "WaitForEndOfFrame"},
                               std::pair{pravik::ClassOf<WaitForFixedUpdate>(), "WaitForFixedUpdate"},
                               std::pair{pravik::ClassOf<Coroutine>(), "Coroutine"}})
    {
        EXPECT_STREQ(klass->decl.name, name);
        EXPECT_STREQ(klass->decl.nameSpace, "TavroEngine");
        EXPECT_EQ(klass->parent, pravik::ClassOf<YieldDirective>());
    }
    // These sizes leave out the object header: the 4 is the single float of WaitForSeconds.
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<Coroutine>()), 8u);
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<WaitForSeconds>()), 4u);
}

TEST(Yields, CoroutineFinaliserReleasesAndRaisesAfterTheBase)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    // Allocates the object without running a constructor; the finaliser is then called by hand, so
    // the test does not wait for a collection.
    auto* handle = static_cast<Coroutine*>(pravik::AllocateObject(pravik::ClassOf<Coroutine>()));
    handle->Finalize();
    EXPECT_EQ(natives.calls, std::vector<std::string>{"Coroutine::ReleaseCoroutine"});
    // A non-null result makes the recording native raise, and the exception must come out of
    // Finalize, not be swallowed there.
    natives.result = handle; // the release fails
    EXPECT_EQ(managed_tests::RaisedMessage([&] { handle->Finalize(); }, "InvalidOperationException"),
              "release failed");
    EXPECT_TRUE(pravik::ClassOf<Coroutine>()->decl.needsFinalizer);
}

TEST(SetupCoroutineEntry, InvokeMoveNextWritesOneByteAndRefusesAZeroAddress)
{
    pravik::Routine routine = Count(1);
    // Starts at 7, neither of the two answers, so the 1 below proves that the byte was written.
    uint8_t result = 7;
    SetupCoroutine::InvokeMoveNext(routine, pravik::IntPtr{&result});
    EXPECT_EQ(result, 1);
    // The single yield is used up, so this step reaches the end and writes 0.
    SetupCoroutine::InvokeMoveNext(routine, pravik::IntPtr{&result});
    EXPECT_EQ(result, 0);

    // The address must be checked before the routine is stepped; otherwise a step would be used up
    // with nowhere to put its answer. State 0 shows that it has not begun.
    pravik::Routine untouched = Count(3);
    EXPECT_EQ(managed_tests::RaisedClass(
                  [&] { SetupCoroutine::InvokeMoveNext(untouched, pravik::IntPtr{nullptr}); }),
              "ArgumentException");
    EXPECT_EQ(untouched.Get()->State(), 0); // never stepped
    // Here the address is good and the routine is null, which raises a different exception from
    // the zero address.
    EXPECT_EQ(
        managed_tests::RaisedClass([&] { SetupCoroutine::InvokeMoveNext(nullptr, pravik::IntPtr{&result}); }),
        "NullReferenceException");
}

TEST(SetupCoroutineEntry, InvokeMemberPassesNullForNoValueAndReachesPrivateMethods)
{
    auto* script = pravik::New<Greeter>();
    // Null as the value means a call without arguments, and a void method gives null back.
    EXPECT_EQ(SetupCoroutine::InvokeMember(script, System::String::New("Ping"), nullptr), nullptr);
    SetupCoroutine::InvokeMember(script, System::String::New("Take"), pravik::Box(12));
    SetupCoroutine::InvokeMember(script, System::String::New("Hidden"), nullptr);
    // Ping adds 1, Take adds 1 and Hidden adds 100.
    EXPECT_EQ(script->calls, 102);
    EXPECT_EQ(script->lastValue, 12);
    // A value for a method without parameters: no such method with one.
    EXPECT_EQ(managed_tests::RaisedClass(
                  [&] { SetupCoroutine::InvokeMember(script, System::String::New("Ping"), script); }),
              "MissingMethodException");
    EXPECT_EQ(managed_tests::RaisedClass(
                  [] { SetupCoroutine::InvokeMember(nullptr, System::String::New("Ping"), nullptr); }),
              "NullReferenceException");
}

// The text passes through the shared default logger, so this needs it enabled with a limit of at
// least 3, the state in which the Logging fixture leaves it.
TEST(Scripts, PrintLogsAsThePlainLogCall)
{
    managed_tests::NativeRecord& natives = managed_tests::RecordingNatives();
    PravikBehaviour::print(System::String::New("hello"));
    EXPECT_EQ(natives.calls, std::vector<std::string>{"DebugLogHandler::Internal_Log(3, \"hello\", null)"});
}

} // namespace
} // namespace ScriptTests
