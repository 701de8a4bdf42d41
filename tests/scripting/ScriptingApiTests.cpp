// The flat layer over the managed runtime: the operations with logic of their own.
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "platform/pravik/collections/List.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/scripting/EngineAssembly.h"
#include "tests/support/Joined.h"

namespace ScriptingApiTests
{
namespace
{
// Gives the class in the form the flat functions take, so the tests can name managed classes by
// their C++ types.
template <class T> ScriptingClassPtr ClassOf()
{
    return FromPravik(pravik::ClassOf<T>());
}

// Runs the function as managed code does and returns what it raised.
template <class F> PravikObject* Raised(F f)
{
    // Only managed exceptions are turned into a result; another kind leaves this function and
    // fails the test. The object returned lives on the managed heap and is not part of the C++
    // exception that carried it.
    try
    {
        f();
    }
    catch (const pravik::ManagedException& e)
    {
        return e.Get();
    }
    // Null tells the caller that the function returned normally.
    return nullptr;
}

std::string MessageOf(PravikObject* exception)
{
    return System::String::ToUtf8(pravik_exception_get_message(exception));
}

TEST(ScriptingObjects, NullManagedObjectsGiveNullAndZero)
{
    // Null is an ordinary input to these calls: it comes out as null, 0 or an empty text, and
    // nothing is raised.
    EXPECT_EQ(ScriptingObjectGetCachedPtr(nullptr), nullptr);
    EXPECT_EQ(ScriptingObjectGetInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0u);
    EXPECT_EQ(ScriptingClassGetTypeObject(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassFromTypeObject(nullptr), nullptr);
    EXPECT_EQ(ScriptingStringToStdString(nullptr), "");

    auto* wrapper = pravik::New<TavroEngine::Transform>();
    // The address is only stored and compared, so a local integer can serve as the native object.
    int native = 0;
    ScriptingObjectSetInstanceID(FromPravik(wrapper), -12);
    ScriptingObjectSetCachedPtr(FromPravik(wrapper), &native);
    // The setters are checked against the fields themselves and the getters against the same
    // values, so both sides have to agree on the two fields.
    EXPECT_EQ(wrapper->m_InstanceID, -12);
    EXPECT_EQ(wrapper->m_CachedPtr.m_value, static_cast<void*>(&native));
    EXPECT_EQ(ScriptingObjectGetInstanceID(FromPravik(wrapper)), -12);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(FromPravik(wrapper)), &native);
}

TEST(ScriptingExceptions, EachRaiseThrowsItsClassWithTheFormattedMessage)
{
    struct Case
    {
        const char* className;
        // Filled in while the table is built, so all the exceptions have been raised before the
        // first one is checked.
        PravikObject* raised;
    };
    // The format arguments are worked into the message: "at %d" with 1 reads "at 1". The last row
    // passes the namespace and class name itself, while the other functions each stand for one
    // class.
    const Case cases[] = {
        {"NullReferenceException", Raised([] { ScriptingRaiseNullException("at %d", 1); })},
        {"ArgumentException", Raised([] { ScriptingRaiseArgumentException("at %d", 1); })},
        {"InvalidOperationException", Raised([] { ScriptingRaiseInvalidOperationException("at %d", 1); })},
        {"SecurityException", Raised([] { ScriptingRaiseSecurityException("at %d", 1); })},
        {"IndexOutOfRangeException",
         Raised([] { ScriptingRaiseException("System", "IndexOutOfRangeException", "at %d", 1); })},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.raised, nullptr) << c.className;
        EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(FromPravik(c.raised))), c.className);
        EXPECT_EQ(MessageOf(c.raised), "at 1") << c.className;
    }
    // The null checks pass their argument through, else raise "(null)".
    int value = 0;
    EXPECT_EQ(ScriptingCheckNotNullPtr(&value), &value);
    EXPECT_EQ(ScriptingCheckNotNullHandle(7u), 7u);
    PravikObject* null = Raised([] { ScriptingCheckNotNullPtr(nullptr); });
    ASSERT_NE(null, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(FromPravik(null))), "NullReferenceException");
    EXPECT_EQ(MessageOf(null), "(null)");
    EXPECT_EQ(MessageOf(Raised([] { ScriptingRaiseNullExceptionObject(nullptr); })), "");
}

TEST(ScriptingExceptions, LongMessagesAreCutTo5119BytesOutsideAnyUtf8Sequence)
{
    // Characters of one byte each can be cut anywhere, so the full 5119 bytes are used.
    std::string ascii(6000, 'a');
    PravikObject* raised = Raised([&] { ScriptingRaiseArgumentException("%s", ascii.c_str()); });
    EXPECT_EQ(MessageOf(raised), std::string(5119, 'a'));

    // "é" is two bytes: a cut at 5119 would fall inside the 2560th.
    std::string accents;
    for (int i = 0; i < 3000; ++i)
        accents += "\xc3\xa9";
    raised = Raised([&] { ScriptingRaiseArgumentException("%s", accents.c_str()); });
    // 2559 whole characters take 5118 bytes. The next one would need bytes 5119 and 5120, so it is
    // dropped and the message ends one byte short of the limit.
    EXPECT_EQ(MessageOf(raised), accents.substr(0, 5118));
    // A three-byte sign after 5117 ASCII bytes does not fit and goes whole.
    std::string euro = Joined({std::string(5117, 'b'), "\xe2\x82\xac", "tail"});
    raised = Raised([&] { ScriptingRaiseArgumentException("%s", euro.c_str()); });
    // 5117 + 3 is 5120, one byte too many. The tail goes as well, although its first bytes would
    // fit: the message ends at the cut and nothing is skipped in the middle.
    EXPECT_EQ(MessageOf(raised), std::string(5117, 'b'));
}

TEST(ScriptingMethods, LookupFlagsFilterAndBaseClassesAreSearched)
{
    // Enemy : PravikBehaviour : Behaviour : Component : Object : System.Object.
    ScriptingClassPtr enemy = ClassOf<game::Enemy>();
    ScriptingClassPtr coroutine = ClassOf<TavroEngine::SetupCoroutine>();
    ScriptingClassPtr startup = ClassOf<TavroEngine::EngineStartup>();
    struct Case
    {
        ScriptingClassPtr klass;
        const char* name;
        // -1 accepts any number of parameters.
        int argCount;
        // 0 filters nothing; flags that are combined must all be met.
        int flags;
        int expectedParameters; // -1: not found
    };
    // Instance and BeforeScene are each asked for with the flag of the wrong kind. WithParameter
    // is asked for with two flags at once, and failing one of them is enough to be left out.
    const Case cases[] = {
        {coroutine, "InvokeMember", -1, 0, 3},                             // the first declared overload
        {coroutine, "InvokeMember", 1, 0, 1},                              // by count
        {coroutine, "InvokeMember", 2, 0, -1},                             // no such count
        {coroutine, "InvokeMember", -1, kScriptingMethodNoParameters, -1}, // both take parameters
        {startup, "Instance", -1, kScriptingMethodStaticOnly, -1},
        {startup, "Instance", -1, kScriptingMethodInstanceOnly, 0},
        {startup, "BeforeScene", -1, kScriptingMethodInstanceOnly, -1},
        {startup, "WithParameter", -1, kScriptingMethodStaticOnly | kScriptingMethodNoParameters, -1},
        {enemy, "ToString", -1, 0, 0},                              // from System.Object
        {enemy, "ToString", -1, kScriptingMethodNoBaseClasses, -1}, // Enemy declares none
        {startup, "beforescene", -1, 0, -1},                        // names are case-sensitive
    };
    for (const Case& c : cases)
    {
        ScriptingMethodPtr method = ScriptingFindMethodWithFlags(c.klass, c.name, c.argCount, c.flags);
        // A missing method has no parameter count to ask for, so these rows end here.
        if (c.expectedParameters < 0)
        {
            EXPECT_EQ(method, nullptr) << c.name << " flags " << c.flags;
            continue;
        }
        ASSERT_NE(method, nullptr) << c.name << " flags " << c.flags;
        EXPECT_EQ(ScriptingMethodGetParamCount(method), c.expectedParameters) << c.name;
    }
}

TEST(ScriptingClasses, OnlyTheCoreLibrarysListIsTheGenericList)
{
    // This is the list closed over int, while the definition below is the open generic class
    // looked up by name; both must be recognised.
    ScriptingClassPtr list = FromPravik(pravik::ClassOf<System::Collections::Generic::List<int32_t>>());
    ScriptingClassPtr definition =
        ScriptingClassFromName(ScriptingGetCorlib(), "System.Collections.Generic", "List`1");
    ASSERT_NE(definition, nullptr);
    EXPECT_TRUE(ScriptingClassIsGenericList(definition));
    EXPECT_TRUE(ScriptingClassIsGenericList(list));
    // The second declared field (after a constant) is the item array, at 16.
    ScriptingFieldPtr items = ScriptingListItemsField(list);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(ScriptingFieldGetName(items), "_items");
    // A constant takes no room in an instance, so being declared after one does not move the item
    // array.
    EXPECT_EQ(ScriptingFieldGetOffset(items), 16u);
    EXPECT_FALSE(ScriptingClassIsGenericList(ClassOf<game::Enemy>()));
    // Other classes get null instead of whatever field happens to be second.
    EXPECT_EQ(ScriptingListItemsField(ClassOf<game::Enemy>()), nullptr);
}

TEST(ScriptingStrings, ConversionKeepsEveryCharacterAndEmbeddedZeros)
{
    // Characters of two, three and four bytes in UTF-8. The last one takes a surrogate pair in
    // UTF-16, so pairs have to survive both directions.
    const char text[] = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2";
    EXPECT_EQ(ScriptingStringToStdString(ScriptingNewString(text)), text);
    // The length is passed because a plain C string would end at the zero, after the a. The
    // expected text below needs its length for the same reason.
    ScriptingStringPtr withZero = ScriptingNewStringFromBytes("a\0b", 3);
    EXPECT_EQ(pravik_string_length(withZero), 3);
    EXPECT_EQ(ScriptingStringToStdString(withZero), EngineString("a\0b", 3));
    // Past the short-string room, in plain ASCII and with one wider character last.
    const std::string longAscii(100, 'x');
    EXPECT_EQ(ScriptingStringToStdString(ScriptingNewString(longAscii.c_str())), longAscii.c_str());
    // A shortcut for plain ASCII would have to give way at the very end here, after 100 characters
    // that fit it.
    const std::string longMixed = longAscii + "\xc3\xa9";
    EXPECT_EQ(ScriptingStringToStdString(ScriptingNewString(longMixed.c_str())), longMixed.c_str());
    // The two calls below take the address of the string variable, so the null is the variable's
    // content and not the argument itself.
    ScriptingStringPtr null = nullptr;
    EXPECT_TRUE(ScriptingStringIsNull(&null));
    EXPECT_EQ(ScriptingStringToUTF8(&null), "");
    // An unpaired surrogate does not convert: the text is empty, never cut.
    const char16_t broken[] = {u'a', 0xD800, u'b'};
    // 0xD800 opens a surrogate pair that b cannot close. The array has no terminating zero, so its
    // length is given as 3.
    EXPECT_EQ(ScriptingStringToStdString(pravik_string_new_utf16(broken, 3)), "");
}

TEST(ScriptingHandles, AHandleSlotKeepsItsObjectAndRenewsACollectedOne)
{
    ScriptingClassPtr klass = ClassOf<TavroEngine::HandleHeld>();
    // The slot's address goes to byte 16 of any class: one without a field
    // there has it written over the next block of the heap.
    ASSERT_EQ(ScriptingFieldGetOffset(ScriptingClassGetFieldFromName(klass, "m_Slot")), 16u);
    // The pointer written at byte 16 must also end within the instance, so both conditions are
    // asserted before the first object is made.
    ASSERT_GE(ScriptingClassGetInstanceSize(klass), static_cast<int32_t>(16 + sizeof(void*)));
    EXPECT_EQ(ScriptingGetOrCreateHandleObject(nullptr, klass), nullptr);
    // Zero means that the slot has no handle yet.
    ScriptingGCHandle slot = 0;
    ScriptingObjectPtr first = ScriptingGetOrCreateHandleObject(&slot, klass);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(slot, 0u);
    // The object keeps the address of the slot, not the handle, so the slot has to stay where it
    // is for as long as that address is used.
    EXPECT_EQ(static_cast<TavroEngine::HandleHeld*>(ToPravik(first))->m_Slot.m_value,
              static_cast<void*>(&slot));
    // While the handle has a target, that object is returned and no new one is made.
    EXPECT_EQ(ScriptingGetOrCreateHandleObject(&slot, klass), first);

    // A slot whose handle no longer has a target gets a new object and handle.
    ScriptingGCHandleFree(slot);
    // Freeing the handle leaves its old number in the slot, so a slot that is not 0 does not yet
    // prove that there is an object.
    ScriptingObjectPtr second = ScriptingGetOrCreateHandleObject(&slot, klass);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The slot now holds the new handle, and the test has to free that one too.
    EXPECT_EQ(ScriptingGCHandleGetTarget(slot), second);
    ScriptingGCHandleFree(slot);
    EXPECT_EQ(ScriptingGCHandleGetTarget(0), nullptr);
}

TEST(ScriptingThreads, AtMostFourThreadsHoldCountedAttachments)
{
    ASSERT_EQ(ScriptingCurrentThread() != nullptr, true); // the test thread is attached
    constexpr int kHolders = kScriptingCountedAttachSlots;
    // The extra party in both barriers is the test thread. The first holds it back until the slots
    // are taken, the second keeps the holders from leaving before the fifth thread has tried.
    std::barrier attached(kHolders + 1);
    std::barrier release(kHolders + 1);
    std::vector<std::thread> holders;
    // Integers and not bool: a vector of bool packs its elements into shared storage, and the
    // threads write theirs at the same time.
    std::vector<int> results(kHolders, 0);
    for (int i = 0; i < kHolders; ++i)
    {
        // The index is captured by value, since the loop may have moved on by the time the thread
        // reads it.
        holders.emplace_back(
            [&, i]
            {
                // Each step is noted in a variable and judged at the end, so a failed one does not
                // keep the thread from the barriers, where the others would wait for it without
                // end.
                bool first = ScriptingAttachThreadCounted(ScriptingGetDomain()) != nullptr;
                // A second attach counts up; it takes two detaches to leave.
                bool second = ScriptingAttachThreadCounted(ScriptingGetDomain()) != nullptr;
                attached.arrive_and_wait();
                release.arrive_and_wait();
                // The order matters: the first detach only lowers the count from 2 to 1, the
                // second gives up the slot, and the third finds nothing to undo and returns false.
                bool stillAttachedAfterOne =
                    ScriptingDetachThreadCounted() && ScriptingCurrentThread() != nullptr;
                bool detachedAfterTwo = ScriptingDetachThreadCounted() && ScriptingCurrentThread() == nullptr;
                bool noThirdSlot = !ScriptingDetachThreadCounted();
                results[size_t(i)] =
                    first && second && stillAttachedAfterOne && detachedAfterTwo && noThirdSlot;
            });
    }
    attached.arrive_and_wait();
    // Both start with a value that must not remain, so the checks below fail unless the thread ran
    // and was turned away.
    ScriptingThreadPtr fifth = reinterpret_cast<ScriptingThreadPtr>(1);
    bool fifthAttached = true;
    // Joined at once, while the holders still wait at the second barrier with their slots in use.
    std::thread(
        [&]
        {
            fifth = ScriptingAttachThreadCounted(ScriptingGetDomain());
            fifthAttached = ScriptingCurrentThread() != nullptr;
        })
        .join();
    EXPECT_EQ(fifth, nullptr);
    EXPECT_FALSE(fifthAttached);
    // The holders may leave now, and they are joined before their results are read.
    release.arrive_and_wait();
    for (std::thread& t : holders)
        t.join();
    for (int i = 0; i < kHolders; ++i)
        EXPECT_EQ(results[size_t(i)], 1) << i;

    // The slots are free again.
    bool attachedAgain = false;
    // A new thread is given a slot this time and hands it back before it ends.
    std::thread(
        [&]
        {
            attachedAgain = ScriptingAttachThreadCounted(ScriptingGetDomain()) != nullptr;
            ScriptingDetachThreadCounted();
        })
        .join();
    EXPECT_TRUE(attachedAgain);
}

} // namespace
} // namespace ScriptingApiTests
