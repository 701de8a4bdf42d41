// Script events: stored listener records turned into calls by mode, the
// order of stored and added calls, removal, raises from inside listeners,
// the method lookup stored records go through, and the typed calls' checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/events/ScriptEvent.h"
#include "platform/pravik/Delegate.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/events/ListenerTestClasses.h"

namespace EventTests
{
namespace
{
using namespace TavroEngine;
using managed_tests::Bound;
using managed_tests::RaisedClass;
using Strings = std::vector<std::string>;
using System::String;

// The call state and the argument holder stay as the constructor left them, so the record is
// switched on unless a test changes it. A null method name is stored as null.
PersistentListener* Record(TavroEngine::Object* target, const char* method, ListenerArgumentMode mode)
{
    auto* record = pravik::New<PersistentListener>();
    record->m_TargetObject = target;
    record->m_Method = method ? String::New(method) : nullptr;
    record->m_ArgumentMode = mode;
    return record;
}

// Adds to the stored list directly, without telling the event. Before the first raise that is
// enough; afterwards the event keeps the calls it has already built until OnAfterDeserialize runs.
// The record is returned so that a caller can set its argument or state in the same statement.
template <typename E> PersistentListener* Store(E* ev, PersistentListener* record)
{
    ev->m_StoredListeners->m_Entries->Add(record);
    return record;
}

class ScriptEventTest : public testing::Test
{
protected:
    // The log is shared by the whole program, so lines from an earlier test would otherwise show
    // up in this one. The receivers need no reset, because gtest builds a new fixture for each
    // test.
    void SetUp() override { Heard().clear(); }
    Receiver* m_Receiver = Bound<Receiver>(11);
    Receiver* m_Other = Bound<Receiver>(12);
};

// One record per tested mode, each naming a method whose single parameter fits that mode, or none
// for Ping. The expected lines follow the order in which the records were stored.
TEST_F(ScriptEventTest, StoredListenersCallTheirMethodWithTheStoredArgumentOfTheirMode)
{
    auto* ev = pravik::New<ScriptEvent<>>();
    Store(ev, Record(m_Receiver, "Ping", ListenerArgumentMode::None));
    Store(ev, Record(m_Receiver, "Count", ListenerArgumentMode::Int))->m_Arguments->m_IntArgument = 7;
    Store(ev, Record(m_Receiver, "Scale", ListenerArgumentMode::Float))->m_Arguments->m_FloatArgument = 0.5f;
    Store(ev, Record(m_Receiver, "Say", ListenerArgumentMode::String))->m_Arguments->m_StringArgument =
        String::New("hi");
    Store(ev, Record(m_Receiver, "Flag", ListenerArgumentMode::Bool))->m_Arguments->m_BoolArgument = true;
    Store(ev, Record(m_Receiver, "Take", ListenerArgumentMode::Object))->m_Arguments->m_ObjectArgument =
        m_Other;
    ev->Invoke();
    EXPECT_EQ(Heard(), (Strings{"Ping on 11", "Count 7 on 11", "Scale 0.500000 on 11", "Say hi on 11",
                                "Flag true on 11", "Take 12 on 11"}));
}

TEST_F(ScriptEventTest, ObjectArgumentsFollowTheNamedParameterType)
{
    struct Case
    {
        const char* typeName;
        const char* method;
        // Chooses the class of the stored object, not its id: both candidates have id 12.
        // "TakeReceiver null" therefore means that the object was dropped for its class.
        bool otherIsReceiver;
        const char* heard;
    };
    const Case cases[] = {
        // The named class, assembly part and all, and an object of it.
        {"EventTests.Receiver, Tests, Version=1.0.0.0, Culture=neutral", "TakeReceiver", true,
         "TakeReceiver 12 on 11"},
        // A stored object of another class than the parameter's: null.
        {"EventTests.Receiver", "TakeReceiver", false, "TakeReceiver null on 11"},
        // No name: the engine-object parameter.
        {"", "Take", true, "Take 12 on 11"},
        // Data may name any class; only engine-object classes are taken.
        {"System.String", "Take", true, "Take 12 on 11"},
        {"No.Such.Type", "Take", true, "Take 12 on 11"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typeName);
        Heard().clear();
        auto* ev = pravik::New<ScriptEvent<>>();
        ListenerArguments* arguments =
            Store(ev, Record(m_Receiver, c.method, ListenerArgumentMode::Object))->m_Arguments;
        // The name has to be in place before the callback runs, so that the callback works on this
        // case's name and not on the initial one.
        arguments->m_ObjectArgumentAssemblyTypeName = String::New(c.typeName);
        arguments->OnAfterDeserialize();
        // The cast gives both branches of the conditional a common pointer type.
        arguments->m_ObjectArgument =
            c.otherIsReceiver ? static_cast<TavroEngine::Object*>(m_Other) : Bound<TavroEngine::Object>(12);
        ev->Invoke();
        EXPECT_EQ(Heard(), Strings{c.heard});
    }
}

TEST_F(ScriptEventTest, UnusableOrUnresolvableRecordsMakeNoCallAndNoMessage)
{
    Receiver* destroyed = Bound<Receiver>(13);
    // Clearing the cached pointer makes the wrapper count as destroyed, while the managed object
    // itself stays alive and can still be stored as a target.
    destroyed->m_CachedPtr.m_value = nullptr;
    auto* ev = pravik::New<ScriptEvent<>>();
    // From here on each record has one thing wrong with it, so each has to be refused for its own
    // reason. Here the target and method are good and only the state is off.
    Store(ev, Record(m_Receiver, "Ping", ListenerArgumentMode::None))->m_State = ListenerCallState::Off;
    Store(ev, Record(m_Receiver, "", ListenerArgumentMode::None));
    Store(ev, Record(m_Receiver, nullptr, ListenerArgumentMode::None));
    Store(ev, Record(destroyed, "Ping", ListenerArgumentMode::None));
    Store(ev, Record(nullptr, "Ping", ListenerArgumentMode::None));
    // Modes cast from plain numbers, as stored data may hold them: neither 7 nor -1 yields a call,
    // although target and method are good.
    Store(ev, Record(m_Receiver, "Ping", static_cast<ListenerArgumentMode>(7)));
    Store(ev, Record(m_Receiver, "Ping", static_cast<ListenerArgumentMode>(-1)));
    Store(ev, Record(m_Receiver, "NoSuchMethod", ListenerArgumentMode::None));
    // Wrong parameter for the mode; not a listener target; static.
    Store(ev, Record(m_Receiver, "Count", ListenerArgumentMode::Float));
    // Both methods exist on the receiver and take no argument, so the mode fits; the first lacks
    // the attribute and the second is static.
    Store(ev, Record(m_Receiver, "Unmarked", ListenerArgumentMode::None));
    Store(ev, Record(m_Receiver, "StaticPing", ListenerArgumentMode::None));
    // Mode 0 on a parameterless event: the method must take nothing.
    Store(ev, Record(m_Receiver, "Count", ListenerArgumentMode::EventArguments));
    ev->Invoke();
    EXPECT_TRUE(Heard().empty());
    // The refused records are left out when the call list is built, not merely skipped while it is
    // walked. The empty log alone would not show that.
    EXPECT_EQ(ev->m_CallList->m_StoredCalls->get_Count(), 0);
    // A state of 1 is on as well.
    Store(ev, Record(m_Receiver, "Ping", ListenerArgumentMode::None))->m_State = ListenerCallState::On;
    // The raise above has already built the call list, so the new record is picked up only after
    // this callback. The twelve refused records are looked at again and still add nothing.
    ev->OnAfterDeserialize();
    ev->Invoke();
    EXPECT_EQ(Heard(), Strings{"Ping on 11"});
}

TEST_F(ScriptEventTest, MethodsAreFoundThroughTheBaseChainAndModeZeroTakesTheEventsArguments)
{
    // The class has no methods of its own, so both lines below also show that the lookup reaches
    // Receiver.
    DerivedReceiver* derived = Bound<DerivedReceiver>(21);
    auto* ev = pravik::New<ScriptEvent<int32_t>>();
    Store(ev, Record(derived, "Count", ListenerArgumentMode::EventArguments));
    // Mode None ignores the event's argument: the raise passes 5, and Ping is still called with
    // nothing.
    Store(ev, Record(derived, "Ping", ListenerArgumentMode::None));
    // A root-object parameter does not take a primitive argument.
    Store(ev, Record(derived, "TakeAny", ListenerArgumentMode::EventArguments));
    ev->Invoke(5);
    EXPECT_EQ(Heard(), (Strings{"Count 5 on 21", "Ping on 21"}));

    // The array has one slot, which is never filled. TakeAny also takes one parameter, so the
    // count fits and the null type is what rules the method out.
    System::Reflection::MethodBase* found = ScriptEventBase::FindCompatibleMethod(
        derived, String::New("TakeAny"), pravik::Array<System::Type*>::New(1));
    EXPECT_EQ(found, nullptr) << "a null parameter type matches nothing";
    EXPECT_EQ(
        RaisedClass([] { ScriptEventBase::FindCompatibleMethod(nullptr, String::New("Ping"), nullptr); }),
        "NullReferenceException");
}

TEST_F(ScriptEventTest, StoredCallsRunBeforeAddedOnesAndSurviveOnlyUntilDeserialization)
{
    auto* ev = pravik::New<ScriptEvent<int32_t>>();
    auto* plain = pravik::New<PlainTarget>();
    // Added before the record is stored, yet heard after it: stored calls come first whatever the
    // order of registration.
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(plain));
    Store(ev, Record(m_Receiver, "Count", ListenerArgumentMode::EventArguments));
    ev->Invoke(1);
    EXPECT_EQ(Heard(), (Strings{"Count 1 on 11", "Plain 1"}));

    // Records changed after the first raise count only after deserialization.
    Heard().clear();
    // The record for receiver 11 is replaced by one for receiver 12, but the calls built by the
    // first raise are still in use. The raise with 2 therefore goes to 11.
    ev->m_StoredListeners->m_Entries->Clear();
    Store(ev, Record(m_Other, "Count", ListenerArgumentMode::EventArguments));
    ev->Invoke(2);
    EXPECT_EQ(Heard(), (Strings{"Count 2 on 11", "Plain 2"}));
    Heard().clear();
    // The callback makes the next raise build the stored calls anew, now for receiver 12. The
    // added listener is not part of that and stays, so "Plain 3" is still heard.
    ev->OnAfterDeserialize();
    ev->Invoke(3);
    EXPECT_EQ(Heard(), (Strings{"Count 3 on 12", "Plain 3"}));
}

TEST_F(ScriptEventTest, RemoveListenerTakesEveryAddedCallOfTheMethodAndNoStoredOne)
{
    auto* ev = pravik::New<ScriptEvent<int32_t>>();
    auto* plain = pravik::New<PlainTarget>();
    auto* otherPlain = pravik::New<PlainTarget>();
    Store(ev, Record(m_Receiver, "Count", ListenerArgumentMode::EventArguments));
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(plain));
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(otherPlain));
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(plain));
    ev->Invoke(1);
    // One stored call and three added ones; plain was added twice, and duplicates are kept.
    EXPECT_EQ(Heard().size(), 4u);

    Heard().clear();
    // This is a new delegate object, not one of those added above. Calls are matched by target and
    // method, so both entries for plain go at once and two of the four calls remain.
    ev->RemoveListener(pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(plain));
    ev->Invoke(2);
    EXPECT_EQ(Heard(), (Strings{"Count 2 on 11", "Plain 2"}))
        << "the stored call and the other target's stay";

    // By reflected method: the stored call stays, an added reflected one goes.
    auto* method = ScriptEventBase::FindCompatibleMethod(m_Receiver, String::New("Count"),
                                                         pravik::Array<System::Type*>::New(1));
    // The slot in the type array was left null, so nothing matches; the lookup below fills it in
    // first.
    EXPECT_EQ(method, nullptr);
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<int32_t>();
    method = ScriptEventBase::FindCompatibleMethod(m_Receiver, String::New("Count"), types);
    ASSERT_NE(method, nullptr);
    // This call has the same target and method as the stored record. If the removal took stored
    // calls too, "Count 3 on 11" would vanish; if it took neither, the line would appear twice.
    ev->AddCall(ev->CreateCall(m_Receiver, method));
    Heard().clear();
    ev->RemoveListener(m_Receiver, method);
    ev->Invoke(3);
    EXPECT_EQ(Heard(), (Strings{"Count 3 on 11", "Plain 3"}));
    // The cast gives the null a delegate type, so the form that takes a delegate is the one
    // called.
    EXPECT_EQ(RaisedClass([&] { ev->RemoveListener(static_cast<ScriptAction<int32_t>*>(nullptr)); }),
              "NullReferenceException");
}

// Raises and changes from inside a listener.
struct Reentry
{
    ScriptEvent<int32_t>* ev;
    PlainTarget* plain;
};
// The listeners below are lambdas without captures, so they reach the event and the target through
// this pointer. Each test that uses it must set it before raising.
Reentry* g_Reentry = nullptr;

TEST_F(ScriptEventTest, AListenerAddedOrRemovedDuringARaiseChangesTheNextRaise)
{
    auto* ev = pravik::New<ScriptEvent<int32_t>>();
    auto* plain = pravik::New<PlainTarget>();
    // Static, so that g_Reentry does not dangle once the test returns. The values are assigned
    // separately because a static's initializer runs only once, even if the test is repeated.
    static Reentry reentry;
    reentry = {ev, plain};
    g_Reentry = &reentry;
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>>(
        [](int32_t value)
        {
            Heard().push_back("first " + std::to_string(value));
            // Only the raise with 1 changes the listeners, so the raise with 2 shows the result of
            // that change alone.
            if (value == 1)
            {
                g_Reentry->ev->AddListener(
                    pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(g_Reentry->plain));
                // Takes away both calls to plain: the one added just above and the one registered
                // before the raise.
                g_Reentry->ev->RemoveListener(
                    pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(g_Reentry->plain));
            }
        }));
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(plain));
    // The raise walks the calls as they stood when it began. Plain is heard exactly once, so
    // neither the addition nor the removal reached the running walk.
    ev->Invoke(1);
    EXPECT_EQ(Heard(), (Strings{"first 1", "Plain 1"})) << "removed during the raise, still called in it";
    Heard().clear();
    ev->Invoke(2);
    EXPECT_EQ(Heard(), (Strings{"first 2"}));
}

TEST_F(ScriptEventTest, ARaiseFromInsideAListenerKeepsTheOuterArgumentsAndCalls)
{
    auto* ev = pravik::New<ScriptEvent<int32_t>>();
    auto* plain = pravik::New<PlainTarget>();
    static Reentry reentry;
    reentry = {ev, plain};
    g_Reentry = &reentry;
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>>(
        [](int32_t value)
        {
            Heard().push_back("outer " + std::to_string(value));
            // Keeps the recursion to one level: the inner raise passes 9, so the listener only
            // records it and returns.
            if (value == 1)
            {
                // A change, then a raise: the inner raise walks a new list.
                g_Reentry->ev->AddListener(
                    pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(g_Reentry->plain));
                g_Reentry->ev->Invoke(9);
            }
        }));
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(plain));
    ev->Invoke(1);
    // The inner raise sees both plain calls, the original and the one just added, hence two "Plain
    // 9" lines. The outer raise then goes on with its own list, which holds one plain call, and
    // with its own argument, still 1 and not 9.
    EXPECT_EQ(Heard(), (Strings{"outer 1", "outer 9", "Plain 9", "Plain 9", "Plain 1"}));
}

TEST_F(ScriptEventTest, AListenersExceptionEndsTheRaiseAndTheNextRaiseStartsClean)
{
    auto* ev = pravik::New<ScriptEvent<int32_t>>();
    auto* plain = pravik::New<PlainTarget>();
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>>(
        [](int32_t value)
        {
            // The throwing listener is registered first, so an exception that did not end the
            // raise would show up as "Plain -1" in the log.
            if (value < 0)
                pravik::ThrowArgumentOutOfRange("value");
        }));
    ev->AddListener(pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(plain));
    EXPECT_EQ(RaisedClass([&] { ev->Invoke(-1); }), "ArgumentOutOfRangeException");
    EXPECT_TRUE(Heard().empty());
    // The raising state has to be cleared on the way out of an exception too, not just after a
    // normal walk; otherwise the event would go on looking busy.
    EXPECT_FALSE(ev->IsRaising());
    ev->Invoke(4);
    EXPECT_EQ(Heard(), Strings{"Plain 4"});
}

TEST_F(ScriptEventTest, TypedCallsCheckTheirArgumentsBeforeCalling)
{
    auto* plain = pravik::New<PlainTarget>();
    // The call object is built directly, without an event around it, so that argument arrays no
    // typed event would pass can be tried.
    auto* call = pravik::New<DelegateListenerCall<int32_t>>(
        pravik::NewDelegate<ScriptAction<int32_t>, &PlainTarget::Count>(plain));
    // Builds the boxed argument array that a call receives. An empty list gives an array of length
    // zero, which is not the same as a null array.
    auto args = [](std::initializer_list<pravik::Object*> items)
    {
        auto* array = pravik::Array<pravik::Object*>::New(static_cast<uint32_t>(items.size()));
        uint32_t i = 0;
        for (pravik::Object* item : items)
            array->Data()[i++] = item;
        return array;
    };
    // Two arguments for a method that takes one: the count is checked, and the surplus is not
    // ignored.
    EXPECT_EQ(RaisedClass(
                  [&] {
                      call->Invoke(args({pravik::Box<int32_t>(1), pravik::Box<int32_t>(2)}));
                  }),
              "ArgumentException");
    // The count is right here but the box holds a bool; it is refused, not converted to an int.
    EXPECT_EQ(RaisedClass([&] { call->Invoke(args({pravik::Box<bool>(true)})); }), "ArgumentException");
    // A null cannot be unboxed to an int, and it raises a different class of exception than a box
    // of the wrong type.
    EXPECT_EQ(RaisedClass([&] { call->Invoke(args({nullptr})); }), "NullReferenceException");
    EXPECT_EQ(RaisedClass([&] { call->Invoke(nullptr); }), "NullReferenceException");
    // None of the four failures got as far as the target.
    EXPECT_TRUE(Heard().empty());
    call->Invoke(args({pravik::Box<int32_t>(6)}));
    EXPECT_EQ(Heard(), Strings{"Plain 6"});

    // A stored int ignores what the event passes, null included.
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<int32_t>();
    auto* method = ScriptEventBase::FindCompatibleMethod(m_Receiver, String::New("Count"), types);
    // The 7 is fixed when the call is built, which is why the null and the empty array below are
    // both accepted.
    auto* bound = pravik::New<BoundArgumentListenerCall<int32_t>>(m_Receiver, method, 7);
    Heard().clear();
    bound->Invoke(nullptr);
    bound->Invoke(args({}));
    EXPECT_EQ(Heard(), (Strings{"Count 7 on 11", "Count 7 on 11"}));
    // Target and method must both agree: the same method on receiver 12 does not match, nor does
    // the right target with a null method.
    EXPECT_TRUE(bound->Matches(m_Receiver, method->Method()));
    EXPECT_FALSE(bound->Matches(m_Other, method->Method()));
    EXPECT_FALSE(bound->Matches(m_Receiver, nullptr));

    // A destroyed target is skipped; a call without a delegate raises.
    m_Receiver->m_CachedPtr.m_value = nullptr;
    Heard().clear();
    bound->Invoke(nullptr);
    EXPECT_TRUE(Heard().empty());
    // Building the call with a null delegate succeeds; the failure comes only when it is invoked,
    // even though the argument is valid.
    auto* empty = pravik::New<DelegateListenerCall<int32_t>>(static_cast<ScriptAction<int32_t>*>(nullptr));
    EXPECT_EQ(RaisedClass([&] { empty->Invoke(args({pravik::Box<int32_t>(1)})); }), "NullReferenceException");
}

TEST_F(ScriptEventTest, ReflectedCallsRefuseMissingPartsAndMethodsThatDoNotFit)
{
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<int32_t>();
    auto* count = ScriptEventBase::FindCompatibleMethod(m_Receiver, String::New("Count"), types);
    ASSERT_NE(count, nullptr);
    // The expected text is taken from a second exception raised for "target". The comparison thus
    // checks which parameter is named without spelling out the message.
    EXPECT_EQ(
        managed_tests::RaisedMessage([&] { pravik::New<DelegateListenerCall<int32_t>>(nullptr, count); },
                                     "ArgumentNullException"),
        managed_tests::RaisedMessage([] { pravik::ThrowArgumentNull("target"); }, "ArgumentNullException"));
    EXPECT_EQ(RaisedClass([&] { pravik::New<DelegateListenerCall<int32_t>>(m_Receiver, nullptr); }),
              "ArgumentNullException");
    // Count takes an int32_t, so a call typed for float cannot be built on it. The mismatch is
    // found in the constructor, before any raise.
    EXPECT_EQ(RaisedClass([&] { pravik::New<DelegateListenerCall<float>>(m_Receiver, count); }),
              "ArgumentException");
    // Two things do not fit here: the call passes no argument while Count takes one, and the
    // target is not a Receiver, the class the method belongs to.
    EXPECT_EQ(RaisedClass([&] { pravik::New<DelegateListenerCall<>>(pravik::New<PlainTarget>(), count); }),
              "ArgumentException");
}

// The name is cut at the first of the version, culture or key token parts. The second and third
// cases begin with a different one of these after the assembly name, so the cut cannot depend on
// Version being there. A name that ends with the assembly is left as it is.
TEST(ListenerArgumentsTest, StripAssemblyQualificationKeepsTheTypeAndTheAssemblysSimpleName)
{
    struct Case
    {
        const char* stored;
        const char* kept;
    };
    const Case cases[] = {
        {"Game.Door, Game, Version=1.2.0.0, Culture=neutral, PublicKeyToken=null", "Game.Door, Game"},
        {"Game.Door, Game, Culture=neutral", "Game.Door, Game"},
        {"Game.Door, Game, PublicKeyToken=abc", "Game.Door, Game"},
        {"Game.Door, Game", "Game.Door, Game"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        auto* arguments = pravik::New<ListenerArguments>();
        arguments->m_ObjectArgumentAssemblyTypeName = String::New(c.stored);
        // The stripping is done by the callback that runs before saving; assigning the field alone
        // leaves the long form in place.
        arguments->OnBeforeSerialize();
        EXPECT_EQ(arguments->get_objectArgumentAssemblyTypeName()->ToUtf8(), c.kept);
    }
}

TEST(ScriptEventRecordsTest, NewRecordsAndEventsStartAsTheirDataExpects)
{
    auto* record = pravik::New<PersistentListener>();
    // A record that nobody has configured is on: the other tests rely on this, since Record does
    // not set the state.
    EXPECT_EQ(record->m_State, ListenerCallState::OnDefault);
    EXPECT_NE(record->get_arguments(), nullptr);
    auto* ev = pravik::New<ScriptEvent<float, bool>>();
    // The buffer has one slot per event parameter, here the float and the bool.
    EXPECT_EQ(ev->m_ArgumentBuffer->Length(), 2u);
    // A new event starts out dirty, so its first raise builds calls from the stored records
    // without waiting for a deserialization.
    EXPECT_TRUE(ev->m_StoredCallsDirty);
    EXPECT_EQ(ev->m_EventTypeName->ToUtf8(), System::Type::Of(ev->GetClass())->get_FullName()->ToUtf8());
    // Generic classes carry their parameter count after a backtick, as .NET names them; the event
    // without parameters has the bare name.
    EXPECT_EQ(std::string(ev->GetClass()->decl.name), "ScriptEvent`2");
    EXPECT_EQ(std::string(pravik::ClassOf<ScriptEvent<>>()->decl.name), "ScriptEvent");
    EXPECT_TRUE(pravik::Is<ISerializationCallbackReceiver>(ev));
    EXPECT_TRUE(pravik::Is<ScriptEventBase>(ev));
    // Nothing stored, nothing added: a raise calls nothing.
    ev->Invoke(1.0f, true);
}

} // namespace
} // namespace EventTests
