/*
 * Checks the integer, float and string preferences kept in the user-defaults store, together with
 * the yes/no helpers and the platform's quality lookup built on them. A fixture moves the store to
 * a temporary folder, and tests then write through one interface and read through another, or
 * close the store and read again, so that answers must come from what was saved. Sync comes before
 * CloseStandard wherever a value or a deletion has to survive the reopen.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform-ios/PlayerPrefs.h"
#include "platform-ios/Preferences.h"
#include "platform-ios/ScreenManagerIos.h"
#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UserDefaults.h"
#include "runtime/player/PlayerPlatform.h"
#include "runtime/settings/QualitySettings.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// Points the application's store at a fresh config folder.
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The store is closed before the folder changes, so the next use opens it in the temporary
        // folder rather than going on with one left open earlier.
        UIKitUserDefaults::CloseStandard();
        UIKitSetFolderOverride(kUIKitFolderConfig, m_Folder.Path().c_str());
    }
    void TearDown() override
    {
        // Closes the store while its folder still exists: m_Folder is a member and is destroyed
        // after TearDown has run.
        UIKitUserDefaults::CloseStandard();
        UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
    }
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(PlayerPrefsTest, AtSignsAndUnderscoresNameOneEntryAcrossAReopen)
{
    EXPECT_TRUE(PlayerPrefs::SetInt("a@b", 5));
    EXPECT_TRUE(PlayerPrefs::HasKey("a_b"));
    PlayerPrefs::Sync();
    UIKitUserDefaults::CloseStandard();
    EXPECT_EQ(PlayerPrefs::GetInt("a_b", 0), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("a@b", 0), 5);
    EXPECT_EQ(PlayerPrefs::MakeKey("x@y@z"), "x_y_z");
}

TEST_F(PlayerPrefsTest, AValueOfAnotherKindReadsAsTheDefault)
{
    PlayerPrefs::SetInt("int", 3);
    PlayerPrefs::SetFloat("float", 2.5f);
    PlayerPrefs::SetString("string", "text");
    UIKitUserDefaults::Standard().SetDouble("double", 0.25);
    UIKitUserDefaults::Standard().SetBool("bool", true);
    // Needs more than 32 bits: 0x100000007 is 2^32 + 7, and GetInt is expected to return the low
    // half, 7, not the default.
    UIKitUserDefaults::Standard().SetInteger("wide", 0x100000007ll);

    struct Case
    {
        const char* key;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    // Kinds do not convert freely: a stored double answers GetFloat and a stored bool answers
    // GetInt with 1, but an int does not answer GetFloat. The defaults -1, -1.0f and "default"
    // differ from the stored values, so a fallback cannot pass for a hit.
    const Case cases[] = {
        {"int", 3, -1.0f, "default"},      {"float", -1, 2.5f, "default"}, {"string", -1, -1.0f, "text"},
        {"double", -1, 0.25f, "default"},  {"bool", 1, -1.0f, "default"},  {"wide", 7, -1.0f, "default"},
        {"missing", -1, -1.0f, "default"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.0f), c.asFloat) << c.key;
        EXPECT_EQ(std::string(PlayerPrefs::GetString(c.key, "default")), c.asString) << c.key;
    }
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAll)
{
    PlayerPrefs::SetString("one", "1");
    // Written past PlayerPrefs to show that DeleteAll empties the whole store, not just the
    // entries PlayerPrefs made.
    UIKitUserDefaults::Standard().SetString("written elsewhere", "x");
    EXPECT_TRUE(PlayerPrefs::HasKey("one"));
    PlayerPrefs::DeleteKey("one");
    EXPECT_FALSE(PlayerPrefs::HasKey("one"));
    EXPECT_EQ(std::string(PlayerPrefs::GetString("one", "gone")), "gone");
    PlayerPrefs::SetInt("two", 2);
    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(UIKitUserDefaults::Standard().Keys().empty());
    PlayerPrefs::Sync();
    UIKitUserDefaults::CloseStandard();
    EXPECT_FALSE(PlayerPrefs::HasKey("two"));
}

TEST_F(PlayerPrefsTest, YesNoPreferences)
{
    EXPECT_TRUE(GetBoolPreference("flag", true));
    EXPECT_FALSE(GetBoolPreference("flag", false));
    SetBoolPreference("flag", true);
    EXPECT_EQ(std::string(PlayerPrefs::GetString("flag", "")), "yes");
    EXPECT_TRUE(GetBoolPreference("flag", false));
    SetBoolPreference("flag", false);
    EXPECT_FALSE(GetBoolPreference("flag", true));
    // A text that is neither of the written forms still reads as true when the default is true,
    // and the text itself is kept as it was set.
    SetStringPreference("flag", "maybe");
    EXPECT_TRUE(GetBoolPreference("flag", true));
    EXPECT_EQ(std::string(GetStringPreference("flag")), "maybe");
    EXPECT_EQ(std::string(GetStringPreference("absent")), "");
}

TEST_F(PlayerPrefsTest, ThePlayerReadsTheQualityPreferenceFromTheStore)
{
    RegisterPlayerPlatform();
    const char* key = QualitySettings::kQualityPreferenceKey;
    // With no entry the lookup hands back the caller's 4; once PlayerPrefs holds 1, the same call
    // returns 1.
    EXPECT_EQ(GetPlayerPlatform().GetPreferenceInt(key, 4), 4);
    PlayerPrefs::SetInt(key, 1);
    EXPECT_EQ(GetPlayerPlatform().GetPreferenceInt(key, 4), 1);
    SetPlayerPlatform(nullptr);
}
