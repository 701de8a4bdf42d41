// TavroEngine.PlayerPrefs over recording natives: the setters test what the
// try-setters answer, the one-argument getters pass their defaults, and the
// exception carries the general exception code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/core/PlayerPrefs.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Pravik.h"
#include "tests/managed/engine/TestHelpers.h"

namespace PlayerPrefsTests
{
namespace
{
using namespace TavroEngine;
using System::String;

// Puts local functions in place of the natives behind PlayerPrefs and checks the managed layer by
// the calls they write, in order, to g_Calls. The try-setters answer from g_Accept, while the
// getters hand back the default they were given, so a returned value shows which default the
// managed side chose. Both globals are shared by the tests, so each test must begin with Register,
// which installs the functions once and resets the two.
std::vector<std::string> g_Calls;
// When false, the three try-setters refuse. Register sets it back to true, so a test may leave it
// false.
bool g_Accept = true;

// Quotes go around real strings only, so a null reference prints as null and an empty string as
// "".
std::string Text(String* s)
{
    return s ? "\"" + String::ToUtf8(s) + "\"" : "null";
}
// Records before it answers, so refused calls are in the list too.
int32_t TrySetInt(String* key, int32_t value)
{
    g_Calls.push_back("TrySetInt(" + Text(key) + ", " + std::to_string(value) + ")");
    return g_Accept ? 1 : 0;
}
// The value is not recorded, so calls to this setter are compared by key alone.
int32_t TrySetFloat(String* key, float)
{
    g_Calls.push_back("TrySetFloat(" + Text(key) + ")");
    return g_Accept ? 1 : 0;
}
int32_t TrySetString(String* key, String* value)
{
    // The text uses the name the native is bound under, TrySetSetString, not the name of this
    // function.
    g_Calls.push_back("TrySetSetString(" + Text(key) + ", " + Text(value) + ")");
    return g_Accept ? 1 : 0;
}
int32_t GetInt(String* key, int32_t defaultValue)
{
    g_Calls.push_back("GetInt(" + Text(key) + ", " + std::to_string(defaultValue) + ")");
    return defaultValue;
}
float GetFloat(String* key, float defaultValue)
{
    g_Calls.push_back("GetFloat(" + Text(key) + ", " + std::to_string(defaultValue) + ")");
    return defaultValue;
}
// Returns the same reference it received, which lets a test compare the result by address.
String* GetString(String* key, String* defaultValue)
{
    g_Calls.push_back("GetString(" + Text(key) + ", " + Text(defaultValue) + ")");
    return defaultValue;
}

// The rows are added once per process, whichever test runs first; the record and the answer are
// reset on each call.
void Register()
{
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        // The casts erase the signatures, so the compiler cannot check them: each function must
        // match the parameters and return type with which its binding calls it.
        const managed_tests::NativeRow rows[] = {
            {"TavroEngine.PlayerPrefs::TrySetInt", reinterpret_cast<const void*>(&TrySetInt)},
            {"TavroEngine.PlayerPrefs::TrySetFloat", reinterpret_cast<const void*>(&TrySetFloat)},
            {"TavroEngine.PlayerPrefs::TrySetSetString", reinterpret_cast<const void*>(&TrySetString)},
            {"TavroEngine.PlayerPrefs::GetInt", reinterpret_cast<const void*>(&GetInt)},
            {"TavroEngine.PlayerPrefs::GetFloat", reinterpret_cast<const void*>(&GetFloat)},
            {"TavroEngine.PlayerPrefs::GetString", reinterpret_cast<const void*>(&GetString)},
        };
        managed_tests::AddNativeRows(rows);
    }
    g_Calls.clear();
    g_Accept = true;
}

TEST(PlayerPrefs, SettersThrowOnlyWhenTheStoreRefusesAndNeverRetry)
{
    Register();
    PlayerPrefs::SetInt(String::New("a@b"), 5);
    PlayerPrefs::SetString(nullptr, nullptr); // passed on unchanged
    g_Accept = false;
    // The plus turns each lambda into a plain function pointer. Without it the three would have
    // different types and could not share one list.
    for (auto set : {+[] { PlayerPrefs::SetInt(String::New("k"), 1); },
                     +[] { PlayerPrefs::SetFloat(String::New("k"), 1.0f); },
                     +[] { PlayerPrefs::SetString(String::New("k"), String::New("v")); }})
    {
        try
        {
            set();
            // Records the failure and carries on, so the remaining setters are still tried.
            ADD_FAILURE() << "no exception";
        }
        catch (const pravik::ManagedException& e)
        {
            // The cast gives null for another exception class, and the assertion then stops the
            // test before the pointer is used.
            auto* exception = pravik::As<PlayerPrefsException>(e.Get());
            ASSERT_NE(exception, nullptr);
            EXPECT_EQ(String::ToUtf8(exception->get_Message()), PlayerPrefs::kSetFailedMessage);
            // The constant does not fit a positive int32_t, so it is written unsigned and cast;
            // the stored value is -2146233088.
            EXPECT_EQ(exception->m_HResult, static_cast<int32_t>(0x80131500u));
        }
    }
    // The first two calls were accepted. Each of the three refused setters appears once, so a
    // second attempt would break the comparison.
    const std::vector<std::string> expected = {"TrySetInt(\"a@b\", 5)", "TrySetSetString(null, null)",
                                               "TrySetInt(\"k\", 1)", "TrySetFloat(\"k\")",
                                               "TrySetSetString(\"k\", \"v\")"};
    EXPECT_EQ(g_Calls, expected);
}

TEST(PlayerPrefs, TheOneArgumentGettersPassZeroAndTheSharedEmptyString)
{
    Register();
    EXPECT_EQ(PlayerPrefs::GetInt(String::New("k")), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat(String::New("k")), 0.0f);
    String* text = PlayerPrefs::GetString(String::New("k"));
    // Compares references, not text: a new empty string would fail.
    EXPECT_EQ(text, String::Empty());
    // The float default shows six decimals because std::to_string prints floats that way.
    const std::vector<std::string> expected = {"GetInt(\"k\", 0)", "GetFloat(\"k\", 0.000000)",
                                               "GetString(\"k\", \"\")"};
    EXPECT_EQ(g_Calls, expected);
}

} // namespace
} // namespace PlayerPrefsTests
