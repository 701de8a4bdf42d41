// The progress record: levels and their rewards, stage results and what
// they gain, the earned gems, achievements and their times, tutorial and
// mode flags.
#include <filesystem>

#include "game/data/DataRepository.h"
#include "tests/game/player/PlayerDataScene.h"

namespace UserProgressTests
{
namespace
{
using game::AchievementRecord;
using game::DataRepository;
using game::StageGain;
using game::StageProgress;
using game::UserDataManager;
using game::UserProgress;
using System::DateTime;
using System::String;

// Tests of UserProgress with game data loaded, since level steps, gem rewards and stage bonuses
// come from DataRepository. m_Progress is a record of its own, not the one a UserDataManager
// holds; the test that checks saving takes the manager's record instead.
class ProgressScene : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        LoadGameData();
        m_Progress = pravik::New<UserProgress>();
    }
    // Puts a record on one line as gem, maxEXP, clearRuneCount, gemWithRune and maxEndlessEXP, so
    // "3 2500 0 0 4000" is 3 gems, a best of 2500 and an endless best of 4000. A null record gives
    // "none", so a missing one fails the comparison instead of being dereferenced.
    static std::string Record(StageProgress* r)
    {
        if (r == nullptr)
            return "none";
        return std::to_string(r->gem) + " " + std::to_string(r->maxEXP) + " " +
               std::to_string(r->clearRuneCount) + " " + std::to_string(r->gemWithRune) + " " +
               std::to_string(r->maxEndlessEXP);
    }
    UserProgress* m_Progress = nullptr;
};

TEST_F(ProgressScene, LevelRecordsGiveTheStepTableAndTheirLevelInGems)
{
    struct Row
    {
        int32_t level;
        int32_t step;
        int32_t gems;
    };
    // Level 1 gives no gems; the other rows give as many as their level. The step falls from 78000
    // at level 19 to 76000 at level 20, so code that uses the table must not assume that steps
    // keep rising.
    for (Row row : {Row{1, 1000, 0}, Row{2, 3500, 2}, Row{3, 6000, 3}, Row{4, 9500, 4}, Row{5, 13000, 5},
                    Row{10, 32500, 10}, Row{19, 78000, 19}, Row{20, 76000, 20}, Row{21, 81000, 21},
                    Row{30, 139000, 30}, Row{100, 1033600, 100}})
    {
        game::PlayerLevelInfo* info = DataRepository::GetPlayerLevelInfo(row.level);
        EXPECT_EQ(info->get_ExpStep(), row.step) << row.level;
        EXPECT_EQ(info->get_GemReward(), row.gems) << row.level;
    }
    struct Total
    {
        int32_t exp;
        int32_t level;
    };
    // A level begins when the total reaches the sum of the steps before it: 1000 for level 2, 1000
    // + 3500 = 4500 for level 3, and 4500 + 6000 = 10500 for level 4. The totals one short of each
    // sum pin the boundary.
    for (Total t : {Total{0, 1}, Total{999, 1}, Total{1000, 2}, Total{4499, 2}, Total{4500, 3},
                    Total{10499, 3}, Total{10500, 4}})
    {
        m_Progress->TotalExp = t.exp;
        // The level follows from the total at the time of the call, so assigning the field is
        // enough and no update has to be called.
        EXPECT_EQ(m_Progress->GetPlayerLevel(), t.level) << t.exp;
    }
}

TEST_F(ProgressScene, SettingTheTotalKeepsTheOldOneAsPrevious)
{
    m_Progress->TotalExp = 900;
    EXPECT_EQ(m_Progress->GetPlayerLevel(), 1);
    // The old total must be saved before it is overwritten: 900 moves to PreviousTotalExp and 1500
    // takes its place, which crosses the 1000 needed for level 2.
    m_Progress->SetTotalExp(1500);
    EXPECT_EQ(m_Progress->PreviousTotalExp, 900);
    EXPECT_EQ(m_Progress->get_TotalExp(), 1500);
    EXPECT_EQ(m_Progress->GetPlayerLevel(), 2);
}

TEST_F(ProgressScene, AMainResultGainsOnlyWhatBeatsTheRecordOfItsKind)
{
    String* s1 = String::New("s1");
    // Arguments after the key are gems, experience, runes and whether the run was endless. With no
    // record yet, the whole result is gained.
    StageGain first = m_Progress->RecordStageResult(s1, 3, 2000, 0, false);
    EXPECT_EQ(first.exp, 2000);
    EXPECT_EQ(first.gems, 3);
    EXPECT_EQ(Record(m_Progress->GetStageProgress(s1)), "3 2000 0 0 0");

    // The gain is the amount above the old best: 2500 - 2000 = 500. Two gems against a record of
    // three gain 0, not -1, and the record keeps its 3.
    StageGain second = m_Progress->RecordStageResult(s1, 2, 2500, 0, false);
    EXPECT_EQ(second.exp, 500);
    EXPECT_EQ(second.gems, 0);
    EXPECT_EQ(Record(m_Progress->GetStageProgress(s1)), "3 2500 0 0 0");

    // Endless runs keep their own best.
    StageGain endless = m_Progress->RecordStageResult(s1, 0, 4000, 0, true);
    // The 4000 is measured against the endless best of 0, not against the 2500 of normal runs, so
    // it is gained in full.
    EXPECT_EQ(endless.exp, 4000);
    EXPECT_EQ(Record(m_Progress->GetStageProgress(s1)), "3 2500 0 0 4000");
    // Main and alternate results are kept in separate maps; recording under a key in one creates
    // nothing in the other.
    EXPECT_EQ(m_Progress->GetAltStageProgress(s1), nullptr);
}

TEST_F(ProgressScene, RunesRaiseTheirCountAndTheGemsOfARuneWin)
{
    String* key = String::New("s2");
    m_Progress->RecordStageResult(key, 0, 10, 0, false);
    // One gem won with two runes raises gem, clearRuneCount and gemWithRune together.
    m_Progress->RecordStageResult(key, 1, 10, 2, false);
    EXPECT_EQ(Record(m_Progress->GetStageProgress(key)), "1 10 2 1 0");
    // Fewer runes do not lower the count; more gems with a rune raise both.
    m_Progress->RecordStageResult(key, 3, 10, 1, false);
    EXPECT_EQ(Record(m_Progress->GetStageProgress(key)), "3 10 2 3 0");
    // Gems without a rune leave gemWithRune.
    m_Progress->RecordStageResult(key, 3, 10, 0, false);
    EXPECT_EQ(m_Progress->GetStageProgress(key)->gemWithRune, 3);
}

TEST_F(ProgressScene, AnAlternateResultGainsExperienceOnlyOverBothBests)
{
    String* key = String::New("alt");
    m_Progress->RecordAltStageResult(key, 1, 5000, 0, false);
    // On an alternate stage the two kinds share their gain: 4000 does not beat the normal best of
    // 5000 and gains nothing, yet it is still stored as the endless best.
    StageGain endless = m_Progress->RecordAltStageResult(key, 0, 4000, 0, true);
    EXPECT_EQ(endless.exp, 0);
    EXPECT_EQ(Record(m_Progress->GetAltStageProgress(key)), "1 5000 0 0 4000");
    StageGain higher = m_Progress->RecordAltStageResult(key, 0, 6000, 0, true);
    // 6000 is measured against the larger of the two bests, 5000, and not against the endless
    // 4000, so the gain is 1000 instead of 2000.
    EXPECT_EQ(higher.exp, 1000);
    EXPECT_EQ(m_Progress->GetStageProgress(key), nullptr);
    // The alternate record holds a gem, but a stage counts as cleared by its main record.
    EXPECT_FALSE(m_Progress->HasClearedStage(key));

    // The same endless run on the main map gains it all.
    m_Progress->RecordStageResult(key, 0, 5000, 0, false);
    EXPECT_EQ(m_Progress->RecordStageResult(key, 0, 4000, 0, true).exp, 4000);
}

TEST_F(ProgressScene, EarnedGemsAreLevelRewardsAndTheGemsAndBonusOfClearedReleasedStages)
{
    // The sample's crypt-1 has a first-clear bonus of 2, crypt-2 of 3.
    EXPECT_EQ(m_Progress->GetEarnedGems(), 0);
    m_Progress->TotalExp = 4500; // level 3: 2 + 3
    EXPECT_EQ(m_Progress->GetEarnedGems(), 5);
    m_Progress->RecordStageResult(String::New("crypt-1"), 3, 100, 0, false);
    // 5 from the levels, 3 gems of the record and the first-clear bonus of 2. The 100 experience
    // of the run does not change the level part, because recording a result leaves TotalExp alone.
    EXPECT_EQ(m_Progress->GetEarnedGems(), 5 + 3 + 2);
    // A record without a gem, an unknown stage and alternate records add
    // nothing.
    m_Progress->RecordStageResult(String::New("crypt-2"), 0, 100, 0, false);
    m_Progress->RecordStageResult(String::New("nowhere"), 3, 100, 0, false);
    m_Progress->RecordAltStageResult(String::New("crypt-2"), 3, 100, 0, false);
    // The bonus of 3 for crypt-2 needs a gem in the main record, which has 0 there; its three
    // alternate gems do not stand in for one.
    EXPECT_EQ(m_Progress->GetEarnedGems(), 10);
    EXPECT_TRUE(m_Progress->HasClearedStage(String::New("crypt-1")));
    EXPECT_FALSE(m_Progress->HasClearedStage(String::New("crypt-2")));
}

TEST_F(ProgressScene, AnUnreleasedStageEarnsNothing)
{
    m_Documents["data/stages"] = R"([
      {"uniqueID": "open", "released": true, "gemBonus": 4},
      {"uniqueID": "closed", "released": false, "gemBonus": 4}])";
    // SetUp has already loaded the sample stages, so the repository is dropped before loading
    // again with the two stages above.
    DataRepository::Instance = nullptr;
    LoadGameData();
    m_Progress->RecordStageResult(String::New("open"), 1, 0, 0, false);
    m_Progress->RecordStageResult(String::New("closed"), 2, 0, 0, false);
    // 1 gem and the bonus of 4 from "open". The 2 + 4 of "closed" are left out although its record
    // exists, and a total of 0 experience adds no level reward.
    EXPECT_EQ(m_Progress->GetEarnedGems(), 5);
}

TEST_F(ProgressScene, SumsWalkTheMainRecords)
{
    m_Progress->RecordStageResult(String::New("a"), 1, 300, 2, false);
    m_Progress->RecordStageResult(String::New("b"), 1, 200, 1, false);
    m_Progress->RecordAltStageResult(String::New("c"), 1, 900, 5, false);
    // 300 + 200; the alternate 900 is not part of the sum, just as its 5 runes are missing from
    // the 2 + 1 below.
    EXPECT_EQ(m_Progress->SumBestExp(), 500);
    EXPECT_EQ(m_Progress->SumClearRuneCounts(), 3);
}

TEST_F(ProgressScene, AnAchievementUnlocksOnceWithItsTimeInUtcAndSaves)
{
    // Saving is part of what is checked, so this test works on the record held by the started
    // manager.
    UserDataManager* manager = Start();
    UserProgress* progress = manager->progress;
    EXPECT_EQ(progress->GetAchievement(3), nullptr);
    progress->UnlockAchievement(3, DateTime::New(2026, 12, 17, 9, 27, 44, 0, System::DateTimeKind::Utc));
    AchievementRecord* record = progress->GetAchievement(3);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isUnlocked);
    EXPECT_EQ(record->unlockTime->ToUtf8(), "2026-12-17T09:27:44Z");
    // The entry is already in the stored text although the test asked for no save:
    // UnlockAchievement stores the progress itself.
    EXPECT_NE(StoredText(0).find(R"("3":{"isUnlocked":true,"unlockTime":"2026-12-17T09:27:44Z"})"),
              std::string::npos);

    // The second unlock changes nothing and stores nothing.
    std::filesystem::remove(EntryPath(0));
    // With the stored file removed beforehand, a repeated save would show up as a new file. The
    // later time must not replace the first one either.
    progress->UnlockAchievement(3, DateTime::New(2030, 1, 1, 0, 0, 0, 0, System::DateTimeKind::Utc));
    EXPECT_EQ(record->unlockTime->ToUtf8(), "2026-12-17T09:27:44Z");
    EXPECT_FALSE(std::filesystem::exists(EntryPath(0)));
}

TEST(AchievementRecordTimes, ANewRecordIsLockedAtTheSmallestTime)
{
    auto* record = pravik::New<AchievementRecord>();
    EXPECT_FALSE(record->isUnlocked);
    EXPECT_EQ(record->unlockTime->ToUtf8(), "0001-01-01T00:00:00Z");
}

TEST(AchievementRecordTimes, IsoAndTheOlderGeneralFormBothRead)
{
    struct Case
    {
        const char* text;
        bool reads;
        // -1 marks a text in local time, whose UTC moment depends on the device; for those rows
        // only the success of the parse is checked.
        int64_t ticks; // of the UTC moment, for texts in UTC
    };
    const int64_t moment = DateTime::New(2026, 12, 17, 9, 27, 44).get_Ticks();
    // A tick is 100 nanoseconds, so the half second adds 5000000. Among the refused are a month
    // 13, a 30 February, a space in place of the T, text after the Z, hour 13 with PM and a
    // two-digit year. The smallest time in the general form must give 0 ticks in any zone.
    const Case cases[] = {
        {"2026-12-17T09:27:44Z", true, moment},
        {"2026-12-17T09:27:44", true, moment},
        {"2026-12-17T09:27:44.5Z", true, moment + 5000000},
        {"0001-01-01T00:00:00Z", true, 0},
        {"2026-13-17T09:27:44Z", false, 0},
        {"2026-02-30T09:27:44Z", false, 0},
        {"2026-12-17 09:27:44Z", false, 0},
        {"2026-12-17T09:27:44Zjunk", false, 0},
        {"", false, 0},
        {"12/17/2026 9:27:44 PM", true, -1},
        {"12/17/2026 09:27:44", true, -1},
        {"1/1/0001 12:00:00 AM", true, 0},
        {"13/17/2026 09:27:44", false, 0},
        {"12/17/2026 13:27:44 PM", false, 0},
        {"12/17/26 09:27:44", false, 0},
    };
    for (const Case& c : cases)
    {
        DateTime parsed{};
        EXPECT_EQ(AchievementRecord::ParseTime(String::New(c.text), &parsed), c.reads) << c.text;
        if (c.reads && c.ticks >= 0)
        {
            EXPECT_EQ(parsed.get_Ticks(), c.ticks) << c.text;
        }
    }
    // A null text is refused before anything is written, so the null result pointer is not
    // touched.
    EXPECT_FALSE(AchievementRecord::ParseTime(nullptr, nullptr));

    // The general form is the device's local time: it reads back to the same
    // UTC text it stands for.
    DateTime local = DateTime::New(2026, 12, 17, 21, 27, 44, 0, System::DateTimeKind::Local);
    DateTime parsed{};
    ASSERT_TRUE(AchievementRecord::ParseTime(String::New("12/17/2026 9:27:44 PM"), &parsed));
    // Both sides pass through FormatTime, so the test holds in any time zone: 9:27:44 PM has to
    // equal 21:27:44 local time.
    EXPECT_EQ(AchievementRecord::FormatTime(parsed)->ToUtf8(),
              AchievementRecord::FormatTime(local)->ToUtf8());
}

TEST_F(ProgressScene, TutorialsArePendingAndModesUnseenUntilMarked)
{
    EXPECT_TRUE(m_Progress->IsTutorialPending(4));
    m_Progress->ShownTutorials->set_Item(4, false);
    // An entry of false means the same as no entry: the tutorial is pending until the flag is
    // true.
    EXPECT_TRUE(m_Progress->IsTutorialPending(4));
    m_Progress->MarkTutorialShown(4);
    EXPECT_FALSE(m_Progress->IsTutorialPending(4));

    EXPECT_FALSE(m_Progress->IsModeSeen(7));
    m_Progress->MarkModeSeen(7);
    EXPECT_TRUE(m_Progress->IsModeSeen(7));
    EXPECT_FALSE(m_Progress->IsModeSeen(8));
}

} // namespace
} // namespace UserProgressTests
