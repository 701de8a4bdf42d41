// Typed listener calls and typed script events, each case run over every
// argument type the system raises events with: the value types bool, int,
// float, Color and Vector2 (each its own code, its own box) and reference
// types (one shared body), plus the two- to four-argument forms that only
// stored listeners reach.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "managed/engine/events/ScriptEvent.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Type.h"
#include "tests/managed/engine/TestHelpers.h"

namespace TypedEventTests
{

using TavroEngine::Color;
using TavroEngine::Vector2;
using Strings = std::vector<std::string>;
using System::String;

// One log is shared by the receivers' methods and the static callbacks, so an expected list checks
// the order of calls across targets as well as their values. It is a static that outlives each
// test: the fixture's SetUp empties it, and a test that checks several steps in turn clears it
// again in between.
Strings& Heard()
{
    static Strings heard;
    return heard;
}

std::string Describe(bool v)
{
    return v ? "true" : "false";
}
std::string Describe(int32_t v)
{
    return std::to_string(v);
}
std::string Describe(float v)
{
    char text[32];
    // %g drops trailing zeros, so 1.0f prints "1" and 0.5f prints "0.5"; Color(1, 0.5f, 0.25f, 1)
    // therefore reads "(1 0.5 0.25 1)".
    std::snprintf(text, sizeof(text), "%g", double(v));
    return text;
}
std::string Describe(Color c)
{
    return "(" + Describe(c.r) + " " + Describe(c.g) + " " + Describe(c.b) + " " + Describe(c.a) + ")";
}
std::string Describe(Vector2 v)
{
    return "(" + Describe(v.x) + " " + Describe(v.y) + ")";
}
std::string Describe(String* s)
{
    return s ? s->ToUtf8() : "null";
}
// Uses the instance ID and not the address, so the text is known in advance: an object bound with
// 41 reads "#41". A pointer type that fits neither this overload nor the String* one would convert
// to bool and print "true", so a new reference kind needs its own overload.
std::string Describe(TavroEngine::Object* o)
{
    return o ? "#" + std::to_string(o->m_InstanceID) : "null";
}

// An engine object whose listener methods record what they heard and on
// which target; the "Other" ones are a second method of the same kind.
class TypedReceiver final : public TavroEngine::Object
{
    PRAVIK_OBJECT(TypedReceiver, TavroEngine::Object)
public:
    // One body serves every argument type, but a lookup goes by name, so each instantiation has a
    // row of its own in the method table.
    template <typename T> void Hear(T v) { Heard().push_back(Describe(v) + On()); }
    template <typename T> void Other(T v) { Heard().push_back("other " + Describe(v) + On()); }
    void Pair(String* a, TavroEngine::Object* b)
    {
        Heard().push_back(Describe(a) + " " + Describe(b) + On());
    }
    void Triple(String* a, TavroEngine::Object* b, String* c)
    {
        Heard().push_back(Describe(a) + " " + Describe(b) + " " + Describe(c) + On());
    }
    void Quad(String* a, TavroEngine::Object* b, String* c, TavroEngine::Object* d)
    {
        Heard().push_back(Describe(a) + " " + Describe(b) + " " + Describe(c) + " " + Describe(d) + On());
    }
    // The ID in the ending tells two receivers apart when both run the same method, as in "7 on
    // 11" and "7 on 12".
    std::string On() const { return " on " + std::to_string(m_InstanceID); }
};

namespace
{
using TavroEngine::kListenerTarget;
// The methods are public in C++ but registered as private, so each lookup by name in these tests
// also shows that a private method can be a listener.
constexpr uint16_t kPrivate = pravik::kMethodPrivate;
using R = TypedReceiver;

// The row names are "Hear" or "Other" followed by Kind<T>::kName, and the tests build the same
// strings when they look a method up or store a listener. A name changed here has to change in
// Kind too, or the lookup finds nothing.
pravik::MethodInfo kTypedReceiverMethods[] = {
    PRAVIK_METHOD_ATTR("HearBool", &R::Hear<bool>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("HearInt", &R::Hear<int32_t>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("HearFloat", &R::Hear<float>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("HearColor", &R::Hear<Color>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("HearVector2", &R::Hear<Vector2>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("HearString", &R::Hear<String*>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("HearObject", &R::Hear<TavroEngine::Object*>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("OtherBool", &R::Other<bool>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("OtherInt", &R::Other<int32_t>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("OtherFloat", &R::Other<float>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("OtherColor", &R::Other<Color>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("OtherVector2", &R::Other<Vector2>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("OtherString", &R::Other<String*>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("OtherObject", &R::Other<TavroEngine::Object*>, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("Pair", &R::Pair, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("Triple", &R::Triple, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("Quad", &R::Quad, kPrivate, kListenerTarget),
};
} // namespace

PRAVIK_DEFINE_CLASS(TypedReceiver, {.image = "Tests.dll",
                                    .nameSpace = "TypedEventTests",
                                    .name = "TypedReceiver",
                                    .methods = kTypedReceiverMethods});

namespace
{
using namespace TavroEngine;
using managed_tests::Bound;
using managed_tests::RaisedClass;
using managed_tests::RaisedMessage;

// Per argument type: two distinct values, an object of a wrong type, the
// receiver's method names and the boxed size (value types).
template <typename T> struct Kind;
template <> struct Kind<bool>
{
    static bool Value() { return true; }
    static bool Second() { return false; }
    static pravik::Object* Wrong() { return pravik::Box<int32_t>(1); }
    static constexpr const char* kName = "Bool";
    static constexpr size_t kBoxed = 1;
};
template <> struct Kind<int32_t>
{
    static int32_t Value() { return 7; }
    static int32_t Second() { return -3; }
    // A boxed float is as wide as a boxed int32_t, 4 bytes each, so only a check of the class can
    // refuse it; a check of the size would let it through.
    static pravik::Object* Wrong() { return pravik::Box<float>(7.0f); }
    static constexpr const char* kName = "Int";
    static constexpr size_t kBoxed = 4;
};
template <> struct Kind<float>
{
    // 0.5 and -2.25 are exact in binary, so the printed text is exact and the equality checks need
    // no tolerance.
    static float Value() { return 0.5f; }
    static float Second() { return -2.25f; }
    static pravik::Object* Wrong() { return pravik::Box<int32_t>(0); }
    static constexpr const char* kName = "Float";
    static constexpr size_t kBoxed = 4;
};
template <> struct Kind<Color>
{
    static Color Value() { return Color(1, 0.5f, 0.25f, 1); }
    static Color Second() { return Color(0, 0, 0, 0.5f); }
    // This box holds 8 bytes where a Color takes 16, so the class has to be refused before the
    // value is read.
    static pravik::Object* Wrong() { return pravik::Box<Vector2>(Vector2(1, 0.5f)); }
    static constexpr const char* kName = "Color";
    static constexpr size_t kBoxed = 16;
};
template <> struct Kind<Vector2>
{
    static Vector2 Value() { return Vector2(0.25f, 0.75f); }
    static Vector2 Second() { return Vector2(-1, 2); }
    // Starts with the same two numbers as Value(), so a listener that was wrongly called with it
    // could look as if it had heard the right vector; the refusal has to come from the class.
    static pravik::Object* Wrong() { return pravik::Box<Color>(Color(0.25f, 0.75f, 0, 0)); }
    static constexpr const char* kName = "Vector2";
    static constexpr size_t kBoxed = 8;
};
template <> struct Kind<String*>
{
    // One object each, so that a stored reference can be compared.
    static String* Value()
    {
        static String* value = String::New("hi");
        return value;
    }
    static String* Second()
    {
        static String* second = String::New("again");
        return second;
    }
    static pravik::Object* Wrong() { return pravik::Box<int32_t>(1); }
    static constexpr const char* kName = "String";
};
template <> struct Kind<TavroEngine::Object*>
{
    // A derived class's object fits the engine-object parameter.
    static TavroEngine::Object* Value()
    {
        // The IDs 31 and 32 differ from the fixture receivers' 11 and 12, so in a log line such as
        // "#31 on 11" the argument cannot be confused with the target.
        static TavroEngine::Object* value = Bound<TypedReceiver>(31);
        return value;
    }
    static TavroEngine::Object* Second()
    {
        static TavroEngine::Object* second = Bound<TavroEngine::Object>(32);
        return second;
    }
    // A string is a reference just as the expected type is, so the refusal rests on its class and
    // not on the difference between a value and a reference.
    static pravik::Object* Wrong() { return String::New("not an engine object"); }
    static constexpr const char* kName = "Object";
};

// ElementClassOf accepts a value type such as int32_t as well as a pointer such as String*, so one
// helper covers every T in the lists.
template <typename T> System::Type* TypeOf()
{
    return System::Type::Of(pravik::ElementClassOf<T>());
}

// Finds a method by its name and its parameter types, which are the template arguments in order. A
// failed lookup is recorded with the name and null is still returned, because a gtest ASSERT
// cannot be used in a function that returns a value; the caller goes on with the null.
template <typename... T> System::Reflection::MethodBase* MethodOf(TypedReceiver* target, const char* name)
{
    auto* types = pravik::Array<System::Type*>::New(sizeof...(T));
    // The fold over the comma operator below runs left to right, so the types land in parameter
    // order: <String*, Object*, String*> fills slots 0, 1 and 2.
    size_t i = 0;
    ((types->Data()[i++] = TypeOf<T>()), ...);
    System::Reflection::MethodBase* method =
        ScriptEventBase::FindCompatibleMethod(target, String::New(name), types);
    EXPECT_NE(method, nullptr) << name;
    return method;
}

template <typename T> System::Reflection::MethodBase* HearMethod(TypedReceiver* target)
{
    return MethodOf<T>(target, (std::string("Hear") + Kind<T>::kName).c_str());
}

// A reference passes through as the object itself, so a test may compare it by identity. A value
// type is boxed and has to be compared after Unbox. The branch is chosen at compile time, so Box
// is not instantiated for a pointer type.
template <typename T> pravik::Object* BoxAny(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return pravik::ToObject(value);
    else
        return pravik::Box<T>(value);
}

// Args({}) is an array of length 0 and Args({nullptr}) an array with one null element. Neither is
// the same as passing a null array, and the tests expect a different outcome for each of the
// three.
pravik::Array<pravik::Object*>* Args(std::initializer_list<pravik::Object*> items)
{
    auto* array = pravik::Array<pravik::Object*>::New(static_cast<uint32_t>(items.size()));
    uint32_t i = 0;
    for (pravik::Object* item : items)
        array->Data()[i++] = item;
    return array;
}

std::string FullName(pravik::ClassInfo* klass)
{
    return System::Type::Of(klass)->get_FullName()->ToUtf8();
}

// The text every wrong-length array raises, whatever the call's arity.
std::string CountMessage()
{
    auto* target = Bound<TypedReceiver>(99);
    // A call of three arguments supplies the reference text; the tests compare it with what calls
    // of one and of four arguments raise.
    auto* call = pravik::New<DelegateListenerCall<String*, TavroEngine::Object*, String*>>(
        target, MethodOf<String*, TavroEngine::Object*, String*>(target, "Triple"));
    // The array is wrong only in its length. Null passes the type check, so the one element cannot
    // be the cause of the failure.
    return RaisedMessage([&] { call->Invoke(Args({nullptr})); }, "ArgumentException");
}

// Has no target, so its line starts with "static" and has no " on " ending; that separates it from
// a receiver's line with the same value.
template <typename T> void HearStatic(T v)
{
    Heard().push_back("static " + Describe(v));
}

template <typename T> class TypedCalls : public testing::Test
{
protected:
    void SetUp() override { Heard().clear(); }
    // gtest builds a new fixture object for each test and runs these initialisers before SetUp.
    TypedReceiver* m_Receiver = Bound<TypedReceiver>(11);
    TypedReceiver* m_Other = Bound<TypedReceiver>(12);
};

using ArgumentTypes = testing::Types<bool, int32_t, float, Color, Vector2, String*, TavroEngine::Object*>;
// A type added to this list also needs a Describe overload, a Kind specialisation and its Hear and
// Other rows in the method table. Without them its tests do not compile or do not find their
// methods.
TYPED_TEST_SUITE(TypedCalls, ArgumentTypes);

// Goes through the refusals from the outside in: no array, a wrong length, a wrong type. The log
// must still be empty after them, which shows that the callback is reached only once the checks
// have passed. The null element and the good value come last because they can write to the log.
TYPED_TEST(TypedCalls, InvokeChecksTheCountThenEachArgumentBeforeCalling)
{
    using T = TypeParam;
    auto* call = pravik::New<DelegateListenerCall<T>>(this->m_Receiver, HearMethod<T>(this->m_Receiver));
    const std::string on = this->m_Receiver->On();

    EXPECT_EQ(RaisedClass([&] { call->Invoke(nullptr); }), "NullReferenceException");
    EXPECT_EQ(RaisedMessage(
                  [&] {
                      call->Invoke(Args({BoxAny(Kind<T>::Value()), BoxAny(Kind<T>::Value())}));
                  },
                  "ArgumentException"),
              CountMessage())
        << "a valid first element does not help; one text for every arity";
    EXPECT_EQ(RaisedMessage([&] { call->Invoke(Args({})); }, "ArgumentException"), CountMessage());

    // The wrong type: an argument failure naming the actual, then the
    // expected type (never the invalid cast an unchecked unbox would give).
    pravik::Object* wrong = Kind<T>::Wrong();
    std::string message = RaisedMessage([&] { call->Invoke(Args({wrong})); }, "ArgumentException");
    size_t actualAt = message.find(FullName(wrong->GetClass()));
    size_t expectedAt = message.find(FullName(pravik::ElementClassOf<T>()));
    // Both names are asserted to be present before their order is compared. npos is the largest
    // size_t, so with the expected name missing the "less than" below would hold by itself.
    ASSERT_NE(actualAt, std::string::npos) << message;
    ASSERT_NE(expectedAt, std::string::npos) << message;
    EXPECT_LT(actualAt, expectedAt) << message;
    EXPECT_TRUE(Heard().empty());

    // Null passes the check: a reference parameter gets it, a value one
    // cannot take it.
    if constexpr (std::is_pointer_v<T>)
    {
        call->Invoke(Args({nullptr}));
        EXPECT_EQ(Heard(), Strings{"null" + on});
        Heard().clear();
    }
    else
    {
        EXPECT_EQ(RaisedClass([&] { call->Invoke(Args({nullptr})); }), "NullReferenceException");
        EXPECT_TRUE(Heard().empty());
    }
    // The same call object still works after the refusals, so a failed Invoke leaves nothing
    // behind in it.
    call->Invoke(Args({BoxAny(Kind<T>::Value())}));
    EXPECT_EQ(Heard(), Strings{Describe(Kind<T>::Value()) + on});
}

TYPED_TEST(TypedCalls, TheArgumentCheckPassesNullAndInstancesOnly)
{
    using T = TypeParam;
    // These three calls have no expectation around them: they pass by returning without a raise.
    ListenerCall::CheckArgumentType<T>(nullptr);
    ListenerCall::CheckArgumentType<T>(BoxAny(Kind<T>::Value()));
    ListenerCall::CheckArgumentType<T>(BoxAny(Kind<T>::Second()));
    EXPECT_EQ(RaisedClass([] { ListenerCall::CheckArgumentType<T>(Kind<T>::Wrong()); }), "ArgumentException");
    if constexpr (!std::is_pointer_v<T>)
    {
        // instanceSize counts the object header too, so the header is subtracted to leave the
        // value alone: four floats give 16 for Color, and bool gives 1, with no padding counted.
        EXPECT_EQ(pravik::ClassOf<T>()->shape.instanceSize - sizeof(pravik::Object), Kind<T>::kBoxed)
            << "the boxed value's width";
        EXPECT_EQ(pravik::Unbox<T>(BoxAny(Kind<T>::Value())), Kind<T>::Value());
    }
}

TYPED_TEST(TypedCalls, DestroyedTargetsAreSkippedStaticCallbacksAlwaysRunAndNoCallbackRaises)
{
    using T = TypeParam;
    using Action = ScriptAction<T>;
    auto* call = pravik::New<DelegateListenerCall<T>>(this->m_Receiver, HearMethod<T>(this->m_Receiver));
    // The second way to make a call: from a finished delegate that carries its own target, where
    // the call above is given a target and a method.
    auto* bound = pravik::New<DelegateListenerCall<T>>(
        pravik::NewDelegate<Action, &TypedReceiver::Hear<T>>(this->m_Other));
    auto* plain = pravik::New<DelegateListenerCall<T>>(pravik::NewDelegate<Action, &HearStatic<T>>());
    // An engine object with a null m_CachedPtr counts as destroyed although the managed object
    // still exists. The pointers are cleared after the calls were made, so the skip has to be
    // decided at each Invoke and not when the call is built.
    this->m_Receiver->m_CachedPtr.m_value = nullptr;
    this->m_Other->m_CachedPtr.m_value = nullptr;
    auto* args = Args({BoxAny(Kind<T>::Value())});
    call->Invoke(args);
    bound->Invoke(args);
    plain->Invoke(args);
    EXPECT_EQ(Heard(), Strings{"static " + Describe(Kind<T>::Value())});

    // The cast gives the null a delegate type, so the constructor that takes a delegate is the one
    // used. Making such a call raises nothing; only invoking it does.
    auto* none = pravik::New<DelegateListenerCall<T>>(static_cast<Action*>(nullptr));
    EXPECT_EQ(RaisedClass([&] { none->Invoke(args); }), "NullReferenceException");
    // The checks come first: a bad array still says so.
    EXPECT_EQ(RaisedClass([&] { none->Invoke(Args({Kind<T>::Wrong()})); }), "ArgumentException");
}

TYPED_TEST(TypedCalls, MatchesComparesTargetAndMethodByIdentity)
{
    using T = TypeParam;
    System::Reflection::MethodBase* hear = HearMethod<T>(this->m_Receiver);
    System::Reflection::MethodBase* other =
        MethodOf<T>(this->m_Receiver, (std::string("Other") + Kind<T>::kName).c_str());
    auto* call = pravik::New<DelegateListenerCall<T>>(this->m_Receiver, hear);
    // The next three checks change one half of the pair at a time: the same method on another
    // target, then another method on the same target. Either difference alone is enough to fail
    // the match.
    EXPECT_TRUE(call->Matches(this->m_Receiver, hear->Method()));
    EXPECT_FALSE(call->Matches(this->m_Other, hear->Method()));
    EXPECT_FALSE(call->Matches(this->m_Receiver, other->Method()));
    // A method whose parameter is not T cannot make the call at all.
    System::Reflection::MethodBase* pair = MethodOf<String*, TavroEngine::Object*>(this->m_Receiver, "Pair");
    EXPECT_EQ(RaisedClass([&] { pravik::New<DelegateListenerCall<T>>(this->m_Receiver, pair); }),
              "ArgumentException");

    auto* none = pravik::New<DelegateListenerCall<T>>(static_cast<ScriptAction<T>*>(nullptr));
    // With no delegate there is no target or method to compare, and Matches raises instead of
    // answering false.
    EXPECT_EQ(RaisedClass([&] { none->Matches(this->m_Receiver, hear->Method()); }),
              "NullReferenceException");
}

// Stored listeners hold a bool, an int, a float, a string or an object.
template <typename T> class StoredArgumentCalls : public TypedCalls<T>
{
};
using StoredTypes = testing::Types<bool, int32_t, float, String*, TavroEngine::Object*>;
TYPED_TEST_SUITE(StoredArgumentCalls, StoredTypes);

TYPED_TEST(StoredArgumentCalls, AStoredArgumentCallIgnoresWhatTheEventPasses)
{
    using T = TypeParam;
    auto* fixed = pravik::New<BoundArgumentListenerCall<T>>(this->m_Receiver, HearMethod<T>(this->m_Receiver),
                                                            Kind<T>::Value());
    const std::string heard = Describe(Kind<T>::Value()) + this->m_Receiver->On();
    // The null array, the empty one and the one with two elements would each make a plain
    // DelegateListenerCall raise. Here the array is not looked at, because the call uses the
    // argument it was built with.
    fixed->Invoke(nullptr);
    fixed->Invoke(Args({}));
    fixed->Invoke(Args({Kind<T>::Wrong(), nullptr}));
    // This array is a fitting one with another value, so it shows that the stored value wins: for
    // int32_t the log says 7 and not -3.
    fixed->Invoke(Args({BoxAny(Kind<T>::Second())}));
    EXPECT_EQ(Heard(), (Strings{heard, heard, heard, heard}));
    EXPECT_EQ(fixed->m_BoundArguments->Length(), 1u);
    EXPECT_TRUE(fixed->Matches(this->m_Receiver, HearMethod<T>(this->m_Receiver)->Method()));
    // The stored-argument call also counts as a plain call of the same T, so code that handles the
    // plain type can hold it.
    EXPECT_TRUE(pravik::Is<DelegateListenerCall<T>>(fixed));
}

// Typed events over the same argument types.
template <typename T> class TypedEvents : public TypedCalls<T>
{
protected:
    // Appends a listener record straight to the event's stored list. This adds data only; the
    // event makes the call from it later by looking the method name up on the target, so a name
    // that fits nothing is accepted here.
    PersistentListener* Store(ScriptEvent<T>* ev, TavroEngine::Object* target, std::string method)
    {
        auto* record = pravik::New<PersistentListener>();
        record->m_TargetObject = target;
        record->m_Method = String::New(method.c_str());
        // In this mode the listener hears the values of the raise and not an argument stored in
        // the record.
        record->m_ArgumentMode = ListenerArgumentMode::EventArguments;
        ev->m_StoredListeners->m_Entries->Add(record);
        return record;
    }
};
TYPED_TEST_SUITE(TypedEvents, ArgumentTypes);

TYPED_TEST(TypedEvents, StoredCallsRunFirstAndARaiseBoxesItsValueIntoTheEventsArray)
{
    using T = TypeParam;
    auto* ev = pravik::New<ScriptEvent<T>>();
    EXPECT_EQ(ev->m_ArgumentBuffer->Length(), 1u);
    ev->Invoke(Kind<T>::Value()) /* nothing to call, nothing raised */;
    EXPECT_TRUE(Heard().empty());

    // The callback is added before the record is stored, so the order expected below, stored call
    // first, cannot come from the order of adding.
    ev->AddListener(pravik::NewDelegate<ScriptAction<T>, &HearStatic<T>>());
    this->Store(ev, this->m_Receiver, std::string("Hear") + Kind<T>::kName);
    // The event has already been raised once with no listeners. This call makes it take in the
    // record stored since then; the tests that store their records before the first raise do
    // without it.
    ev->OnAfterDeserialize();
    ev->Invoke(Kind<T>::Value());
    const std::string value = Describe(Kind<T>::Value());
    EXPECT_EQ(Heard(), (Strings{value + this->m_Receiver->On(), "static " + value}));
    // The event's own array keeps the last value after the raise has ended: the very same object
    // for a reference, a box for a value type.
    pravik::Object* boxed = ev->m_ArgumentBuffer->Data()[0];
    ASSERT_NE(boxed, nullptr);
    if constexpr (std::is_pointer_v<T>)
        EXPECT_EQ(boxed, pravik::ToObject(Kind<T>::Value()));
    else
        EXPECT_EQ(pravik::Unbox<T>(boxed), Kind<T>::Value());

    // The untyped raise reaches the same calls through the array's checks.
    Heard().clear();
    // The qualified name picks the untyped Invoke, which takes a whole array. Its elements go
    // through each call's own checks, so a wrong type raises here, where the typed Invoke would
    // not compile.
    ev->ScriptEventBase::Invoke(Args({BoxAny(Kind<T>::Second())}));
    const std::string second = Describe(Kind<T>::Second());
    EXPECT_EQ(Heard(), (Strings{second + this->m_Receiver->On(), "static " + second}));
    EXPECT_EQ(RaisedClass([&] { ev->ScriptEventBase::Invoke(Args({Kind<T>::Wrong()})); }),
              "ArgumentException");
}

TYPED_TEST(TypedEvents, RemoveListenerTakesEveryMatchingAddedCallAndNoStoredOne)
{
    using T = TypeParam;
    using Action = ScriptAction<T>;
    auto* ev = pravik::New<ScriptEvent<T>>();
    this->Store(ev, this->m_Receiver, std::string("Hear") + Kind<T>::kName);
    ev->AddListener(pravik::NewDelegate<Action, &TypedReceiver::Hear<T>>(this->m_Receiver));
    ev->AddListener(pravik::NewDelegate<Action, &TypedReceiver::Hear<T>>(this->m_Other));
    ev->AddListener(pravik::NewDelegate<Action, &TypedReceiver::Hear<T>>(this->m_Receiver));
    ev->AddListener(pravik::NewDelegate<Action, &TypedReceiver::Other<T>>(this->m_Receiver));
    // The delegate is a new object, so the match goes by target and method and not by the
    // delegate's identity. Both additions for receiver 11 go. The stored call stays although it
    // has the same target and method, and so do receiver 12 and Other. For int32_t that leaves "7
    // on 11", "7 on 12" and "other 7 on 11".
    ev->RemoveListener(pravik::NewDelegate<Action, &TypedReceiver::Hear<T>>(this->m_Receiver));
    ev->Invoke(Kind<T>::Value());
    const std::string value = Describe(Kind<T>::Value());
    EXPECT_EQ(Heard(), (Strings{value + this->m_Receiver->On(), value + this->m_Other->On(),
                                "other " + value + this->m_Receiver->On()}));
    EXPECT_EQ(RaisedClass([&] { ev->RemoveListener(static_cast<Action*>(nullptr)); }),
              "NullReferenceException");

    // A null callback is added and fails the raise that reaches it.
    ev->AddListener(nullptr);
    Heard().clear();
    EXPECT_EQ(RaisedClass([&] { ev->Invoke(Kind<T>::Value()); }), "NullReferenceException");
    EXPECT_EQ(Heard().size(), 3u) << "the calls before it ran";
}

TYPED_TEST(TypedEvents, AStoredListenerWhoseMethodTakesAnotherTypeMakesNoCall)
{
    using T = TypeParam;
    auto* ev = pravik::New<ScriptEvent<T>>();
    // Has to name a method that does not take T: "Int" serves for every type but int32_t, which
    // gets "Float".
    const char* otherKind = std::is_same_v<T, int32_t> ? "Float" : "Int";
    this->Store(ev, this->m_Receiver, std::string("Hear") + otherKind);
    this->Store(ev, this->m_Receiver, "Pair");
    this->Store(ev, this->m_Receiver, "NoSuchMethod");
    // The three records fail in three ways: a parameter of another type, one parameter too many,
    // and a name that does not exist. In each case the raise passes over the record in silence.
    ev->Invoke(Kind<T>::Value());
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(ev->m_CallList->m_StoredCalls->get_Count(), 0);
    EXPECT_EQ(ev->FindListenerMethod(String::New("Pair"), this->m_Receiver), nullptr);
    // The same event and target do find the fitting method, so the null above comes from the
    // method's shape and not from a lookup that finds nothing at all.
    System::Reflection::MethodBase* found =
        ev->FindListenerMethod(String::New((std::string("Hear") + Kind<T>::kName).c_str()), this->m_Receiver);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(ev->CreateCall(this->m_Receiver, found)->GetClass(),
              pravik::ClassOf<DelegateListenerCall<T>>());
}

// A listener that raises its own event again: the raise has an argument
// array and a call list of its own, so the outer raise's later listeners
// still get the outer value.
template <typename T> ScriptEvent<T>*& NestedEvent()
{
    // Each T has its own slot, because a static in a function template exists once per
    // instantiation. RaiseAgain receives only the value, so this is how it reaches the event; the
    // test must set the slot before it raises.
    static ScriptEvent<T>* ev = nullptr;
    return ev;
}
template <typename T> void RaiseAgain(T v)
{
    Heard().push_back("first " + Describe(v));
    // This test ends the recursion: for int32_t, 7 raises again with -3, and -3 does not raise. It
    // needs Value() and Second() to print differently for every T, or the raises would nest
    // without end.
    if (Describe(v) == Describe(Kind<T>::Value()))
        NestedEvent<T>()->Invoke(Kind<T>::Second());
}

TYPED_TEST(TypedEvents, ANestedRaiseLeavesTheOuterRaisesArgumentsAlone)
{
    using T = TypeParam;
    using Action = ScriptAction<T>;
    auto* ev = pravik::New<ScriptEvent<T>>();
    NestedEvent<T>() = ev;
    this->Store(ev, this->m_Receiver, std::string("Hear") + Kind<T>::kName);
    ev->AddListener(pravik::NewDelegate<Action, &RaiseAgain<T>>());
    ev->AddListener(pravik::NewDelegate<Action, &HearStatic<T>>());
    // For int32_t the log reads "7 on 11", "first 7", then the whole inner raise, "-3 on 11",
    // "first -3", "static -3", and only then the outer raise's last listener, "static 7". With one
    // array shared by both raises that last line would be "static -3".
    ev->Invoke(Kind<T>::Value());
    NestedEvent<T>() = nullptr;
    const std::string value = Describe(Kind<T>::Value());
    const std::string second = Describe(Kind<T>::Second());
    const std::string on = this->m_Receiver->On();
    EXPECT_EQ(Heard(), (Strings{value + on, "first " + value, second + on, "first " + second,
                                "static " + second, "static " + value}));
    EXPECT_FALSE(ev->IsRaising());
    pravik::Object* outer = ev->m_ArgumentBuffer->Data()[0];
    if constexpr (std::is_pointer_v<T>)
        EXPECT_EQ(outer, pravik::ToObject(Kind<T>::Value()));
    else
        EXPECT_EQ(pravik::Unbox<T>(outer), Kind<T>::Value()) << "the inner raise had an array of its own";
}

// Two to four arguments: reference types, stored listeners only.
class ManyArgumentEvents : public TypedCalls<String*>
{
protected:
    // A template because each arity is a different event type. The base fixture is fixed to
    // String* here, so m_Receiver can be named without "this->".
    template <typename E> void Store(E* ev, const char* method)
    {
        auto* record = pravik::New<PersistentListener>();
        record->m_TargetObject = m_Receiver;
        record->m_Method = String::New(method);
        record->m_ArgumentMode = ListenerArgumentMode::EventArguments;
        ev->m_StoredListeners->m_Entries->Add(record);
    }
};

TEST_F(ManyArgumentEvents, EachArityFindsItsMethodMakesItsCallAndRaisesThroughItsArray)
{
    using Obj = TavroEngine::Object*;
    String* a = String::New("a");
    String* c = String::New("c");
    Obj b = Bound<TavroEngine::Object>(41);
    Obj d = Bound<TavroEngine::Object>(42);
    const std::string on = m_Receiver->On();

    auto* two = pravik::New<ScriptEvent<String*, Obj>>();
    auto* three = pravik::New<ScriptEvent<String*, Obj, String*>>();
    auto* four = pravik::New<ScriptEvent<String*, Obj, String*, Obj>>();
    EXPECT_EQ(two->m_ArgumentBuffer->Length(), 2u);
    EXPECT_EQ(three->m_ArgumentBuffer->Length(), 3u);
    EXPECT_EQ(four->m_ArgumentBuffer->Length(), 4u);
    EXPECT_EQ(std::string(four->GetClass()->decl.name), "ScriptEvent`4");

    auto* pair = two->FindListenerMethod(String::New("Pair"), m_Receiver);
    ASSERT_NE(pair, nullptr);
    // The arity must be exact in both directions: an event of two does not find a method of three,
    // and an event of three does not find a method of two.
    EXPECT_EQ(two->FindListenerMethod(String::New("Triple"), m_Receiver), nullptr);
    EXPECT_EQ(three->FindListenerMethod(String::New("Pair"), m_Receiver), nullptr);
    EXPECT_EQ(two->CreateCall(m_Receiver, pair)->GetClass(),
              (pravik::ClassOf<DelegateListenerCall<String*, Obj>>()));
    EXPECT_EQ(std::string(pravik::ClassOf<DelegateListenerCall<String*, Obj, String*>>()->decl.name),
              "DelegateListenerCall`3");

    Store(two, "Pair");
    Store(three, "Triple");
    Store(four, "Quad");
    Store(four, "Pair");
    // The first two events are raised through the untyped array and the third through the typed
    // Invoke, so both ways in are used with more than one argument.
    two->ScriptEventBase::Invoke(Args({a, b}));
    three->ScriptEventBase::Invoke(Args({a, b, c}));
    four->Invoke(a, b, c, d);
    EXPECT_EQ(Heard(), (Strings{"a #41" + on, "a #41 c" + on, "a #41 c #42" + on}));
    EXPECT_EQ(four->m_CallList->m_StoredCalls->get_Count(), 1) << "Pair does not fit four arguments";

    // The elements are checked in order and the first misfit named.
    std::string message = RaisedMessage(
        [&] {
            // c and b have changed places, so the length and the first element are right and the
            // check fails at the second, where a string stands in for an engine object.
            three->ScriptEventBase::Invoke(Args({a, c, b}));
        },
        "ArgumentException");
    EXPECT_NE(message.find("System.String"), std::string::npos) << message;
    EXPECT_NE(message.find(FullName(pravik::ClassOf<TavroEngine::Object>())), std::string::npos) << message;
    // Two elements given to a call of four raise the same text as one element given to a call of
    // three, so the text cannot contain either number. Here a and b would fit their parameters.
    EXPECT_EQ(RaisedMessage(
                  [&] {
                      four->ScriptEventBase::Invoke(Args({a, b}));
                  },
                  "ArgumentException"),
              CountMessage());
}

} // namespace
} // namespace TypedEventTests
