// The device's local game services: the state file's sign-in switch, the
// achievements it knows, progress that only rises, and a damaged file kept
// aside with the service signed out.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/uikit/LocalGameServices.h"

namespace
{

// The tests plant a JSON state file, open UIKitLocalGameServices on it and check both the answers
// and what a later object reads back. Setup and teardown remove the state file and its ".damaged"
// copy, so each test starts with neither. Write closes the file before it returns, and it has to
// run before the service is constructed on that file.
class LocalGameServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_File = (std::filesystem::temp_directory_path() /
                  ("tavro-services-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json"))
                     .string();
        std::filesystem::remove(m_File);
        std::filesystem::remove(m_File + ".damaged");
    }
    void TearDown() override
    {
        std::filesystem::remove(m_File);
        std::filesystem::remove(m_File + ".damaged");
    }
    void Write(const std::string& text)
    {
        std::ofstream out(m_File, std::ios::binary);
        out << text;
    }
    std::string m_File;
};

TEST_F(LocalGameServices, ASignInFollowsTheSwitchAndReportsRaiseKnownAchievementsOnly)
{
    Write(
        R"({"signInAllowed": false, "achievements": {"ach.1": {"percent": 0}, "ach.2": {"percent": 100, "reported": 77}}})");
    {
        // The block ends this service before the file is written anew, so the two objects never
        // work on it at once.
        UIKitLocalGameServices services(m_File);
        EXPECT_FALSE(services.SignIn());
        EXPECT_FALSE(services.IsSignedIn());
        EXPECT_FALSE(services.ReportProgress("ach.1", 100.0, 5)) << "signed out";
    }
    // With the switch left out, signing in is allowed.
    Write(R"({"achievements": {"ach.1": {"percent": 0}, "ach.2": {"percent": 100, "reported": 77}}})");
    {
        UIKitLocalGameServices services(m_File);
        ASSERT_TRUE(services.SignIn());
        EXPECT_TRUE(services.ReportProgress("ach.1", 100.0, 1234));
        EXPECT_FALSE(services.ReportProgress("ach.9", 100.0, 1234)) << "not in the identifier map";
        // True means the achievement is known, not that anything changed: 10 is below the stored
        // 100, so both the percentage and the time 77 stay, as checked below.
        EXPECT_TRUE(services.ReportProgress("ach.2", 10.0, 999)) << "known, but never lowered";
    }
    UIKitLocalGameServices again(m_File);
    EXPECT_TRUE(again.IsSignedIn()) << "the sign-in is remembered";
    const auto achievements = again.LoadAchievements();
    ASSERT_EQ(achievements.size(), 2u);
    EXPECT_EQ(achievements[0].identifier, "ach.1");
    EXPECT_EQ(achievements[0].percent, 100.0);
    EXPECT_EQ(achievements[0].reported, 1234);
    EXPECT_EQ(achievements[1].percent, 100.0);
    EXPECT_EQ(achievements[1].reported, 77);
}

TEST_F(LocalGameServices, ADamagedStateFileIsKeptAsideAndTheServiceStartsSignedOut)
{
    // Besides a cut-off text and a wrong outer kind, one field of the wrong kind is enough to make
    // the whole file damaged.
    const std::string damaged[] = {
        "{\"signedIn\": true, \"achievements\": ",
        "[]",
        R"({"signedIn": true, "achievements": []})",
        R"({"signedIn": true, "achievements": {"a": 5}})",
        R"({"signedIn": "yes"})",
    };
    for (const std::string& text : damaged)
    {
        Write(text);
        UIKitLocalGameServices services(m_File);
        EXPECT_TRUE(services.WasDamaged()) << text;
        // Three of the texts say "signedIn": true, yet nothing is taken over from a damaged file.
        EXPECT_FALSE(services.IsSignedIn()) << text;
        EXPECT_TRUE(services.LoadAchievements().empty()) << text;
        std::ifstream kept(m_File + ".damaged");
        std::stringstream body;
        body << kept.rdbuf();
        EXPECT_EQ(body.str(), text) << "kept as it was";
        // Removed so that the next round cannot pass on this round's copy.
        std::filesystem::remove(m_File + ".damaged");
    }
    std::filesystem::remove(m_File);
    UIKitLocalGameServices fresh(m_File);
    EXPECT_FALSE(fresh.WasDamaged()) << "no file is no damage";
    EXPECT_TRUE(fresh.SignIn());
}

} // namespace
