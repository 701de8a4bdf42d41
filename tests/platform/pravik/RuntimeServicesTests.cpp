// Static constructors, internal calls and the reachability walk.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Fixture.h"

namespace
{

TEST(StaticConstructors, RunOnceBeforeFirstUseEvenFromManyThreads)
{
    // The count is shared by the whole process, so the test can demand at most one run here and
    // exactly one after the threads.
    EXPECT_LE(game::Registry::s_Runs, 1); // 0 unless an earlier repeat ran it
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
    {
        threads.emplace_back(
            []
            {
                // Each worker attaches itself to the domain before it allocates, because the
                // runtime did not start this thread.
                pravik_thread_attach(pravik_domain_get());
                pravik::New<game::Registry>();
            });
    }
    // All four allocations have finished before the count is read, whichever thread got to run the
    // constructor.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(game::Registry::s_Runs, 1);
    pravik::New<game::Registry>();
    // The pointer starts without a value, so the null check below also demands that the call
    // writes it on success.
    PravikObject* exc;
    pravik_runtime_class_init(pravik::ClassOf<game::Registry>(), &exc);
    EXPECT_EQ(exc, nullptr);
    EXPECT_EQ(game::Registry::s_Runs, 1);
    EXPECT_EQ(pravik::Unbox<int32_t>(game::Registry::s_Root), 42);
}

class Faulty : public pravik::Object
{
    PRAVIK_OBJECT(Faulty, pravik::Object)
public:
    static void StaticCtor()
    {
        // The count goes up before the throw, so a run that fails is counted too.
        ++s_Runs;
        pravik::ThrowInvalidOperation("static state unavailable");
    }
    static int32_t s_Runs;
};
int32_t Faulty::s_Runs = 0;

} // namespace

// The unnamed namespace is closed for this macro and opened again after it. Faulty can still be
// named here, since names in an unnamed namespace are visible in the scope around it.
PRAVIK_DEFINE_CLASS(Faulty, {.image = "Assembly - Game.dll",
                             .name = "Faulty",
                             .staticConstructor = &Faulty::StaticCtor});

namespace
{

TEST(StaticConstructors, AFailingConstructorRaisesTypeInitializationEveryTime)
{
    // The first pass runs the constructor and fails. The second must raise the same error from
    // what the runtime remembers, since s_Runs has to be 1 after both.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            pravik::New<Faulty>();
            FAIL();
        }
        catch (const pravik::ManagedException& e)
        {
            auto* t = e.As<System::TypeInitializationException>();
            // A failed cast gives null, so this check must be fatal: the next lines read through
            // the pointer.
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(System::String::ToUtf8(t->get_Message()),
                      "The type initializer for 'Faulty' threw an exception.");
            ASSERT_NE(t->get_InnerException(), nullptr);
            EXPECT_EQ(System::String::ToUtf8(t->get_InnerException()->get_Message()),
                      "static state unavailable");
        }
    }
    EXPECT_EQ(Faulty::s_Runs, 1);
}

// Doubling makes the argument visible in the result: 21 in and 42 out shows that the resolved
// pointer passes it on.
int FakeGetKey(int code)
{
    return code * 2;
}
int FakeDestroy()
{
    return 7;
}
int Replacement()
{
    return 8;
}

TEST(InternalCalls, ResolveTheShortNameOfAFullSignature)
{
    pravik_add_internal_call("TavroEngine.Input::GetKeyInt", reinterpret_cast<const void*>(&FakeGetKey));
    pravik_add_internal_call("TavroEngine.Object::Destroy", reinterpret_cast<const void*>(&FakeDestroy));
    struct Row
    {
        const char* lookup;
        const void* expected;
    };
    // The parameter list of a lookup does not count: Destroy with two parameters and Destroy()
    // find one function. The name before it must match whole and in case, so DestroyImmediate does
    // not fall back to Destroy, nor GetKey reach GetKeyInt.
    const Row rows[] = {
        {"TavroEngine.Input::GetKeyInt(System.Int32)", reinterpret_cast<const void*>(&FakeGetKey)},
        {"TavroEngine.Input::GetKeyInt", reinterpret_cast<const void*>(&FakeGetKey)},
        {"TavroEngine.Object::Destroy(TavroEngine.Object,System.Single)",
         reinterpret_cast<const void*>(&FakeDestroy)},
        {"TavroEngine.Object::Destroy()", reinterpret_cast<const void*>(&FakeDestroy)},
        {"TavroEngine.Object::DestroyImmediate(TavroEngine.Object)", nullptr},
        {"TavroEngine.Input::GetKey", nullptr},
        {"tavroengine.input::GetKeyInt(System.Int32)", nullptr},
        {"", nullptr},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.lookup);
        EXPECT_EQ(pravik_resolve_internal_call(r.lookup), r.expected);
    }
    // The address goes back to the type FakeGetKey was defined with, since a call through another
    // function type is undefined.
    auto fn = reinterpret_cast<int (*)(int)>(
        const_cast<void*>(pravik_resolve_internal_call("TavroEngine.Input::GetKeyInt(System.Int32)")));
    EXPECT_EQ(fn(21), 42);
    // Registering a name again keeps the second function.
    pravik_add_internal_call("TavroEngine.Object::Destroy", reinterpret_cast<const void*>(&Replacement));
    // The replacement comes after the table has been checked, because two of its rows expect
    // FakeDestroy.
    EXPECT_EQ(pravik_resolve_internal_call("TavroEngine.Object::Destroy(TavroEngine.Object)"),
              reinterpret_cast<const void*>(&Replacement));
}

TEST(InternalCalls, AMissingBindingRaisesMissingMethodWithTheFullName)
{
    // The error must carry the name as asked for, brackets included, although a lookup ignores
    // them.
    const char* name = "TavroEngine.Screen::get_dpi()";
    try
    {
        pravik::ResolveInternalCallOrThrow(name);
        FAIL();
    }
    catch (const pravik::ManagedException& e)
    {
        ASSERT_NE(e.As<System::MissingMethodException>(), nullptr);
        EXPECT_EQ(System::String::ToUtf8(e.Get()->get_Message()), name);
    }
}

struct Collected
{
    std::set<pravik::Object*> objects;
    int calls = 0;
    int begins = 0;
    int ends = 0;
};

void Report(PravikObject** objects, int count, void* user)
{
    auto* c = static_cast<Collected*>(user);
    ++c->calls;
    for (int i = 0; i < count; ++i)
    {
        // The set lives through the whole walk, so an object repeated in a later batch fails here
        // just as one repeated within a batch does.
        EXPECT_TRUE(c->objects.insert(objects[i]).second) << "reported twice";
    }
}
void Begin(void* user)
{
    ++static_cast<Collected*>(user)->begins;
}
void End(void* user)
{
    ++static_cast<Collected*>(user)->ends;
}

TEST(Liveness, ReportsReachableInstancesOfTheFilterClassOnce)
{
    PravikClass* filter = pravik::ClassOf<TavroEngine::Object>();
    auto* root = pravik::New<game::Enemy>();
    auto* held = pravik::New<game::Boss>();
    auto* loot = pravik::New<game::Enemy::Loot>(); // reachable, not an engine object
    auto* unreachable = pravik::New<game::Enemy>();
    // The path to held runs from root through loot and the list. The walk must therefore follow
    // objects that it does not report.
    root->m_Loot = loot;
    auto* list = pravik::Array<pravik::Object*>::New({held, loot, root}); // a cycle back to the root
    loot->m_Owner = list;
    auto* fromStatic = pravik::New<game::Boss>();
    game::Enemy::s_Last = fromStatic;

    Collected c;
    // The end callback is passed before the begin callback. Both have the same type, so swapping
    // them would still compile.
    PravikLivenessState* state = pravik_liveness_calculation_begin(filter, 10, &Report, &c, &End, &Begin);
    EXPECT_EQ(c.begins, 1);
    pravik_liveness_calculation_from_root(root, state);
    // These checks stand before the end call, so a walk from a root must have delivered its
    // objects by the time it returns.
    EXPECT_TRUE(c.objects.count(root));
    EXPECT_TRUE(c.objects.count(held));
    EXPECT_FALSE(c.objects.count(loot));
    EXPECT_FALSE(c.objects.count(unreachable));
    EXPECT_FALSE(c.objects.count(fromStatic));
    pravik_liveness_calculation_from_statics(state);
    EXPECT_TRUE(c.objects.count(fromStatic));
    pravik_liveness_calculation_from_root(held, state); // already reported: nothing new
    EXPECT_EQ(c.ends, 0);
    pravik_liveness_calculation_end(state);
    EXPECT_EQ(c.ends, 1);
    // The static outlives this test, and left set it would keep the Boss reachable for later walks
    // over statics.
    game::Enemy::s_Last = nullptr;
    EXPECT_NE(unreachable, nullptr);
}

TEST(Liveness, ReportsInBatchesOfAtLeastAThousand)
{
    auto* many = pravik::Array<game::Enemy*>::New(2500);
    // Each slot gets an Enemy of its own, which makes 2500 different objects to report.
    for (auto& e : *many)
        e = pravik::New<game::Enemy>();
    Collected c;
    PravikLivenessState* state =
        pravik_liveness_calculation_begin(pravik::ClassOf<game::Enemy>(), 5, &Report, &c, nullptr, nullptr);
    pravik_liveness_calculation_from_root(many, state);
    pravik_liveness_calculation_end(state);
    EXPECT_EQ(c.objects.size(), 2500u);
    // Three calls fit two batches of at least 1000 and a remainder, such as 1000, 1000 and 500.
    EXPECT_EQ(c.calls, 3);
}

} // namespace
