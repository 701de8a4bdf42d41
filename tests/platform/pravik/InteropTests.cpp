// Platform interop: native records of managed values, delegates over native
// functions, and finalisers that throw.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "Fixture.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Interop.h"

namespace InteropTests
{
namespace interop
{

struct Inner
{
    float a;
    bool flag;
};
PRAVIK_VALUE_TYPE(Inner);

// bool, nested value, string, double: every kind of field with a native form.
struct Record
{
    int8_t small;
    bool enabled;
    Inner inner;
    System::String* label;
    double weight;
};
PRAVIK_VALUE_TYPE(Record);

// The native record a C compiler makes of Record.
struct NativeInner
{
    float a;
    // Four bytes here against the one byte of the managed bool, so a bool field changes size on
    // conversion and can shift the fields after it.
    int32_t flag;
};
// With 8-byte pointers the offsets are 0, 4, 8, 16 and 24 and the size is 32. The managed Record
// is also 32 bytes, but its enabled sits at 1 and its inner at 4, so a plain memory copy would
// have the right size and still misplace fields.
struct NativeRecord
{
    int8_t small;
    int32_t enabled;
    NativeInner inner;
    const char* label;
    double weight;
};

// A sequential class whose third field has no native form.
class Handle : public pravik::Object
{
    PRAVIK_OBJECT(Handle, pravik::Object)
public:
    pravik::IntPtr m_Ptr;
    System::String* m_Name;
    // Placed between a string and an integer on purpose: when conversion stops here, m_Name has
    // already been converted and must be dealt with.
    pravik::Object* m_Owner;
    int32_t m_After;
};

// A value type that holds a value type without native form.
struct Holder
{
    int32_t count;
    Handle* unused; // a reference field: Holder has no native form
};
PRAVIK_VALUE_TYPE(Holder);
struct Outer
{
    int32_t before;
    Holder m_Holder;
};
PRAVIK_VALUE_TYPE(Outer);

class Plain : public pravik::Object
{
    PRAVIK_OBJECT(Plain, pravik::Object)
public:
    int32_t m_Value;
};

// Each table lists the fields in declaration order, and the type definitions further down refer to
// these tables, so a field added to a struct needs its entry here too.
pravik::FieldInfo kInnerFields[] = {
    PRAVIK_FIELD(Inner, a, pravik::kFieldPublic),
    PRAVIK_FIELD(Inner, flag, pravik::kFieldPublic),
};
pravik::FieldInfo kRecordFields[] = {
    PRAVIK_FIELD(Record, small, pravik::kFieldPublic),  PRAVIK_FIELD(Record, enabled, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, inner, pravik::kFieldPublic),  PRAVIK_FIELD(Record, label, pravik::kFieldPublic),
    PRAVIK_FIELD(Record, weight, pravik::kFieldPublic),
};
pravik::FieldInfo kHandleFields[] = {
    PRAVIK_FIELD(Handle, m_Ptr, pravik::kFieldPrivate),
    PRAVIK_FIELD(Handle, m_Name, pravik::kFieldPrivate),
    PRAVIK_FIELD(Handle, m_Owner, pravik::kFieldPrivate),
    PRAVIK_FIELD(Handle, m_After, pravik::kFieldPrivate),
};
pravik::FieldInfo kHolderFields[] = {
    PRAVIK_FIELD(Holder, count, pravik::kFieldPublic),
    PRAVIK_FIELD(Holder, unused, pravik::kFieldPublic),
};
pravik::FieldInfo kOuterFields[] = {
    PRAVIK_FIELD(Outer, before, pravik::kFieldPublic),
    PRAVIK_FIELD(Outer, m_Holder, pravik::kFieldPublic),
};
pravik::FieldInfo kPlainFields[] = {
    PRAVIK_FIELD(Plain, m_Value, pravik::kFieldPublic),
};

PRAVIK_DEFINE_VALUE_TYPE(Inner, {.image = "Assembly - Game.dll", .name = "Inner", .fields = kInnerFields});
PRAVIK_DEFINE_VALUE_TYPE(Record, {.image = "Assembly - Game.dll", .name = "Record", .fields = kRecordFields});
PRAVIK_DEFINE_VALUE_TYPE(Holder, {.image = "Assembly - Game.dll", .name = "Holder", .fields = kHolderFields});
PRAVIK_DEFINE_VALUE_TYPE(Outer, {.image = "Assembly - Game.dll", .name = "Outer", .fields = kOuterFields});

} // namespace interop

// The sequential layout flag is what lets Handle get as far as its fields; Plain leaves it out and
// is refused as a whole.
PRAVIK_DEFINE_CLASS(interop::Handle, {.image = "Assembly - Game.dll",
                                      .name = "Handle",
                                      .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                      .fields = interop::kHandleFields});
PRAVIK_DEFINE_CLASS(interop::Plain,
                    {.image = "Assembly - Game.dll", .name = "Plain", .fields = interop::kPlainFields});

namespace
{

using interop::NativeRecord;
using interop::Record;

// Turns the outcome of a call into text, so one comparison checks both the exception type and its
// message. As gives null for a managed exception of another type, which yields a fixed text that
// matches no expected message.
std::string MarshalFailure(auto&& body)
{
    try
    {
        body();
    }
    catch (const pravik::ManagedException& e)
    {
        auto* m = e.As<System::Runtime::InteropServices::MarshalDirectiveException>();
        return m ? m->get_Message()->ToUtf8() : "another exception";
    }
    return "no exception";
}

TEST(Marshal, ValueTypeRecordHasTheCLayoutAndRoundTrips)
{
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<Record>()), sizeof(NativeRecord));
    Record r{-3, true, {2.5f, true}, pravik::Str("naïve"), 0.25};
    NativeRecord n;
    // Fills the record with garbage so that partial writes show. If only one byte of enabled were
    // written, the other three would keep 0xAB and the comparison with 1 would fail.
    std::memset(&n, 0xAB, sizeof(n));
    pravik::StructureToNative(r, &n);
    EXPECT_EQ(n.small, -3);
    EXPECT_EQ(n.enabled, 1);
    EXPECT_EQ(n.inner.a, 2.5f);
    EXPECT_EQ(n.inner.flag, 1);
    EXPECT_STREQ(n.label, "naïve");
    EXPECT_EQ(n.weight, 0.25);

    Record back{};
    pravik::StructureFromNative(&n, back);
    EXPECT_EQ(back.small, -3);
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.inner.a, 2.5f);
    EXPECT_EQ(back.label->ToUtf8(), "naïve");
    EXPECT_EQ(back.weight, 0.25);

    // Cleanup has to come after the conversion back, which still reads the text through n.label.
    // It releases the native string and clears the pointer.
    pravik::StructureCleanup(pravik::ClassOf<Record>(), &n);
    EXPECT_EQ(n.label, nullptr);
}

TEST(Marshal, BooleansCrossAsZeroOrOne)
{
    struct Case
    {
        int32_t native;
        uint8_t managed;
    };
    // 0x100 has a zero low byte, so cutting the integer down to one byte would wrongly give false.
    // 2 and -1 show that a nonzero value is normalised to 1 and not copied.
    const Case kCases[] = {{0, 0}, {1, 1}, {2, 1}, {-1, 1}, {0x100, 1}};
    for (const Case& c : kCases)
    {
        interop::NativeInner n{1.0f, c.native};
        interop::Inner back{};
        pravik::StructureFromNative(&n, back);
        // The byte is read through memcpy because a bool compared as a bool could hide a stored
        // value such as 2.
        uint8_t raw;
        std::memcpy(&raw, &back.flag, 1);
        EXPECT_EQ(raw, c.managed) << c.native;
        pravik::StructureToNative(back, &n);
        EXPECT_EQ(n.flag, c.managed) << c.native;
    }
    // A managed byte other than 0 or 1 still goes out as 1.
    interop::Inner odd{};
    std::memset(&odd.flag, 7, 1);
    interop::NativeInner n{};
    pravik::StructureToNative(odd, &n);
    EXPECT_EQ(n.flag, 1);
}

TEST(Marshal, ReferenceFieldNamesItselfAndTheType)
{
    auto* h = pravik::New<interop::Handle>();
    h->m_Name = pravik::Str("kept");
    h->m_After = 9;
    // Zeroed so that the string slot has a known content before the first call.
    char native[64] = {};
    const char* kLong = "Cannot marshal field 'm_Owner' of type 'Handle': Reference type field marshaling is "
                        "not supported.";
    EXPECT_EQ(MarshalFailure([&] { pravik::StructureToNative(*h, native); }), kLong);
    // The copy made of the string before the failing field was released again.
    const char* label;
    // With 8-byte pointers m_Name follows m_Ptr at offset 8. The char array promises no alignment
    // for a pointer, hence memcpy and not a cast.
    std::memcpy(&label, native + 8, sizeof(label));
    EXPECT_EQ(label, nullptr);

    // The reverse converts the fields before the failing one, then raises.
    auto* back = pravik::New<interop::Handle>();
    const char* text = "from native";
    std::memcpy(native + 8, &text, sizeof(text));
    EXPECT_EQ(MarshalFailure([&] { pravik::StructureFromNative(native, *back); }), kLong);
    ASSERT_NE(back->m_Name, nullptr);
    EXPECT_EQ(back->m_Name->ToUtf8(), "from native");
    EXPECT_EQ(back->m_After, 0);

    EXPECT_EQ(MarshalFailure([&] { pravik::NativeSizeOf(pravik::ClassOf<interop::Handle>()); }), kLong);
    // The slot at offset 8 still holds the address of a string literal, so cleanup must leave it
    // alone: freeing it would release memory that was never allocated.
    pravik::StructureCleanup(pravik::ClassOf<interop::Handle>(), native); // nothing to release
}

TEST(Marshal, NestedValueWithoutNativeFormFailsTheOuterTypeInShortForm)
{
    interop::Outer o{};
    char native[32];
    // The failure lies in Holder's reference field, but the message names the field of the outer
    // type and gives no reason. The long form appears when the reference field belongs directly to
    // the type being converted.
    EXPECT_EQ(MarshalFailure([&] { pravik::StructureToNative(o, native); }),
              "Cannot marshal field 'm_Holder' of type 'Outer'.");
    EXPECT_EQ(MarshalFailure([&] { pravik::StructureFromNative(native, o); }),
              "Cannot marshal field 'm_Holder' of type 'Outer'.");
}

TEST(Marshal, ClassWithoutSequentialLayoutIsRefused)
{
    // Plain holds a single int32_t, which could be converted, so the missing sequential layout is
    // the one thing left to cause the exception.
    auto* p = pravik::New<interop::Plain>();
    char native[8];
    EXPECT_THROW(pravik::StructureToNative(*p, native), pravik::ManagedException);
}

// ---- delegates over native functions ----------------------------------------

class Greeter : public pravik::DelegateOf<int32_t(System::String*, bool, game::EnemyKind, float)>
{
    PRAVIK_OBJECT(Greeter, pravik::DelegateOf<int32_t(System::String*, bool, game::EnemyKind, float)>)
};
class Announcer : public pravik::DelegateOf<void(System::String*, System::String*)>
{
    PRAVIK_OBJECT(Announcer, pravik::DelegateOf<void(System::String*, System::String*)>)
};

std::string g_seen;
// Kept for comparing addresses only. The text may be gone once the native call has returned, so it
// must not be read through this pointer.
const char* g_lastText = nullptr;

// The function reaches the delegate as a void pointer, so the compiler can't check the signature.
// It must match the converted arguments by hand: string as const char*, bool and enum as int32_t,
// float unchanged.
extern "C" int32_t NativeGreet(const char* text, int32_t flag, int32_t kind, float scale)
{
    g_seen = std::string(text) + "|" + std::to_string(flag) + "|" + std::to_string(kind) + "|" +
             std::to_string(static_cast<int>(scale * 10));
    g_lastText = text;
    return static_cast<int32_t>(std::strlen(text));
}
extern "C" void NativeAnnounce(const char* first, const char* second)
{
    // Null is replaced by a visible text because building a std::string from a null pointer is
    // undefined.
    g_seen = std::string(first ? first : "(null)") + "+" + (second ? second : "(null)");
}

} // namespace

PRAVIK_DEFINE_CLASS(Greeter, {.image = "Assembly - Game.dll", .name = "Greeter"});
PRAVIK_DEFINE_CLASS(Announcer, {.image = "Assembly - Game.dll", .name = "Announcer"});

namespace
{

TEST(NativeDelegates, PassUtf8CopiesBooleansAndEnumsAsIntegers)
{
    auto* d = pravik::DelegateForFunctionPointer<Greeter>(reinterpret_cast<void*>(&NativeGreet));
    System::String* text = pravik::Str("héllo");
    // The é takes two bytes and the other four letters one each, so strlen gives 6 for five
    // characters.
    EXPECT_EQ(d->Invoke(text, true, game::EnemyKind::Boss, 1.5f), 6); // UTF-8 bytes
    EXPECT_EQ(g_seen, "héllo|1|5|15");
    // The function saw a copy, not the managed characters.
    EXPECT_NE(static_cast<const void*>(g_lastText), static_cast<const void*>(text->Chars()));

    auto* a = pravik::DelegateForFunctionPointer<Announcer>(reinterpret_cast<void*>(&NativeAnnounce));
    a->Invoke(pravik::Str("one"), nullptr);
    EXPECT_EQ(g_seen, "one+(null)");
}

TEST(NativeDelegates, CombineWithManagedOnesAndCompareByFunction)
{
    auto* first = pravik::DelegateForFunctionPointer<Announcer>(reinterpret_cast<void*>(&NativeAnnounce));
    auto* same = pravik::DelegateForFunctionPointer<Announcer>(reinterpret_cast<void*>(&NativeAnnounce));
    // The two delegates come from separate calls and count as equal because they wrap the same
    // function.
    EXPECT_TRUE(System::Delegate::op_Equality(first, same));
    std::string order;
    auto* managed =
        pravik::NewDelegate<Announcer>([&order](System::String*, System::String*) { order += "m"; });
    auto* both = pravik::Combine(first, managed);
    // g_seen is shared between tests, so it is cleared to make sure the text checked below comes
    // from this call.
    g_seen.clear();
    both->Invoke(pravik::Str("x"), pravik::Str("y"));
    EXPECT_EQ(g_seen, "x+y");
    EXPECT_EQ(order, "m");
    EXPECT_THROW(pravik::DelegateForFunctionPointer<Announcer>(nullptr), pravik::ManagedException);
}

// ---- finalisers ------------------------------------------------------------

std::atomic<int> g_baseFinalized{0};
// Counts objects really reclaimed, separately from the finaliser runs counted in g_baseFinalized,
// so the two can be compared.
std::atomic<int> g_destroyed{0};
std::atomic<int> g_hookCalls{0};

class Owner : public pravik::Object
{
    PRAVIK_OBJECT(Owner, pravik::Object)
public:
    ~Owner() override { ++g_destroyed; }
    void Finalize() override
    {
        ++g_baseFinalized;
        pravik::Object::Finalize();
    }
};

// Its release fails; the base finaliser still runs, and the exception goes on.
class FailingOwner : public Owner
{
    PRAVIK_OBJECT(FailingOwner, Owner)
public:
    void Finalize() override
    {
        // The qualified call matters: a plain Finalize() would dispatch back to this override and
        // recurse without end.
        pravik::TryFinally([] { pravik::ThrowInvalidOperation("release failed"); },
                           [this] { Owner::Finalize(); });
    }
};

// Checks type and message, so an exception from some other finaliser isn't counted and can't make
// up for a missing one.
void CountFinalizerException(PravikObject* exception)
{
    auto* e = pravik::As<System::InvalidOperationException>(exception);
    if (e && e->get_Message()->ToUtf8() == "release failed")
        ++g_hookCalls;
}

} // namespace

PRAVIK_DEFINE_CLASS(Owner, {.image = "Assembly - Game.dll", .name = "Owner", .needsFinalizer = true});
PRAVIK_DEFINE_CLASS(FailingOwner,
                    {.image = "Assembly - Game.dll", .name = "FailingOwner", .needsFinalizer = true});

namespace
{

TEST(Finalize, BaseFinaliserRunsAfterAThrowAndTheExceptionPropagates)
{
    g_baseFinalized = 0;
    auto* owner = pravik::New<FailingOwner>();
    try
    {
        owner->Finalize();
        // Reached only if nothing was thrown; without it the test would pass the try block
        // silently.
        ADD_FAILURE() << "Finalize did not throw";
    }
    catch (const pravik::ManagedException& e)
    {
        EXPECT_NE(e.As<System::InvalidOperationException>(), nullptr);
    }
    EXPECT_EQ(g_baseFinalized.load(), 1);
}

// Kept out of line so that the pointers to the new objects live in a frame that has ended before
// the collection starts.
__attribute__((noinline)) void MakeFailingOwners(int n)
{
    for (int i = 0; i < n; ++i)
        pravik::New<FailingOwner>();
}

// Overwrites the stack area that earlier calls used, since old pointers left there could keep
// objects alive. The volatile buffer stops the compiler from dropping the writes.
__attribute__((noinline)) void ClobberStack()
{
    volatile char buffer[16384];
    for (size_t i = 0; i < sizeof(buffer); ++i)
        buffer[i] = 0;
}

TEST(Finalize, TheCollectorCatchesWhatAFinaliserLetsEscape)
{
    g_baseFinalized = 0;
    g_destroyed = 0;
    g_hookCalls = 0;
    // Installed before the objects are made, so an exception is counted even if a collection
    // starts during allocation.
    pravik_set_finalizer_exception_hook(&CountFinalizerException);
    MakeFailingOwners(100);
    ClobberStack();
    // Collects at most three times and stops early once 90 of the 100 objects are gone.
    for (int i = 0; i < 3 && g_destroyed < 90; ++i)
        pravik_gc_collect();
    // The hook is global state, so it is removed before other tests can run with it.
    pravik_set_finalizer_exception_hook(nullptr);
    // The collector is conservative: a stray word may keep an object or two.
    EXPECT_GE(g_destroyed.load(), 90);
    // Compared with the number destroyed and not with 100, because a few objects may survive. If
    // 98 are reclaimed, both the base finaliser and the hook must have run 98 times, which also
    // shows that one throwing finaliser doesn't stop the rest.
    EXPECT_EQ(g_baseFinalized.load(), g_destroyed.load());
    EXPECT_EQ(g_hookCalls.load(), g_destroyed.load());
}

} // namespace
} // namespace InteropTests
