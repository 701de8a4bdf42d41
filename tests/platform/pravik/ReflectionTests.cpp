// Attributes built with their constructor arguments, late-bound calls, stack
// traces read off the native stack, and the unhandled-exception event.
#include <gtest/gtest.h>

#include <string>

#include "platform/pravik/AppDomain.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/NativeStack.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/StackTrace.h"

namespace ReflectionTests
{

// The 7 stored in built is written by Ctor alone, so reading it back proves that the managed
// constructor ran and that the object was not merely allocated.
class Marker final : public System::Attribute
{
    PRAVIK_OBJECT(Marker, System::Attribute)
public:
    void Ctor()
    {
        System::Attribute::Ctor();
        built = 7;
    }
    int32_t built;
};

// Keeps both constructor arguments so that a test can tell which attribute row built the instance.
class Needs final : public System::Attribute
{
    PRAVIK_OBJECT(Needs, System::Attribute)
public:
    void Ctor(System::Type* type, int32_t count)
    {
        System::Attribute::Ctor();
        needed = type;
        times = count;
    }
    System::Type* needed;
    int32_t times;
};

// Hidden is public to C++ but registered as private in kBaseMethods, so the access that reflection
// sees comes from the table. Echo adds 1000 to show which class answered: for 5, this one gives
// 1005 and Derived's gives 5.
class Base : public pravik::Object
{
    PRAVIK_OBJECT(Base, pravik::Object)
public:
    int32_t Hidden() { return 1; }
    int32_t Echo(int32_t value) { return value + 1000; }
};

// Echo hides Base::Echo without being virtual, so a late-bound call picks between them by looking
// up the name, not by C++ dispatch.
class Derived final : public Base
{
    PRAVIK_OBJECT(Derived, Base)
public:
    System::String* Greet(System::String* name)
    {
        return System::String::Concat(System::String::New("hi "), name);
    }
    int32_t Echo(int32_t value) { return value; }
    static int32_t Twice(int32_t value) { return value * 2; }
    void Fail() { pravik::ThrowInvalidOperation("from the callee"); }
};

// Frames that stay frames: the tests look for them by name.
class Tracer final : public pravik::Object
{
    PRAVIK_OBJECT(Tracer, pravik::Object)
public:
    // Inlining any of these would merge its native frame into the caller's. Their order in the
    // source matters too: a test expects the line in Outer to be greater than the line in Inner.
    [[gnu::noinline]] static System::Diagnostics::StackTrace* Inner(int32_t depth, System::String* label);
    [[gnu::noinline]] static System::Diagnostics::StackTrace* Outer();
    [[gnu::noinline]] static void Throws();
};

// The parameters are unused; they are there so that the frame has a signature to report, shown as
// (Int32, String).
System::Diagnostics::StackTrace* Tracer::Inner(int32_t, System::String*)
{
    // With 0 as the first argument the trace starts at this method, so frame 0 is Inner and frame
    // 1 its caller. The second argument asks for file names and lines.
    auto* trace = pravik::New<System::Diagnostics::StackTrace>(0, true);
    asm volatile("" ::: "memory"); // the call above is not the function's last
    return trace;
}

System::Diagnostics::StackTrace* Tracer::Outer()
{
    auto* trace = Inner(1, nullptr);
    // Without this the call to Inner could become a tail call, and Outer's frame would be gone
    // from the stack before the trace is taken.
    asm volatile("" ::: "memory");
    return trace;
}

// The test expects this method as the first frame of the exception's trace, ahead of the helper
// that does the throwing.
void Tracer::Throws()
{
    pravik::ThrowInvalidOperation("traced");
    asm volatile("" ::: "memory");
}

namespace
{
constexpr const char* kImage = "Tests.dll";
constexpr uint16_t kPublic = pravik::kMethodPublic;

// Derived sees this row only when a query asks for inherited attributes.
const pravik::AttributeDecl kBaseAttributes[] = {
    PRAVIK_ATTRIBUTE(Marker),
};
// Row order is relied on: the test reads the Needs instances back as (Base, 2), then (Tracer, 3).
// A new row here also changes the expected total of 3.
const pravik::AttributeDecl kDerivedAttributes[] = {
    PRAVIK_ATTRIBUTE(Needs, pravik::Typeof<Base>(), 2),
    PRAVIK_ATTRIBUTE(Needs, pravik::Typeof<Tracer>(), 3),
    {&pravik::ClassOf<Marker>}, // no builder: the parameterless constructor
};
// The row without a builder in kDerivedAttributes relies on Marker's parameterless constructor.
// Needs has a builder in each of its rows and registers no methods.
pravik::MethodInfo kMarkerMethods[] = {PRAVIK_CTOR(Marker, kPublic)};
pravik::MethodInfo kBaseMethods[] = {
    PRAVIK_METHOD(Base, Hidden, pravik::kMethodPrivate),
    PRAVIK_METHOD(Base, Echo, kPublic),
};
// Twice is static but is registered with the same flag as the instance methods, so nothing in this
// table marks the difference that InvokeMember acts on.
pravik::MethodInfo kDerivedMethods[] = {
    PRAVIK_METHOD(Derived, Greet, kPublic),
    PRAVIK_METHOD(Derived, Echo, kPublic),
    PRAVIK_METHOD(Derived, Twice, kPublic),
    PRAVIK_METHOD(Derived, Fail, kPublic),
};
// Native frames are matched to managed methods by name through registered methods; a method left
// out of its table, as "Missing" is, maps to null.
pravik::MethodInfo kTracerMethods[] = {
    PRAVIK_METHOD(Tracer, Inner, kPublic),
    PRAVIK_METHOD(Tracer, Outer, kPublic),
    PRAVIK_METHOD(Tracer, Throws, kPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(
    Marker, {.image = kImage, .nameSpace = "ReflectionTests", .name = "Marker", .methods = kMarkerMethods});
PRAVIK_DEFINE_CLASS(Needs, {.image = kImage, .nameSpace = "ReflectionTests", .name = "Needs"});
PRAVIK_DEFINE_CLASS(Base, {.image = kImage,
                           .nameSpace = "ReflectionTests",
                           .name = "Base",
                           .methods = kBaseMethods,
                           .attributes = kBaseAttributes});
// The namespace and name given here appear in the texts the tests compare, such as
// 'ReflectionTests.Derived.Twice'.
PRAVIK_DEFINE_CLASS(Derived, {.image = kImage,
                              .nameSpace = "ReflectionTests",
                              .name = "Derived",
                              .methods = kDerivedMethods,
                              .attributes = kDerivedAttributes});
PRAVIK_DEFINE_CLASS(
    Tracer, {.image = kImage, .nameSpace = "ReflectionTests", .name = "Tracer", .methods = kTracerMethods});

namespace
{
using pravik::ClassOf;
using pravik::Typeof;
using System::Reflection::BindingFlags;

// 308 is 4 (instance) + 16 (public) + 32 (non-public) + 256 (invoke). Static, which is 8, is left
// out, so Twice is not found with these flags.
constexpr auto kInstanceMethods = static_cast<BindingFlags>(308); // public, non-public, instance, invoke

std::string Utf8(System::String* s)
{
    return System::String::ToUtf8(s);
}

TEST(CustomAttributes, OwnAttributesAreBuiltWithTheirArgumentsAsATypedArray)
{
    auto* needs = Typeof<Derived>()->GetCustomAttributes(Typeof<Needs>(), false);
    // The array's class is Needs[], not an array of the attribute base class, which also justifies
    // the unchecked casts below.
    ASSERT_EQ(needs->GetClass(), pravik::ArrayClassOf(ClassOf<Needs>()));
    ASSERT_EQ(needs->Length(), 2u);
    auto* first = static_cast<Needs*>(needs->Data()[0]);
    auto* second = static_cast<Needs*>(needs->Data()[1]);
    EXPECT_EQ(first->needed, Typeof<Base>());
    EXPECT_EQ(first->times, 2);
    EXPECT_EQ(second->needed, Typeof<Tracer>());
    EXPECT_EQ(second->times, 3);
    // Every query builds new instances.
    EXPECT_NE(Typeof<Derived>()->GetCustomAttributes(Typeof<Needs>(), false)->Data()[0], first);

    // Own attributes only: the base class's marker is not Derived's, but the
    // row without a builder is, made by its parameterless constructor.
    auto* markers = Typeof<Derived>()->GetCustomAttributes(Typeof<Marker>(), false);
    ASSERT_EQ(markers->Length(), 1u);
    EXPECT_EQ(static_cast<Marker*>(markers->Data()[0])->built, 7);
    // With inheritance on, Derived's own marker and the one on Base both count.
    EXPECT_EQ(Typeof<Derived>()->GetCustomAttributes(Typeof<Marker>(), true)->Length(), 2u);
    EXPECT_EQ(Typeof<Tracer>()->GetCustomAttributes(Typeof<Marker>(), false)->Length(), 0u);
    // No type filter: two Needs rows and one Marker row make 3.
    EXPECT_EQ(Typeof<Derived>()->GetCustomAttributes(false)->Length(), 3u);
    EXPECT_TRUE(Typeof<Derived>()->IsDefined(Typeof<Marker>(), false));
    EXPECT_FALSE(Typeof<Tracer>()->IsDefined(Typeof<Marker>(), true));
}

TEST(InvokeMember, FindsInstanceMethodsOfAnyAccessThroughTheBaseClasses)
{
    auto* target = pravik::New<Derived>();
    // The arguments travel as an object array with one element per parameter.
    auto* args = pravik::Array<pravik::Object*>::New({System::String::New("you")});
    EXPECT_EQ(Utf8(static_cast<System::String*>(Typeof<Derived>()->InvokeMember(
                  System::String::New("Greet"), kInstanceMethods, nullptr, target, args))),
              "hi you");
    // Private and inherited, no arguments: a null array.
    pravik::Object* hidden = Typeof<Derived>()->InvokeMember(System::String::New("Hidden"), kInstanceMethods,
                                                             nullptr, target, nullptr);
    EXPECT_EQ(pravik::Unbox<int32_t>(hidden), 1);
    // The most derived declaration wins.
    auto* number = pravik::Array<pravik::Object*>::New({pravik::Box(5)});
    // 5 comes from Derived::Echo; the inherited one would have given 1005.
    EXPECT_EQ(pravik::Unbox<int32_t>(Typeof<Derived>()->InvokeMember(
                  System::String::New("Echo"), kInstanceMethods, nullptr, target, number)),
              5);
}

TEST(InvokeMember, StaticMethodsNeedTheStaticFlagAndMissingOnesRaise)
{
    auto* target = pravik::New<Derived>();
    auto* number = pravik::Array<pravik::Object*>::New({pravik::Box(21)});
    auto call = [&](const char* name, BindingFlags flags, pravik::Array<pravik::Object*>* args)
    { return Typeof<Derived>()->InvokeMember(System::String::New(name), flags, nullptr, target, args); };

    // Turns the outcome into "Class: message", so that failed lookups and exceptions from the
    // callee can be compared in the same way.
    auto missing = [&](const char* name, pravik::Array<pravik::Object*>* args) -> std::string
    {
        try
        {
            call(name, kInstanceMethods, args);
        }
        catch (const pravik::ManagedException& e)
        {
            return std::string(e.Get()->GetClass()->decl.name) + ": " + Utf8(e.Get()->get_Message());
        }
        return "none";
    };
    // Twice exists and the argument fits, but the flags ask for instance methods only.
    EXPECT_EQ(missing("Twice", number),
              "MissingMethodException: Method 'ReflectionTests.Derived.Twice' not found.");
    // A null array means no arguments, and Greet takes one, so the name alone is not enough for a
    // match.
    EXPECT_EQ(missing("Greet", nullptr),
              "MissingMethodException: Method 'ReflectionTests.Derived.Greet' not found.");
    // Static (8), public (16) and invoke (256). The target is still passed for the static call,
    // which gives 21 * 2 = 42.
    auto staticFlags = static_cast<BindingFlags>(8 | 16 | 256);
    EXPECT_EQ(pravik::Unbox<int32_t>(call("Twice", staticFlags, number)), 42);

    // The callee's own exception comes out as it is.
    EXPECT_EQ(missing("Fail", nullptr), "InvalidOperationException: from the callee");
}

TEST(NativeNames, DemangledNamesMapToRegisteredMethods)
{
    struct Case
    {
        const char* name;
        const char* method; // null: no managed method
    };
    // A leading return type and an anonymous namespace are ignored in the match. A lambda inside
    // Outer is a function of its own and must not be reported as Outer.
    const Case cases[] = {
        {"ReflectionTests::Tracer::Outer()", "Outer"},
        {"ReflectionTests::Tracer::Inner(int, System::String*)", "Inner"},
        {"System::Diagnostics::StackTrace* ReflectionTests::Tracer::Outer()", "Outer"},
        {"ReflectionTests::(anonymous namespace)::Tracer::Outer()", "Outer"},
        {"ReflectionTests::Derived::Echo(int)", "Echo"},
        {"ReflectionTests::Tracer::Outer()::{lambda()#1}::operator()() const", nullptr},
        {"ReflectionTests::Tracer::Missing()", nullptr},
        {"main", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        const pravik::MethodInfo* m = pravik::FindMethodForNativeName(c.name);
        // EXPECT_STREQ treats two null pointers as equal, so the rows without a method need no
        // separate branch.
        EXPECT_STREQ(m ? m->name : nullptr, c.method) << c.name;
    }
    // The most derived class's method, not the base's of the same name.
    const pravik::MethodInfo* echo = pravik::FindMethodForNativeName("ReflectionTests::Base::Echo(int)");
    ASSERT_NE(echo, nullptr);
    // Both classes register an Echo, so the declaring class is what tells the two apart.
    EXPECT_EQ(echo->klass, ClassOf<Base>());
}

TEST(StackTraces, FramesNameMethodTypeParametersFileAndLine)
{
    System::Diagnostics::StackTrace* trace = Tracer::Outer();
    ASSERT_GE(trace->get_FrameCount(), 2);
    // Frames run from the innermost outwards.
    System::Diagnostics::StackFrame* inner = trace->GetFrame(0);
    System::Diagnostics::StackFrame* outer = trace->GetFrame(1);
    EXPECT_EQ(Utf8(inner->GetMethod()->get_Name()), "Inner");
    EXPECT_EQ(inner->GetMethod()->get_DeclaringType(), Typeof<Tracer>());
    auto* parameters = inner->GetMethod()->GetParameters();
    ASSERT_EQ(parameters->Length(), 2u);
    EXPECT_EQ(parameters->Data()[0]->get_ParameterType(), Typeof<int32_t>());
    EXPECT_EQ(parameters->Data()[1]->get_ParameterType(), Typeof<System::String>());
    EXPECT_EQ(Utf8(outer->GetMethod()->get_Name()), "Outer");
    ASSERT_NE(inner->GetFileName(), nullptr);
    EXPECT_TRUE(Utf8(inner->GetFileName()).ends_with("ReflectionTests.cpp")) << Utf8(inner->GetFileName());
    EXPECT_GT(inner->GetFileLineNumber(), 0);
    EXPECT_GT(outer->GetFileLineNumber(), inner->GetFileLineNumber()); // Outer is written below Inner
    // An index equal to the count is one past the last frame and gives null instead of raising.
    EXPECT_EQ(trace->GetFrame(trace->get_FrameCount()), nullptr);

    // Without file information the frames are the same, unplaced.
    auto* bare = pravik::New<System::Diagnostics::StackTrace>(0, false);
    for (int32_t i = 0; i < bare->get_FrameCount(); ++i)
        EXPECT_EQ(bare->GetFrame(i)->GetFileName(), nullptr);
}

TEST(StackTraces, ExceptionsCarryTheFramesTheyWereThrownThrough)
{
    System::Exception* caught = nullptr;
    try
    {
        Tracer::Throws();
    }
    catch (const pravik::ManagedException& e)
    {
        // Keeps the managed exception itself, since the C++ wrapper e ends with this handler.
        caught = e.Get();
    }
    ASSERT_NE(caught, nullptr);
    std::string trace = Utf8(caught->get_StackTrace());
    // The match stops at "[+0x" because the native offset depends on how the code was built.
    EXPECT_TRUE(trace.starts_with("  at ReflectionTests.Tracer:Throws () [+0x")) << trace;
    EXPECT_NE(trace.find("] --> "), std::string::npos) << trace;
    EXPECT_NE(trace.find("ReflectionTests.cpp:"), std::string::npos) << trace;
    // The text of ToString follows the message.
    EXPECT_NE(Utf8(caught->ToString())
                  .find("InvalidOperationException: traced\n  at ReflectionTests.Tracer:Throws"),
              std::string::npos);

    // Built from the exception, the trace shows where it was thrown, not where this line runs.
    auto* frames = pravik::New<System::Diagnostics::StackTrace>(caught, true);
    ASSERT_GE(frames->get_FrameCount(), 1);
    EXPECT_EQ(Utf8(frames->GetFrame(0)->GetMethod()->get_Name()), "Throws");
    // Never thrown: no trace.
    EXPECT_EQ(pravik::NewException<System::InvalidOperationException>("x")->get_StackTrace(), nullptr);
}

TEST(StackTraces, FrameTextHasThePrefixOffsetAndFileMarker)
{
    const pravik::MethodInfo* inner =
        pravik::FindMethodForNativeName("ReflectionTests::Tracer::Inner(int, System::String*)");
    ASSERT_NE(inner, nullptr);
    // The offset is printed in hexadecimal and the parameter types by their managed names, without
    // a namespace.
    EXPECT_EQ(pravik::FormatNativeFrame({inner, "src/Tracer.cpp", 12, 0x1c, false}),
              "  at ReflectionTests.Tracer:Inner (Int32, String) [+0x1c] --> src/Tracer.cpp:12");
    // An empty file name drops the whole " --> file:line" part, and the last field adds the
    // <inlined> mark.
    EXPECT_EQ(pravik::FormatNativeFrame({inner, "", 0, 0, true}),
              "  at ReflectionTests.Tracer:Inner (Int32, String) <inlined> [+0x0]");
}

// The handler is bound as a template argument and has no object to write to, so what it hears goes
// into statics, which the test must reset.
struct Heard
{
    static int calls;
    static pravik::Object* sender;
    static pravik::Object* exception;
    static bool terminating;
    static void Handle(pravik::Object* from, System::UnhandledExceptionEventArgs* args)
    {
        ++calls;
        sender = from;
        exception = args->get_ExceptionObject();
        terminating = args->get_IsTerminating();
    }
};
int Heard::calls = 0;
pravik::Object* Heard::sender = nullptr;
pravik::Object* Heard::exception = nullptr;
bool Heard::terminating = false;

TEST(UnhandledExceptions, TheDomainEventReachesItsHandlers)
{
    // The suite runs many times in one process (scripts/stress): each run hears afresh.
    Heard::calls = 0;
    Heard::sender = Heard::exception = nullptr;
    Heard::terminating = false;
    auto* thrown = pravik::NewException<System::InvalidOperationException>("lost");
    // False means that no handler was there to hear it. This holds on repeated runs only because
    // the test removes its handler at the end.
    EXPECT_FALSE(pravik_raise_unhandled_exception(reinterpret_cast<PravikObject*>(thrown), true));

    System::AppDomain* domain = System::AppDomain::get_CurrentDomain();
    EXPECT_EQ(domain, System::AppDomain::get_CurrentDomain());
    auto* handler = pravik::NewDelegate<System::UnhandledExceptionEventHandler, &Heard::Handle>();
    domain->add_UnhandledException(handler);
    // The second argument reaches the handler as get_IsTerminating.
    EXPECT_TRUE(pravik_raise_unhandled_exception(reinterpret_cast<PravikObject*>(thrown), true));
    EXPECT_EQ(Heard::calls, 1);
    EXPECT_EQ(Heard::sender, domain);
    EXPECT_EQ(Heard::exception, thrown);
    EXPECT_TRUE(Heard::terminating);

    domain->remove_UnhandledException(handler);
    EXPECT_FALSE(pravik_raise_unhandled_exception(reinterpret_cast<PravikObject*>(thrown), false));
    // Still 1: the removed handler was not called again.
    EXPECT_EQ(Heard::calls, 1);
}

} // namespace
} // namespace ReflectionTests
