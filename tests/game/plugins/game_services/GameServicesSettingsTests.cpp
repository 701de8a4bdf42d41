// The game's identifiers of achievements and leaderboards mapped to the
// running platform's and back, and older settings' plain records migrated
// as the bridge's settings asset loads.
#include <gtest/gtest.h>

#include <string>

#include "game/plugins/game_services/GameServicesSettings.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/RaisedFailure.h"
#include "tests/support/ReportCapture.h"

namespace GameServicesSettingsTests
{
namespace
{

using game::AchievementMetadata;
using game::GameServicesSettings;
using game::IdentifierLookup;
using game::LeaderboardMetadata;
using game::PlatformValue;
using System::String;

String* S(const char* text)
{
    return String::New(text);
}

// The entries keep the order they are written in, which the tests use to place another platform's
// value ahead of platform 0 or to give platform 0 twice.
PlatformValue::Values* Ids(std::initializer_list<std::pair<int, const char*>> entries)
{
    auto* values = PlatformValue::Values::New(uint32_t(entries.size()));
    uint32_t i = 0;
    for (const auto& [platform, text] : entries)
        values->Data()[i++] = pravik::New<PlatformValue>(platform, S(text));
    return values;
}

// Works for achievement and leaderboard metadata alike, as both offer the same two setters;
// anything else, such as the number of steps, keeps its default.
template <typename T> T* Record(const char* global, PlatformValue::Values* ids)
{
    auto* record = pravik::New<T>();
    record->set_GlobalID(S(global));
    record->set_PlatformIDs(ids);
    return record;
}

// Turns null into visible text, so that a missing identifier can sit in a table of expected
// strings and be compared like the others.
std::string Text(String* text)
{
    return text == nullptr ? "(none)" : text->ToUtf8();
}

TEST(GameServicesIdentifiers, GlobalAndPlatformIdentifiersMapBothWays)
{
    // The first record lists platform 1 before platform 0, so picking by position would give the
    // wrong text. The second has no value for platform 0, and the third repeats the first one's
    // global identifier.
    auto* boards = GameServicesSettings::Leaderboards::New(
        {Record<LeaderboardMetadata>("lb_high", Ids({{1, "other.high"}, {0, "com.game.high"}})),
         Record<LeaderboardMetadata>("lb_elsewhere", Ids({{1, "x"}, {2, "y"}})),
         Record<LeaderboardMetadata>("lb_high", Ids({{0, "com.game.second"}}))});
    ReportCapture reports;
    struct Case
    {
        const char* global;
        const char* platform;
        // How many new reports containing "is configured" the lookup may cause.
        int messages;
    };
    // A repeated global identifier resolves to the first record. A record without a value for this
    // platform gives null silently, while an identifier found in no record gives null and one
    // report.
    for (const Case& c : {Case{"lb_high", "com.game.high", 0}, Case{"lb_elsewhere", "(none)", 0},
                          Case{"lb_missing", "(none)", 1}})
    {
        SCOPED_TRACE(c.global);
        // The capture keeps counting across the loop, so each case is measured as the difference
        // from the count before it.
        const int before = reports.CountContaining("is configured");
        EXPECT_EQ(Text(IdentifierLookup::GetPlatformID(boards, S(c.global))), c.platform);
        EXPECT_EQ(reports.CountContaining("is configured") - before, c.messages);
    }
    // The reverse search doesn't stop at the first "lb_high": the identifier sits in the third
    // record and still leads back to the shared global name.
    EXPECT_EQ(Text(IdentifierLookup::GetGlobalID(boards, S("com.game.second"))), "lb_high");
    EXPECT_EQ(Text(IdentifierLookup::GetGlobalID(boards, S("other.high"))), "other.high")
        << "another platform's identifier is not the running one's: it maps to itself";
    // The template argument is spelled out because it can't be deduced from a bare nullptr. A
    // missing collection raises, unlike a missing identifier.
    EXPECT_EQ(RaisedFailure([] { IdentifierLookup::GetPlatformID<LeaderboardMetadata>(nullptr, S("a")); }),
              "NullReferenceException");
}

TEST(GameServicesIdentifiers, TheRunningPlatformsValueIsTheFirstForPlatformZero)
{
    // Of the two entries for platform 0 the earlier one wins, and the entry for platform 2 ahead
    // of them is passed over.
    EXPECT_EQ(Text(PlatformValue::GetCurrentPlatformValue(Ids({{2, "b"}, {0, "first"}, {0, "second"}}))),
              "first");
    EXPECT_EQ(Text(PlatformValue::CurrentPlatformValueOf(nullptr)), "(none)");
    auto* achievement = pravik::New<AchievementMetadata>();
    EXPECT_EQ(achievement->get_NoOfSteps(), 1);
    achievement->set_NoOfSteps(-3);
    EXPECT_EQ(achievement->get_NoOfSteps(), -3) << "stored as given";
    auto* settings = pravik::New<GameServicesSettings>();
    // Fresh settings have no achievement collection at all but an empty legacy one. Null is what
    // marks a collection as missing when the asset loads.
    EXPECT_EQ(settings->get_AchievementIDs(), nullptr);
    EXPECT_TRUE(settings->get_IOS()->get_ShowDefaultAchievementCompletionBanner());
    EXPECT_EQ(settings->get_LegacyAchievements()->Length(), 0u);
}

// The settings instance is static, so it is cleared on both sides of a test: before, to ignore
// leftovers, and after, so the asset made here isn't found by the next test.
class SettingsAsset : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        game::PlatformSettings::Instance = nullptr;
    }
    void TearDown() override
    {
        game::PlatformSettings::Instance = nullptr;
        GameSceneTest::TearDown();
    }
};

TEST_F(SettingsAsset, LoadingMigratesOnlyTheCollectionThatIsMissing)
{
    auto* asset = TavroEngine::ScriptableObject::CreateInstance<game::PlatformSettings>();
    GameServicesSettings* services = asset->GameServices;
    // Both legacy collections are filled but only the achievements' new collection is null, so one
    // load shows the migration happening and being skipped.
    services->LegacyAchievements = GameServicesSettings::Legacy::New(
        {pravik::New<game::IDContainer>(S("ach_kill"), Ids({{0, "com.game.kill"}}))});
    services->LegacyLeaderboards = GameServicesSettings::Legacy::New(
        {pravik::New<game::IDContainer>(S("lb_old"), Ids({{0, "com.game.old"}}))});
    services->AchievementIDs = nullptr;
    auto* kept = GameServicesSettings::Leaderboards::New(
        {Record<LeaderboardMetadata>("lb_high", Ids({{0, "com.game.high"}}))});
    services->LeaderboardIDs = kept;
    // Called by hand, once the fields are arranged, so that migration works on exactly this state.
    asset->Awake();

    ASSERT_NE(services->AchievementIDs, nullptr);
    ASSERT_EQ(services->AchievementIDs->Length(), 1u);
    EXPECT_EQ(Text(IdentifierLookup::GetPlatformID(services->AchievementIDs, S("ach_kill"))),
              "com.game.kill");
    // The old records carry just identifiers, so the migrated achievement has the default of one
    // step.
    EXPECT_EQ(services->AchievementIDs->Data()[0]->get_NoOfSteps(), 1);
    // Compares pointers: the same collection object must remain, not a rebuilt one with equal
    // content.
    EXPECT_EQ(services->LeaderboardIDs, kept) << "an existing collection is left alone";
    EXPECT_EQ(game::PlatformSettings::get_GameServices(), services);

    // Set back to null because the migration leaves an existing collection alone; otherwise the
    // null legacy record below wouldn't be reached.
    services->AchievementIDs = nullptr;
    services->LegacyAchievements =
        GameServicesSettings::Legacy::New({static_cast<game::IDContainer*>(nullptr)});
    EXPECT_EQ(RaisedFailure([asset] { asset->Awake(); }), "NullReferenceException");
}

} // namespace
} // namespace GameServicesSettingsTests
