// Members reached by name through the bridge's reflection helpers: fields
// and methods of any access found up the base chain, the quiet and the loud
// misses, and the one-argument call's choice of overload.
#include <gtest/gtest.h>

#include "game/plugins/platform/ReflectionUtility.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/String.h"
#include "tests/support/RaisedFailure.h"

namespace ReflectionUtilityTests
{

// Plays the declaring class in these tests: the targets are Derived instances, so a member listed
// here is found only if the helper climbs from the runtime class to its base. The members are
// public in C++, which lets the tests read and write them directly. The private or public access
// that reflection sees comes from the flags in the tables below, not from this class.
class Base : public pravik::Object
{
    PRAVIK_OBJECT(Base, pravik::Object)
public:
    int32_t Hidden() { return hidden; }
    int32_t Twice(int32_t v) { return 2 * v; }
    // Raises an argument failure from inside an invoked method, so the test can tell the method's
    // own failure from one raised by the lookup.
    void Fail() { pravik::ThrowArgument("inner failure"); }

    int32_t hidden = 0;
    System::String* label = nullptr;
    // Shared by the whole process and not reset between tests. The static field test leaves 7
    // here, so a new test should set its own value before reading it.
    static inline int32_t s_Counter = 0;
};

// Adds the overloads and the static method, and lists none of Base's members in its own tables.
// Looking up "hidden" or "Twice" through this class therefore has to go on to Base.
class Derived final : public Base
{
    PRAVIK_OBJECT(Derived, Base)
public:
    System::String* Describe() { return System::String::New("none"); }
    System::String* Describe(System::String* s)
    {
        return System::String::Concat(System::String::New("text "), s);
    }
    // Takes the root object type on purpose. An ordinary C++ call would accept a String here,
    // while the one-argument lookup must not.
    System::String* Pick(pravik::Object*) { return System::String::New("object"); }
    static int32_t Sum(int32_t a, int32_t b) { return a + b; }

    double shown = 0;
};

namespace
{
// The access flag decides whether a public-only search sees the field. "label" is the public
// instance field, set against the private "hidden", and "s_Counter" is the static one that an
// instance search has to pass over.
pravik::FieldInfo kBaseFields[] = {
    PRAVIK_FIELD(Base, hidden, pravik::kFieldPrivate),
    PRAVIK_FIELD(Base, label, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(Base, s_Counter, pravik::kFieldPrivate),
};
pravik::MethodInfo kBaseMethods[] = {
    PRAVIK_METHOD(Base, Hidden, pravik::kMethodPrivate),
    PRAVIK_METHOD(Base, Twice, pravik::kMethodPrivate),
    PRAVIK_METHOD(Base, Fail, pravik::kMethodPublic),
};
pravik::FieldInfo kDerivedFields[] = {
    PRAVIK_FIELD(Derived, shown, pravik::kFieldPublic),
};
// Describe is overloaded, so its bare address is ambiguous. The casts pick one signature for each
// entry, and both entries share the same name, which is what the ambiguous name-only search relies
// on.
pravik::MethodInfo kDerivedMethods[] = {
    PRAVIK_METHOD_AS("Describe", static_cast<System::String* (Derived::*)()>(&Derived::Describe),
                     pravik::kMethodPrivate),
    PRAVIK_METHOD_AS("Describe",
                     static_cast<System::String* (Derived::*)(System::String*)>(&Derived::Describe),
                     pravik::kMethodPrivate),
    PRAVIK_METHOD(Derived, Pick, pravik::kMethodPublic),
    PRAVIK_METHOD(Derived, Sum, pravik::kMethodPrivate | pravik::kMethodStatic),
};
} // namespace

PRAVIK_DEFINE_CLASS(Base, {.image = game::kGameImage,
                           .nameSpace = "ReflectionUtilityTests",
                           .name = "Base",
                           .fields = kBaseFields,
                           .methods = kBaseMethods});
PRAVIK_DEFINE_CLASS(Derived, {.image = game::kGameImage,
                              .nameSpace = "ReflectionUtilityTests",
                              .name = "Derived",
                              .fields = kDerivedFields,
                              .methods = kDerivedMethods});

namespace
{
using game::ReflectionUtility;
using System::String;

String* S(const char* text)
{
    return String::New(text);
}

TEST(ReflectionUtility, FieldsOfAnyAccessAreFoundUpTheBaseChain)
{
    // Every call below starts from Derived, the runtime class, while "hidden" and "label" are
    // declared in Base.
    auto* target = pravik::New<Derived>();
    ReflectionUtility::SetFieldValue(target, S("hidden"), pravik::Box<int32_t>(41));
    EXPECT_EQ(target->hidden, 41) << "a private field of the base, set through the derived instance";
    ReflectionUtility::SetFieldValue(target, S("label"), S("named"));
    EXPECT_EQ(target->label->ToUtf8(), "named");
    ReflectionUtility::SetFieldValue(target, S("shown"), pravik::Box<double>(2.5));
    EXPECT_EQ(target->shown, 2.5);

    // The value is null here, so the expected failure can come only from the unknown name.
    EXPECT_EQ(RaisedFailure([&] { ReflectionUtility::SetFieldValue(target, S("absent"), nullptr); }),
              "MissingFieldException");
    // The field exists but holds an int32, so a string value must be refused as a bad argument and
    // not as a missing field.
    EXPECT_EQ(RaisedFailure([&] { ReflectionUtility::SetFieldValue(target, S("hidden"), S("text")); }),
              "ArgumentException");
    // This overload gets the class as a separate argument, so the field can be named without an
    // instance. Setting an instance field on a null target still has to raise.
    EXPECT_EQ(
        RaisedFailure(
            []
            { ReflectionUtility::SetFieldValue(nullptr, pravik::Typeof<Derived>(), S("hidden"), nullptr); }),
        "NullReferenceException");

    // The last argument limits the search to public fields. With false the private "hidden" is
    // found; with true it is missed, and the public "label" is still found from the derived type.
    System::Reflection::FieldInfo* found =
        ReflectionUtility::FindField(pravik::Typeof<Derived>(), S("hidden"), false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(pravik::Unbox<int32_t>(found->GetValue(target)), 41);
    EXPECT_EQ(ReflectionUtility::FindField(pravik::Typeof<Derived>(), S("hidden"), true), nullptr);
    EXPECT_NE(ReflectionUtility::FindField(pravik::Typeof<Derived>(), S("label"), true), nullptr);
    EXPECT_EQ(ReflectionUtility::FindField(pravik::Typeof<Derived>(), S("s_Counter"), false), nullptr)
        << "a static field is no instance field";
}

TEST(ReflectionUtility, StaticFieldsMissQuietlyOnSetAndLoudlyOnGet)
{
    ReflectionUtility::SetStaticFieldValue(pravik::Typeof<Derived>(), S("s_Counter"),
                                           pravik::Box<int32_t>(7));
    EXPECT_EQ(Base::s_Counter, 7);
    EXPECT_EQ(pravik::Unbox<int32_t>(
                  ReflectionUtility::GetStaticFieldValue(pravik::Typeof<Derived>(), S("s_Counter"))),
              7);
    // This call must return without raising, since an escaping exception would fail the test. The
    // matching get below raises for the same unknown name.
    ReflectionUtility::SetStaticFieldValue(pravik::Typeof<Derived>(), S("s_Nowhere"),
                                           pravik::Box<int32_t>(1));
    EXPECT_EQ(RaisedFailure(
                  [] { ReflectionUtility::GetStaticFieldValue(pravik::Typeof<Derived>(), S("s_Nowhere")); }),
              "MissingFieldException");
}

TEST(ReflectionUtility, MethodsAreChosenByTheArgumentsTypeOrByNameAlone)
{
    auto* target = pravik::New<Derived>();
    target->hidden = 5;
    EXPECT_EQ(pravik::As<String>(ReflectionUtility::InvokeMethod(target, S("Describe"), nullptr))->ToUtf8(),
              "none")
        << "a none argument looks for the method without parameters";
    EXPECT_EQ(pravik::As<String>(ReflectionUtility::InvokeMethod(target, S("Describe"), S("x")))->ToUtf8(),
              "text x");
    EXPECT_EQ(pravik::Unbox<int32_t>(ReflectionUtility::InvokeMethod(target, S("Hidden"), nullptr)), 5)
        << "a private method of the base";
    // The boxed int32 supplies both the value and the type to match, so Twice(int32_t) is chosen
    // and 4 gives 8.
    EXPECT_EQ(
        pravik::Unbox<int32_t>(ReflectionUtility::InvokeMethod(target, S("Twice"), pravik::Box<int32_t>(4))),
        8);
    EXPECT_EQ(RaisedFailure([&] { ReflectionUtility::InvokeMethod(target, S("Pick"), S("x")); }),
              "MissingMethodException")
        << "the argument's own type must match the parameter exactly";
    EXPECT_EQ(RaisedFailure([&] { ReflectionUtility::InvokeMethod(target, S("Absent"), nullptr); }),
              "MissingMethodException");
    EXPECT_EQ(RaisedFailure([] { ReflectionUtility::InvokeMethod(nullptr, S("Hidden"), nullptr); }),
              "NullReferenceException");

    // With four arguments, null arguments and null types mean a search by name alone, which meets
    // both Describe entries. The three-argument call above also passes null, but there it selects
    // the overload without parameters.
    EXPECT_EQ(
        RaisedFailure([&] { ReflectionUtility::InvokeMethod(target, S("Describe"), nullptr, nullptr); }),
        "AmbiguousMatchException")
        << "a name-only search that matches two overloads";
    // A plain try block is used because the inner exception has to be inspected as well as the
    // outer name. The invocation wraps what the method raised, so the argument failure sits one
    // level down.
    try
    {
        ReflectionUtility::InvokeMethod(target, S("Fail"), nullptr);
        ADD_FAILURE() << "the method's failure must arrive";
    }
    catch (const pravik::ManagedException& e)
    {
        EXPECT_STREQ(e.Get()->GetClass()->decl.name, "TargetInvocationException");
        ASSERT_NE(e.Get()->get_InnerException(), nullptr);
        EXPECT_STREQ(e.Get()->get_InnerException()->GetClass()->decl.name, "ArgumentException");
    }

    // The two arrays correspond by index: each entry in types describes the argument at the same
    // position. Sum is private and static, takes no target, and gives 2 + 3 = 5.
    auto* arguments = pravik::Array<pravik::Object*>::New({pravik::Box<int32_t>(2), pravik::Box<int32_t>(3)});
    auto* types = pravik::Array<System::Type*>::New({pravik::Typeof<int32_t>(), pravik::Typeof<int32_t>()});
    EXPECT_EQ(pravik::Unbox<int32_t>(ReflectionUtility::InvokeStaticMethod(pravik::Typeof<Derived>(),
                                                                           S("Sum"), arguments, types)),
              5);
}

} // namespace
} // namespace ReflectionUtilityTests
