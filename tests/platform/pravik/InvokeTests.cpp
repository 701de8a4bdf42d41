// Calling managed methods through their native invokers, as the bridge does.
#include <gtest/gtest.h>

#include <cstring>

#include "Fixture.h"
#include "platform/pravik/DateTime.h"

namespace
{

// Looks a method up by name on class k and records a failed lookup as a test failure that names
// the method. It uses EXPECT because the ASSERT macros need a function that returns void, so after
// a failed lookup the caller still receives null. Without params the lookup gets -1; the DateTime
// calls below give a count.
PravikMethod* Method(PravikClass* k, const char* name, int params = -1)
{
    PravikMethod* m = pravik_class_get_method_from_name(k, name, params);
    EXPECT_NE(m, nullptr) << name;
    return m;
}

TEST(Invoke, ObjectNewLeavesFieldsZeroAndRunsNoConstructor)
{
    // The counter is static and other tests create enemies too, so the checks compare with this
    // snapshot and not with a fixed number.
    int32_t spawned = game::Enemy::s_Spawned;
    auto* e = static_cast<game::Enemy*>(pravik_object_new(pravik::ClassOf<game::Enemy>()));
    ASSERT_NE(e, nullptr);
    // The constructor sets the health to 100, so a zero here shows that the allocation alone ran
    // no constructor.
    EXPECT_EQ(e->m_Health, 0);
    EXPECT_EQ(e->m_Name, nullptr);
    EXPECT_EQ(game::Enemy::s_Spawned, spawned);
    // Runs the constructor on the object that already exists: the health becomes 100 and the spawn
    // counter goes up by exactly one.
    pravik_runtime_object_init_direct(e);
    EXPECT_EQ(e->m_Health, 100);
    EXPECT_EQ(game::Enemy::s_Spawned, spawned + 1);
    // An abstract class or interface has no instances: null, no exception out.
    EXPECT_EQ(pravik_object_new(pravik::ClassOf<game::IDamageable>()), nullptr);
}

TEST(Invoke, InstanceAndStaticMethodsTakeArgumentPointersAndBoxResults)
{
    auto* e = pravik::New<game::Enemy>();
    // A non-null start value that is never dereferenced. The check for null after the call passes
    // only if a successful invoke clears the out parameter itself.
    PravikObject* exc = reinterpret_cast<PravikObject*>(1);
    int32_t amount = 30;
    // For a value type the entry is the address of the value, not a box. The enemy starts at 100,
    // so a damage of 30 leaves the 70 expected below.
    void* args[] = {&amount};
    PravikObject* r =
        pravik_runtime_invoke(Method(pravik::ClassOf<game::Enemy>(), "TakeDamage"), e, args, &exc);
    EXPECT_EQ(exc, nullptr);
    ASSERT_NE(r, nullptr);
    // The box must be an int exactly; the class is checked before its payload is read through an
    // int32_t pointer.
    EXPECT_EQ(pravik_object_get_class(r), pravik::ClassOf<int32_t>());
    EXPECT_EQ(*static_cast<int32_t*>(pravik_object_unbox(r)), 70);

    int32_t a = 2, b = 40;
    void* addArgs[] = {&a, &b};
    // A static method has no receiver, so null is passed in its place and is no error here.
    r = pravik_runtime_invoke(Method(pravik::ClassOf<game::Enemy>(), "Add"), nullptr, addArgs, &exc);
    EXPECT_EQ(pravik::Unbox<int32_t>(r), 42);

    // Void results are null; references are passed as the reference itself.
    float fraction = 0.5f;
    void* healArgs[] = {&fraction};
    PravikMethod* healFloat = nullptr;
    // The iterator has to start as null and is handed back on each call; the enumeration ends when
    // a null method comes back.
    void* iter = nullptr;
    while (PravikMethod* m = pravik_class_get_methods(pravik::ClassOf<game::Enemy>(), &iter))
    {
        // Selects Heal by the type of its first parameter as well as by its name. The name is
        // compared first, so parameter 0 is requested only from methods called Heal.
        if (std::string(pravik_method_get_name(m)) == "Heal" &&
            pravik_type_get_type(pravik_method_get_param(m, 0)) == pravik::kTypeR4)
        {
            healFloat = m;
        }
    }
    ASSERT_NE(healFloat, nullptr);
    EXPECT_EQ(pravik_runtime_invoke(healFloat, e, healArgs, &exc), nullptr);
    // The health stood at 70 after the damage above, so a fraction of 0.5 has added 50 points. The
    // steps of this test share one enemy and depend on their order.
    EXPECT_EQ(e->m_Health, 120);
    // The entry is the object pointer itself. Passing &e, in the way &amount was passed, would
    // hand over the address of the local variable instead of the enemy.
    void* spawnArgs[] = {e};
    pravik_runtime_invoke(Method(pravik::ClassOf<game::Enemy>(), "NoteSpawn"), nullptr, spawnArgs, &exc);
    EXPECT_EQ(game::Enemy::s_Last, e);
}

TEST(Invoke, StructsTravelByValueAndByReference)
{
    auto* e = pravik::New<game::Enemy>();
    // Both members get values other than zero, so a result that was left empty cannot pass for the
    // right one.
    e->m_Stats = {12, 3.5f};
    PravikObject* exc;
    PravikObject* boxed =
        pravik_runtime_invoke(Method(pravik::ClassOf<game::Enemy>(), "GetStats"), e, nullptr, &exc);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(pravik_object_get_class(boxed), pravik::ClassOf<game::Stats>());
    EXPECT_EQ(pravik::Unbox<game::Stats>(boxed), (game::Stats{12, 3.5f}));

    // Starts zeroed, so the comparison after the call holds only if the method wrote through the
    // pointer. A by-reference parameter gets the address of the caller's own storage, and no
    // copying back is needed here.
    game::Stats out{};
    void* args[] = {&out};
    pravik_runtime_invoke(Method(pravik::ClassOf<game::Enemy>(), "FillStats"), e, args, &exc);
    EXPECT_EQ(out, (game::Stats{12, 3.5f}));

    // An enum argument travels like an integer, as the address of its value.
    game::EnemyKind kind = game::EnemyKind::Boss;
    void* kindArgs[] = {&kind};
    pravik_runtime_invoke(Method(pravik::ClassOf<game::Enemy>(), "SetKind"), e, kindArgs, &exc);
    EXPECT_EQ(e->m_Kind, game::EnemyKind::Boss);
}

TEST(Invoke, ValueTypeMethodsTakeTheBoxedValueAsReceiver)
{
    System::DateTime date = System::DateTime::New(2021, 7, 4);
    // Instance methods of a value type are invoked on an object, so the date is boxed and the box
    // is passed where a class instance would go.
    pravik::Object* boxed = pravik::Box(date);
    PravikObject* exc;
    PravikMethod* year = Method(pravik::ClassOf<System::DateTime>(), "get_Year", 0);
    EXPECT_EQ(pravik::Unbox<int32_t>(pravik_runtime_invoke(year, boxed, nullptr, &exc)), 2021);
    // 86400 seconds are one day, which takes 4 July to 5 July. The result is a box again and must
    // be unboxed as a DateTime before get_Day can be called on it.
    double seconds = 86400;
    void* args[] = {&seconds};
    PravikObject* later = pravik_runtime_invoke(Method(pravik::ClassOf<System::DateTime>(), "AddSeconds", 1),
                                                boxed, args, &exc);
    EXPECT_EQ(pravik::Unbox<System::DateTime>(later).get_Day(), 5);
}

TEST(Invoke, ManagedExceptionsComeBackThroughTheOutParameter)
{
    auto* e = pravik::New<game::Enemy>();
    // Starts null, so the non-null check after the call shows that the invoke stored the
    // exception.
    PravikObject* exc = nullptr;
    EXPECT_EQ(pravik_runtime_invoke(Method(pravik::ClassOf<game::Enemy>(), "Explode"), e, nullptr, &exc),
              nullptr);
    ASSERT_NE(exc, nullptr);
    EXPECT_EQ(pravik_object_get_class(exc), pravik::ClassOf<System::InvalidOperationException>());
    EXPECT_EQ(System::String::ToUtf8(pravik_exception_get_message(exc)), "boom");

    // A null receiver for an instance method is a NullReferenceException.
    pravik_runtime_invoke(Method(pravik::ClassOf<game::Enemy>(), "Explode"), nullptr, nullptr, &exc);
    // The variable still held the exception of the previous call, so a non-null value alone proves
    // little. The class check that follows shows that a new exception replaced it.
    ASSERT_NE(exc, nullptr);
    EXPECT_EQ(pravik_object_get_class(exc), pravik::ClassOf<System::NullReferenceException>());

    // The result is null and the exception set even when a result was due.
    int32_t negative = -1;
    void* args[] = {&negative};
    EXPECT_EQ(pravik_runtime_invoke(Method(pravik::ClassOf<game::Enemy>(), "TakeDamage"), e, args, &exc),
              nullptr);
    EXPECT_EQ(pravik_object_get_class(exc), pravik::ClassOf<System::ArgumentException>());
    // The message has two lines: the text given by the method, then the name of the offending
    // parameter.
    EXPECT_EQ(System::String::ToUtf8(pravik_exception_get_message(exc)),
              "damage must not be negative\nParameter name: amount");
}

TEST(Invoke, ConstructorExceptionsAreCaughtOrPropagatedAsAsked)
{
    PravikObject* exc = nullptr;
    // Allocation and construction are separate calls here, so that the constructor runs under the
    // entry point being tested.
    auto* e = static_cast<game::Enemy*>(pravik_object_new(pravik::ClassOf<game::Enemy>()));
    pravik_runtime_object_init(e, &exc);
    EXPECT_EQ(exc, nullptr);
    EXPECT_EQ(e->m_Health, 100);
    // The direct form has no out parameter, so the failure on a null object leaves it as a C++
    // exception.
    EXPECT_THROW(pravik_runtime_object_init_direct(nullptr), pravik::ManagedException);
    // The same null object through the form with an out parameter: nothing is thrown and the
    // exception is stored in exc.
    pravik_runtime_object_init(nullptr, &exc);
    EXPECT_NE(exc, nullptr);
}

TEST(Invoke, VirtualResolutionFindsTheOverrideOfTheObjectsClass)
{
    PravikClass* enemy = pravik::ClassOf<game::Enemy>();
    PravikClass* behaviour = pravik::ClassOf<TavroEngine::PravikBehaviour>();
    auto* boss = pravik::New<game::Boss>();
    auto* plain = pravik::New<game::Enemy>();

    // This is the base class's method handle. Resolution starts from the class of the object, so
    // the same handle leads to Boss's method for one object and to Enemy's for the other.
    PravikMethod* baseDescribe = Method(behaviour, "Describe");
    PravikMethod* bossDescribe = pravik_object_get_virtual_method(boss, baseDescribe);
    EXPECT_EQ(pravik_method_get_class(bossDescribe), pravik::ClassOf<game::Boss>());
    EXPECT_EQ(pravik_method_get_class(pravik_object_get_virtual_method(plain, baseDescribe)), enemy);

    // Interface methods resolve to the implementing class's method.
    PravikMethod* take = Method(pravik::ClassOf<game::IDamageable>(), "TakeDamage");
    PravikMethod* impl = pravik_object_get_virtual_method(boss, take);
    EXPECT_EQ(pravik_method_get_class(impl), pravik::ClassOf<game::Boss>());
    EXPECT_EQ(pravik_method_get_class(pravik_object_get_virtual_method(plain, take)), enemy);
    // A non-virtual method is its own implementation; an unimplemented
    // interface method has none.
    PravikMethod* add = Method(enemy, "Add");
    EXPECT_EQ(pravik_object_get_virtual_method(boss, add), add);
    // A string does not implement IDamageable. The lookup answers null rather than raising an
    // exception, so a caller has to test the result before using it.
    EXPECT_EQ(pravik_object_get_virtual_method(pravik::Str("x"), take), nullptr);

    // Invoking the interface method dispatches on the object either way.
    int32_t amount = 40;
    void* args[] = {&amount};
    PravikObject* exc;
    EXPECT_EQ(pravik::Unbox<int32_t>(pravik_runtime_invoke(take, boss, args, &exc)), 80);
    // The handle belongs to PravikBehaviour, yet the text comes from the boss. A string result is
    // a reference and not a box, so it is cast and not unboxed.
    EXPECT_EQ(System::String::ToUtf8(
                  static_cast<System::String*>(pravik_runtime_invoke(baseDescribe, boss, nullptr, &exc))),
              "boss");
}

TEST(Invoke, ConvertedArgumentsAreUnboxedAndWidenedToTheParameterTypes)
{
    // One enemy serves all the rows, which is why its health is reset inside the loop.
    auto* e = pravik::New<game::Enemy>();
    PravikClass* enemy = pravik::ClassOf<game::Enemy>();
    PravikObject* exc;
    struct Row
    {
        // The converting invoke takes objects, boxes included, where the plain invoke takes the
        // addresses of raw values.
        pravik::Object* argument;
        int32_t healthAfter; // TakeDamage(int)
        bool throws;
    };
    // TakeDamage expects an int, and each row starts from a health of 100. A box of 20.0f
    // therefore leaves 80, and a null counts as 0 and leaves 100. The value 1 << 40 is
    // 1099511627776, beyond the int maximum of 2147483647, so it is refused and not cut down to
    // its low bits.
    const Row rows[] = {
        {pravik::Box<int32_t>(10), 90, false},
        {pravik::Box<int16_t>(5), 95, false},                // widened
        {pravik::Box<float>(20.0f), 80, false},              // converted
        {pravik::Box(game::EnemyKind::Flyer), 99, false},    // enum to its underlying type
        {nullptr, 100, false},                               // default value
        {pravik::Box<int64_t>(int64_t{1} << 40), 100, true}, // overflow
        {pravik::Str("10"), 100, true},                      // no conversion from a string
    };
    for (const Row& r : rows)
    {
        e->m_Health = 100;
        void* args[] = {r.argument};
        pravik_runtime_invoke_convert_args(Method(enemy, "TakeDamage"), e, args, 1, &exc);
        // exc is not reset between rows, so the check also requires a successful call to clear it
        // after a row that threw.
        EXPECT_EQ(exc != nullptr, r.throws);
        // For the refused rows the health must still be 100, which shows that the method body did
        // not take effect with a half-converted argument.
        EXPECT_EQ(e->m_Health, r.healthAfter);
    }
    // Reference parameters accept instances of their class and refuse others.
    void* refArgs[] = {pravik::Str("not an enemy")};
    pravik_runtime_invoke_convert_args(Method(enemy, "NoteSpawn"), nullptr, refArgs, 1, &exc);
    // NoteSpawn takes an enemy. Handing it the string unchecked would let the method treat one
    // class's memory as another's, so the mismatch must surface as an ArgumentException.
    ASSERT_NE(exc, nullptr);
    EXPECT_EQ(pravik_object_get_class(exc), pravik::ClassOf<System::ArgumentException>());
    // Two arguments for a method with one parameter: the count is part of the check, and the extra
    // one is not silently dropped.
    void* countArgs[] = {pravik::Box(1), pravik::Box(2)};
    pravik_runtime_invoke_convert_args(Method(enemy, "TakeDamage"), e, countArgs, 2, &exc);
    EXPECT_NE(exc, nullptr);
}

} // namespace

namespace
{
// The result an unboxed call writes into: a canary around it shows that
// nothing beyond the value is touched.
struct ResultSlot
{
    uint64_t before = 0x5A5A5A5A5A5A5A5Aull;
    // 32 bytes hold the results used here, and the alignment of 16 suits their types. The
    // constructor fills them with 0xEE, so a byte that a call did not write can be recognised.
    alignas(16) unsigned char value[32];
    uint64_t after = 0x5A5A5A5A5A5A5A5Aull;
    ResultSlot() { std::memset(value, 0xEE, sizeof(value)); }
    template <typename T> T As() const
    {
        T v;
        // Copies the bytes out instead of casting the buffer's address, which keeps the read
        // within the aliasing rules. T must be trivially copyable and no larger than the 32 bytes
        // of the buffer.
        std::memcpy(&v, value, sizeof(T));
        return v;
    }
};
} // namespace

// Value, reference, struct and void results reach the caller's slot without a
// box, through the method's own unboxed invoker and, for a method record that
// has none, through the boxed invoker and an unboxing.
TEST(Invoke, UnboxedResultsAreWrittenWhereTheCallerAsks)
{
    auto* e = pravik::New<game::Enemy>();
    e->m_Stats = {7, 1.25f};
    e->m_Speed = 2.5f;
    PravikClass* enemy = pravik::ClassOf<game::Enemy>();
    PravikMethod* takeDamage = Method(enemy, "TakeDamage");
    PravikMethod* describe = Method(enemy, "Describe");
    PravikMethod* getStats = Method(enemy, "GetStats");
    PravikMethod* getSpeed = Method(enemy, "get_speed");
    PravikMethod* explode = Method(enemy, "Explode");
    // Without an invoker of its own this record would take the boxed road in both passes, and the
    // first pass would not test what it claims.
    ASSERT_NE(takeDamage->valueInvoker, nullptr);

    // The same records without their unboxed invokers take the boxed road.
    pravik::MethodInfo boxedOnly[] = {*takeDamage, *describe, *getStats, *getSpeed, *explode};
    // The array holds copies, so clearing the invoker here leaves the registered records, which
    // other tests use, unchanged.
    for (pravik::MethodInfo& m : boxedOnly)
        m.valueInvoker = nullptr;

    for (int road = 0; road < 2; ++road)
    {
        SCOPED_TRACE(road == 0 ? "unboxed invoker" : "boxed invoker");
        PravikMethod* methods[] = {takeDamage, describe, getStats, getSpeed, explode};
        if (road == 1)
            for (int i = 0; i < 5; ++i)
                methods[i] = &boxedOnly[i];
        // Both passes use the same enemy, and the first one leaves it at 70. Without the reset the
        // second pass would read 40 where 70 is expected.
        e->m_Health = 100;
        PravikObject* exc = reinterpret_cast<PravikObject*>(1);

        ResultSlot health;
        int32_t amount = 30;
        void* args[] = {&amount};
        pravik_runtime_invoke_unboxed(methods[0], e, args, health.value, &exc);
        EXPECT_EQ(exc, nullptr);
        EXPECT_EQ(health.As<int32_t>(), 70);
        // The int occupies bytes 0 to 3, so byte 4 is the first that must still hold the fill.
        EXPECT_EQ(health.value[4], 0xEE);

        ResultSlot text;
        pravik_runtime_invoke_unboxed(methods[1], e, nullptr, text.value, &exc);
        EXPECT_EQ(exc, nullptr);
        // For a reference type the slot receives the pointer itself. The text is compared with
        // that of a direct C++ call on the same enemy.
        EXPECT_EQ(System::String::ToUtf8(text.As<System::String*>()), System::String::ToUtf8(e->Describe()));

        ResultSlot stats;
        pravik_runtime_invoke_unboxed(methods[2], e, nullptr, stats.value, &exc);
        EXPECT_EQ(stats.As<game::Stats>(), (game::Stats{7, 1.25f}));
        // The first byte after the struct must still hold the fill, which the canaries farther out
        // could not show.
        EXPECT_EQ(stats.value[sizeof(game::Stats)], 0xEE);

        ResultSlot speed;
        pravik_runtime_invoke_unboxed(methods[3], e, nullptr, speed.value, &exc);
        EXPECT_EQ(speed.As<float>(), 2.5f);

        // An exception leaves the slot as it was and comes back as usual.
        ResultSlot untouched;
        int32_t negative = -1;
        void* badArgs[] = {&negative};
        pravik_runtime_invoke_unboxed(methods[0], e, badArgs, untouched.value, &exc);
        ASSERT_NE(exc, nullptr);
        EXPECT_EQ(pravik_object_get_class(exc), pravik::ClassOf<System::ArgumentException>());
        EXPECT_EQ(untouched.value[0], 0xEE);
        // Explode fails as well, and the slot is used again on purpose: its first byte must have
        // survived both failures.
        pravik_runtime_invoke_unboxed(methods[4], e, nullptr, untouched.value, &exc);
        EXPECT_EQ(pravik_object_get_class(exc), pravik::ClassOf<System::InvalidOperationException>());
        EXPECT_EQ(untouched.value[0], 0xEE);

        // The canaries are checked after all the calls of the pass, so a write outside any of the
        // five buffers by any of those calls is still caught.
        for (const ResultSlot* slot : {&health, &text, &stats, &speed, &untouched})
        {
            EXPECT_EQ(slot->before, 0x5A5A5A5A5A5A5A5Aull);
            EXPECT_EQ(slot->after, 0x5A5A5A5A5A5A5A5Aull);
        }
    }

    PravikObject* exc = nullptr;
    ResultSlot none;
    // A null method is reported through the out parameter like a managed exception; it neither
    // crashes nor throws into the caller.
    pravik_runtime_invoke_unboxed(nullptr, e, nullptr, none.value, &exc);
    EXPECT_EQ(pravik_object_get_class(exc), pravik::ClassOf<System::ArgumentNullException>());
}
