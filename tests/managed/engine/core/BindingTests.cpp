// Binding wrappers: resolution by the full name or the short one, the slot
// written once, the missing binding raised on every call (the bridge's
// registration is in place: the name is one nobody registers), and the
// argument forms the native side sees.
#include <gtest/gtest.h>

#include <string>

#include "managed/engine/core/Binding.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Pravik.h"
#include "tests/managed/engine/TestHelpers.h"

namespace BindingTests
{
namespace
{

enum class Mode : int32_t
{
    Quiet = 0,
    Loud = 7
};

int g_calls = 0;
int32_t NativeCombine(int32_t flag, int32_t mode, float scale)
{
    ++g_calls;
    return flag * 1000 + mode * 10 + static_cast<int32_t>(scale);
}
int32_t NativeIsEven(int32_t value)
{
    return value % 2 == 0 ? 5 : 0; // any non-zero integer reads as true
}
struct Pair
{
    float a, b;
};
void NativeLeavesOutAlone(Pair&) {}

TavroEngine::Binding<int32_t(bool, Mode, float)>
    s_Combine("Tests.Wrapper::Combine(System.Boolean,Tests.Mode,System.Single)");
TavroEngine::Binding<bool(int32_t)> s_IsEven("Tests.Wrapper::IsEven(System.Int32)");
TavroEngine::Binding<void(Pair&)> s_Untouched("Tests.Wrapper::INTERNAL_get_pair(Tests.Pair&)");
TavroEngine::Binding<void(int32_t)> s_Missing("TavroEngine.Foo::Bar(System.Int32)");

TEST(BindingWrappers, ResolveOnceByTheShortNameAndPassBoolsAndEnumsAsIntegers)
{
    pravik_add_internal_call("Tests.Wrapper::Combine", reinterpret_cast<const void*>(&NativeCombine));
    EXPECT_FALSE(s_Combine.IsResolved());
    EXPECT_EQ(s_Combine(true, Mode::Loud, 3.5f), 1073);
    EXPECT_TRUE(s_Combine.IsResolved());
    // The slot is never cleared: a later registration does not reach a filled slot.
    pravik_add_internal_call("Tests.Wrapper::Combine", nullptr);
    EXPECT_EQ(s_Combine(false, Mode::Quiet, 1.0f), 1);
    EXPECT_EQ(g_calls, 2);

    pravik_add_internal_call("Tests.Wrapper::IsEven(System.Int32)",
                             reinterpret_cast<const void*>(&NativeIsEven));
    EXPECT_TRUE(s_IsEven(4));
    EXPECT_FALSE(s_IsEven(3));
}

TEST(BindingWrappers, MissingBindingRaisesItsFullNameOnEveryCall)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(managed_tests::RaisedMessage([] { s_Missing(1); }, "MissingMethodException"),
                  "TavroEngine.Foo::Bar(System.Int32)");
        EXPECT_FALSE(s_Missing.IsResolved());
    }
}

TEST(BindingWrappers, ValueGetterReturnsZerosWhenTheNativeWritesNothing)
{
    pravik_add_internal_call("Tests.Wrapper::INTERNAL_get_pair",
                             reinterpret_cast<const void*>(&NativeLeavesOutAlone));
    Pair result{}; // the form of every value-type getter
    s_Untouched(result);
    EXPECT_EQ(result.a, 0.0f);
    EXPECT_EQ(result.b, 0.0f);
}

TEST(BindingWrappers, EverySlotIsListedWithItsName)
{
    bool sawMissing = false;
    for (TavroEngine::BindingSlot* slot = TavroEngine::BindingSlot::First(); slot; slot = slot->Next())
        sawMissing = sawMissing || std::string(slot->GetFullName()) == "TavroEngine.Foo::Bar(System.Int32)";
    EXPECT_TRUE(sawMissing);
}

} // namespace
} // namespace BindingTests
