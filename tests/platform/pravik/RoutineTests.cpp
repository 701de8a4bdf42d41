// Iterator routines as the coroutine scheduler drives them.
#include <gtest/gtest.h>

#include <string>

#include "Fixture.h"

namespace
{

using System::Collections::IEnumerator;

// Looks the method up on the interface, so the result has to be resolved against an object's class
// before it is invoked, as Stepper does.
PravikMethod* EnumeratorMethod(const char* name)
{
    return pravik_class_get_method_from_name(pravik::ClassOf<IEnumerator>(), name, -1);
}

// Steps an enumerator the way the engine does: the implementations of the
// IEnumerator methods for its class, called through the runtime.
struct Stepper
{
    // Both methods are resolved once here and reused for each step.
    explicit Stepper(PravikObject* e)
        : enumerator(e), moveNext(pravik_object_get_virtual_method(e, EnumeratorMethod("MoveNext"))),
          current(pravik_object_get_virtual_method(e, EnumeratorMethod("get_Current")))
    {
    }
    // False means either finished or failed; lastException tells which. It is overwritten on each
    // call, so a clean step clears an earlier failure.
    bool Step()
    {
        PravikObject* exc = nullptr;
        PravikObject* r = pravik_runtime_invoke(moveNext, enumerator, nullptr, &exc);
        lastException = exc;
        // r is tested first because a step that raised has no boxed result to read.
        return r && *static_cast<bool*>(pravik_object_unbox(r));
    }
    PravikObject* Current()
    {
        PravikObject* exc = nullptr;
        return pravik_runtime_invoke(current, enumerator, nullptr, &exc);
    }
    PravikObject* enumerator;
    PravikMethod* moveNext;
    PravikMethod* current;
    PravikObject* lastException = nullptr;
};

TEST(Routines, StepThroughYieldsLikeAManagedIterator)
{
    auto* e = pravik::New<game::Enemy>();
    e->m_Name = pravik::Str("grunt");
    int32_t steps = 2;
    // A value argument is passed by address, so steps must outlive the call.
    void* args[] = {&steps};
    PravikObject* exc;
    PravikObject* routine = pravik_runtime_invoke(
        pravik_class_get_method_from_name(pravik::ClassOf<game::Enemy>(), "Patrol", 1), e, args, &exc);
    ASSERT_NE(routine, nullptr);
    EXPECT_TRUE(
        pravik_class_is_subclass_of(pravik_object_get_class(routine), pravik::ClassOf<IEnumerator>()));
    EXPECT_EQ(e->m_Health, 100); // calling the method runs nothing yet

    Stepper s(routine);
    ASSERT_NE(s.moveNext, nullptr);
    ASSERT_NE(s.current, nullptr);
    // With steps = 2 the routine yields 0, then 1, then the name, and the fourth step ends it.
    EXPECT_TRUE(s.Step());
    EXPECT_EQ(pravik::Unbox<int32_t>(s.Current()), 0);
    EXPECT_EQ(e->m_Health, 101);
    EXPECT_TRUE(s.Step());
    EXPECT_EQ(pravik::Unbox<int32_t>(s.Current()), 1);
    EXPECT_TRUE(s.Step());
    EXPECT_EQ(s.Current(), e->m_Name);
    EXPECT_FALSE(s.Step());
    EXPECT_FALSE(s.Step()); // stays finished
    EXPECT_EQ(s.lastException, nullptr);
}

// Shows from outside whether a routine's frame still holds its locals.
int g_liveGuards = 0;
struct Guard
{
    Guard() { ++g_liveGuards; }
    ~Guard() { --g_liveGuards; }
};

// The guard is built at the first MoveNext, not when Guarded is called.
pravik::Routine Guarded(pravik::Object* first)
{
    Guard guard;
    co_yield first;
    co_yield nullptr;
}

TEST(Routines, DisposeAbandonsASuspendedRoutineAndRunsItsDestructors)
{
    g_liveGuards = 0;
    pravik::Routine r = Guarded(pravik::Str("a"));
    // State is 0 before the first step, 1 while suspended at a yield and -1 once finished or
    // disposed.
    EXPECT_EQ(r.Get()->State(), 0);
    EXPECT_TRUE(r.Get()->MoveNext());
    EXPECT_EQ(r.Get()->State(), 1);
    EXPECT_EQ(g_liveGuards, 1);
    r.Get()->Dispose();
    EXPECT_EQ(g_liveGuards, 0);
    EXPECT_EQ(r.Get()->State(), -1);
    EXPECT_FALSE(r.Get()->MoveNext());
    r.Get()->Dispose(); // twice is harmless
    // Disposing before the first step never runs the body.
    pravik::Routine unstarted = Guarded(nullptr);
    unstarted.Get()->Dispose();
    EXPECT_EQ(g_liveGuards, 0);
}

TEST(Routines, ResetIsNotSupported)
{
    pravik::Routine r = Guarded(nullptr);
    try
    {
        r.Get()->Reset();
        // Reached only if Reset returns without raising.
        FAIL();
    }
    catch (const pravik::ManagedException& e)
    {
        EXPECT_NE(e.As<System::NotSupportedException>(), nullptr);
    }
}

// The last yield is never reached; it would make the second step succeed if the exception were
// lost.
pravik::Routine Failing()
{
    co_yield nullptr;
    pravik::ThrowInvalidOperation("step two fails");
    co_yield nullptr;
}

TEST(Routines, AnExceptionEndsTheRoutineAndReachesTheCaller)
{
    pravik::Routine r = Failing();
    Stepper s(r.Get());
    EXPECT_TRUE(s.Step());
    EXPECT_FALSE(s.Step());
    ASSERT_NE(s.lastException, nullptr);
    EXPECT_EQ(System::String::ToUtf8(pravik_exception_get_message(s.lastException)), "step two fails");
    // The failure is reported once; after it the routine is simply finished.
    EXPECT_FALSE(s.Step());
    EXPECT_EQ(s.lastException, nullptr);
    EXPECT_EQ(r.Get()->State(), -1);
}

// Yields null after each of the n items and then the list, so n = 3 takes four successful steps.
pravik::Routine Counting(int32_t n)
{
    // Locals across suspensions live in the frame, which is collector memory.
    auto* list = pravik::Array<System::String*>::New(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        (*list)[i] = System::String::Format("item {0}", i);
        co_yield nullptr;
    }
    co_yield list;
}

// Kept out of line so that r is gone before the test starts stepping, and the handle carries the
// routine over.
__attribute__((noinline)) uint32_t StartedCounting()
{
    pravik::Routine r = Counting(3);
    return pravik_gchandle_new(r.Get(), true);
}

TEST(Routines, FramesKeepTheirReferencesAcrossCollections)
{
    uint32_t handle = StartedCounting();
    auto* routine = static_cast<pravik::RoutineObject*>(pravik_gchandle_get_target(handle));
    // Each round stores one more string, collects, then allocates 2000 strings, so that memory
    // wrongly freed is likely to be overwritten and show up in the final text.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(routine->MoveNext());
        pravik_gc_collect();
        for (int j = 0; j < 2000; ++j)
            pravik::Str("churn");
    }
    // The fourth step leaves the loop and yields the list.
    ASSERT_TRUE(routine->MoveNext());
    auto* list = static_cast<pravik::Array<System::String*>*>(routine->get_Current());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ((*list)[2]->ToUtf8(), "item 2");
    EXPECT_FALSE(routine->MoveNext());
    pravik_gchandle_free(handle);
}

} // namespace
