// The preference natives: keys and strings reach the store as UTF-8 with a
// null read as empty, the store's answers come back unchanged, and without a
// store the setters fail and the getters yield their defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/bindings/scripting/PlayerPrefsStore.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/bindings/BindingCalls.h"

namespace
{
using SetInt = int32_t (*)(ScriptingStringPtr, int32_t);
using SetString = int32_t (*)(ScriptingStringPtr, ScriptingStringPtr);
using GetInt = int32_t (*)(ScriptingStringPtr, int32_t);
using GetString = ScriptingStringPtr (*)(ScriptingStringPtr, ScriptingStringPtr);

// Writes each set and each string read down as text, so a test can compare keys, values and order
// in one go. The setters report success, and GetString hands the default back, which makes the
// default that reached the store visible in the result.
class RecordingStore : public IPlayerPrefsStore
{
public:
    bool SetInt(std::string_view key, int32_t value) override
    {
        // The views are copied into an owned string, so the record stays valid after the caller's
        // buffers are gone.
        calls.push_back("SetInt(" + std::string(key) + ", " + std::to_string(value) + ")");
        return true;
    }
    bool SetString(std::string_view key, std::string_view value) override
    {
        calls.push_back("SetString(" + std::string(key) + ", " + std::string(value) + ")");
        return true;
    }
    EngineString GetString(std::string_view key, std::string_view defaultValue) override
    {
        calls.push_back("GetString(" + std::string(key) + ", " + std::string(defaultValue) + ")");
        return EngineString(defaultValue);
    }
    // Matches a single key, whose first character takes two bytes in UTF-8; a key passed in
    // another encoding would not compare equal. These queries leave no entry in calls.
    bool HasKey(std::string_view key) override { return key == "\xc3\xa9@"; }
    std::vector<std::string> calls;
};

TEST(PlayerPrefsBindings, KeysAndValuesReachTheStoreAsUtf8WithNullAsEmpty)
{
    RecordingStore store;
    SetPlayerPrefsStore(&store);
    auto setInt = Resolve<SetInt>("TavroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
    // The doubled "Set" in TrySetSetString is part of the registered name, and the lookup goes by
    // the exact text.
    auto setString =
        Resolve<SetString>("TavroEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
    auto getString = Resolve<GetString>("TavroEngine.PlayerPrefs::GetString(System.String,System.String)");
    auto hasKey = Resolve<int32_t (*)(ScriptingStringPtr)>("TavroEngine.PlayerPrefs::HasKey(System.String)");

    EXPECT_EQ(setInt(Text("a@b"), 5), 1);
    // A null key raises nothing: it arrives as an empty one and is recorded as "SetInt(, -1)".
    EXPECT_EQ(setInt(nullptr, -1), 1);
    EXPECT_EQ(setString(Text("s"), nullptr), 1);
    ScriptingStringPtr text = getString(Text("k"), nullptr);
    ASSERT_NE(text, nullptr); // a null default comes back empty
    EXPECT_EQ(ScriptingStringToStdString(text), "");
    EXPECT_EQ(ScriptingStringToStdString(getString(Text("k"), Text("d"))), "d");
    EXPECT_EQ(hasKey(Text("\xc3\xa9@")), 1);
    EXPECT_EQ(hasKey(nullptr), 0);
    // One entry for each set and string read above, in call order; the two HasKey queries are
    // absent.
    const std::vector<std::string> expected = {"SetInt(a@b, 5)", "SetInt(, -1)", "SetString(s, )",
                                               "GetString(k, )", "GetString(k, d)"};
    EXPECT_EQ(store.calls, expected);
    // The store lives on this test's stack and must be uninstalled before it ends; the next test
    // also counts on finding none.
    SetPlayerPrefsStore(nullptr);
}

TEST(PlayerPrefsBindings, WithoutAStoreSettersFailAndGettersYieldTheirDefaults)
{
    auto setInt = Resolve<SetInt>("TavroEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
    auto getInt = Resolve<GetInt>("TavroEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
    auto getFloat = Resolve<float (*)(ScriptingStringPtr, float)>(
        "TavroEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
    auto getString = Resolve<GetString>("TavroEngine.PlayerPrefs::GetString(System.String,System.String)");
    EXPECT_EQ(setInt(Text("a"), 1), 0);
    // The default 9 differs from zero, so a getter that simply returned 0 would be noticed; the
    // float and string defaults serve the same end.
    EXPECT_EQ(getInt(Text("a"), 9), 9);
    EXPECT_EQ(getFloat(Text("a"), 0.5f), 0.5f);
    EXPECT_EQ(ScriptingStringToStdString(getString(Text("a"), Text("x"))), "x");
    // There is no result to check: the call only has to return without a store.
    Resolve<void (*)()>("TavroEngine.PlayerPrefs::Save()")(); // nothing to write
}

} // namespace
