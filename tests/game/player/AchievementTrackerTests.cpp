// The achievement tracker: an unlock's path (saved, toasted, reported or held
// for the next sign-in), the two-way reconciliation at sign-in, the report
// thresholds, removals, stage clears and the challenge table, and the two
// switches (offline, no game services).
#include <algorithm>
#include <string>
#include <vector>

#include "game/data/DataRepository.h"
#include "game/data/GameEnums.h"
#include "game/data/GameRecords.h"
#include "game/data/StageInfo.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/units/WanderingUnit.h"
#include "game/windows/AchievementToastPopup.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "tests/game/player/PlayerDataScene.h"
#include "tests/game/player/ScriptedServices.h"

namespace AchievementTrackerTests
{
namespace
{
using game::AchievementId;
using game::AchievementTracker;
using System::String;

using TrackerServices = GameTests::ScriptedServices;

// Runs the tracker against scripted game services and judges each step by three results: the saved
// record, the queue of toasts and the list of reports sent. The tracker, the toast queue, the
// services script and the two switches are static state, so it is put back to a known start before
// and after each test. A test sets the switches and the saved progress first, then starts the
// tracker, which reads them, and only then reports events to it. The derived fixture at the end
// adds a current stage and a map of modes for stage clears.
class Tracker : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        LoadGameData();
        Start();
        TrackerServices::ResetScript();
        // Signed out, with a sign-in that fails, is the start for each test: the attempt made by
        // Init then leaves the tracker signed out until a test sets s_SignInSucceeds and calls
        // SignIn itself.
        TrackerServices::s_SignedIn = false;
        TrackerServices::s_SignInSucceeds = false;
        TrackerServices::Install();
        game::GameGlobals::achievementsSilent = false;
        game::GameGlobals::achievementsReported = true;
        // The crowd is read when a stage is cleared. One left over from elsewhere could add toast
        // 19 to a result that does not expect it.
        game::WanderingUnit::set_Population(0);
        AchievementTracker::Reset();
        game::AchievementToastPopup::Reset();
        // With the key gone, a test that reads it with a default of -1 can tell "never written"
        // from the 0 stored after a failed sign-in.
        TavroEngine::PlayerPrefs::DeleteKey(String::New(AchievementTracker::kSignedInPreference));
    }
    void TearDown() override
    {
        AchievementTracker::Reset();
        game::AchievementToastPopup::Reset();
        TrackerServices::Uninstall();
        game::GameGlobals::achievementsSilent = false;
        game::GameGlobals::achievementsReported = true;
        TrackerServices::s_Platform = nullptr;
        PlayerDataScene::TearDown();
    }
    // Starts the tracker on a table of its own: every number has a record
    // with codename "ach.<n>"; the listed ones may only be won in a stage.
    void Init(std::initializer_list<int32_t> inGame = {})
    {
        // Init comes before the table is built because it fills Achievements with the game's own
        // records; the assignment at the end then replaces them. The sign-in attempt inside Init
        // therefore runs before the "ach.<n>" names exist, so platform entries with those names
        // are matched by a later SignIn.
        AchievementTracker::Init();
        auto* table = pravik::New<AchievementTracker::Map<int32_t, game::AchievementInfo*>>();
        for (int32_t n = 0; n < AchievementTracker::kAchievementCount; ++n)
        {
            auto* info = pravik::New<game::AchievementInfo>();
            info->codename = String::New("ach." + std::to_string(n));
            info->name = String::New("name " + std::to_string(n));
            // Sets the flag when n equals any listed number. With Init({9}) record 9 becomes
            // stage-only, and with an empty list the loop does not run and the flag keeps its
            // default.
            for (int32_t stageOnly : inGame)
                info->isIngameAchievement |= stageOnly == n;
            table->set_Item(n, info);
        }
        AchievementTracker::Achievements = table;
    }
    // A fresh run over a save without achievements.
    void Restart()
    {
        AchievementTracker::Reset();
        game::AchievementToastPopup::Reset();
        // The save has to be emptied too: Init takes saved unlocks as known, and a known
        // achievement gives no toast, so the next case would look as if its report had failed.
        game::UserDataManager::get_Progress()->Achievements->Clear();
        Init();
    }
    static bool Saved(int32_t n)
    {
        // A number that was never recorded has no record at all, so null counts as not saved, the
        // same as a record that is still locked.
        game::AchievementRecord* record = game::UserDataManager::get_Progress()->GetAchievement(n);
        return record != nullptr && record->isUnlocked;
    }
    static std::vector<int32_t> Toasts()
    {
        // Copies the queue without emptying it, so a later comparison in the same run has to list
        // the earlier toasts as well, in the order they were queued.
        std::vector<int32_t> queued;
        for (int32_t n : *game::AchievementToastPopup::GetPending())
            queued.push_back(n);
        return queued;
    }
    static void AddPlatform(const std::string& id, double percent, System::DateTime reported)
    {
        // The platform's list is an array of fixed length, so adding one entry means copying the
        // old ones into a list, appending, and storing a new array. Null stands for no entries
        // yet, which makes the first call work like the others.
        auto* all = pravik::New<System::Collections::Generic::List<game::Achievement*>>();
        if (TrackerServices::s_Platform != nullptr)
            for (uint32_t i = 0; i < TrackerServices::s_Platform->Length(); ++i)
                all->Add(TrackerServices::s_Platform->Data()[i]);
        all->Add(pravik::New<GameTests::ScriptedAchievement>(String::New(id), percent, reported));
        TrackerServices::s_Platform = all->ToArray();
    }
    // Each entry is the codename and the percentage with a space between, as in "ach.7 100".
    static std::vector<std::string> Reports() { return TrackerServices::s_Progress; }
};

// The game's own data: a record for every number, named as the tracker
// names it, each codename its own, and a side stage for every challenge key.
TEST_F(Tracker, TheShippedDataHasARecordForEveryNumberAndAStageForEveryChallengeKey)
{
    // Calls the tracker's Init directly rather than the fixture's, which would put the made-up
    // table in place of the records under test.
    AchievementTracker::Init();
    ASSERT_NE(AchievementTracker::Achievements, nullptr);
    // The equal count, together with the lookup of each number below, proves that the keys are
    // exactly 0 to kAchievementCount - 1, with no gap and no extra record.
    EXPECT_EQ(AchievementTracker::Achievements->get_Count(), AchievementTracker::kAchievementCount);
    std::vector<std::string> codenames;
    for (int32_t n = 0; n < AchievementTracker::kAchievementCount; ++n)
    {
        game::AchievementInfo* info = nullptr;
        ASSERT_TRUE(AchievementTracker::Achievements->TryGetValue(n, &info)) << n;
        ASSERT_NE(info, nullptr) << n;
        // Two enums number the same achievements. Comparing the names number by number catches a
        // member inserted or moved in one of them alone.
        EXPECT_EQ(game::EnumMemberName(game::AchievementType(n))->ToUtf8(),
                  game::EnumMemberName(AchievementId(n))->ToUtf8());
        ASSERT_FALSE(String::IsNullOrEmpty(info->codename)) << n;
        EXPECT_FALSE(String::IsNullOrEmpty(info->iconSpriteName)) << n;
        codenames.push_back(info->codename->ToUtf8());
        EXPECT_EQ(AchievementTracker::FindIdByCodename(info->codename), n);
    }
    // Sorting puts equal codenames next to each other, so a single pass over neighbours finds a
    // duplicate wherever it stood in the table.
    std::sort(codenames.begin(), codenames.end());
    EXPECT_EQ(std::adjacent_find(codenames.begin(), codenames.end()), codenames.end());
    // Won away from a stage: the upgrade window's and the map's.
    for (int32_t n : {13, 15, 23, 26, 32})
        EXPECT_FALSE(AchievementTracker::Achievements->get_Item(n)->isIngameAchievement) << n;
    for (const char* key : AchievementTracker::kChallengeStageKeys)
    {
        game::StageInfo* stage = game::DataRepository::GetStageInfo(String::New(key));
        ASSERT_NE(stage, nullptr) << key;
        EXPECT_FALSE(stage->isMainLevel) << key;
        EXPECT_TRUE(stage->released) << key;
        EXPECT_FALSE(stage->HasAltKey()) << key;
    }
}

TEST_F(Tracker, AnUnlockWhileSignedOutIsSavedAndToastedAndTheNextSignInReportsIt)
{
    Init();
    EXPECT_EQ(TrackerServices::s_SignIns, 1) << "the start tries to sign in";
    AchievementTracker::Unlock(7);
    EXPECT_TRUE(Saved(7));
    EXPECT_EQ(Toasts(), std::vector<int32_t>{7});
    EXPECT_TRUE(Reports().empty()) << "nothing is sent while signed out";
    EXPECT_TRUE(AchievementTracker::IsUnlocked(7));
    // 0 rather than the default -1 shows that the failed attempt was written down, not just
    // skipped.
    EXPECT_EQ(TavroEngine::PlayerPrefs::GetInt(String::New(AchievementTracker::kSignedInPreference), -1), 0);

    AchievementTracker::Unlock(7);
    EXPECT_EQ(Toasts().size(), 1u) << "once per run";

    // The platform has it below 100 percent: the sign-in reports it again.
    AddPlatform("ach.7", 0.0, System::DateTime::get_Now());
    // No record carries this codename, so the sign-in has to pass over it: the only report
    // expected below is the one for 7.
    AddPlatform("unknown", 0.0, System::DateTime::get_Now());
    TrackerServices::s_SignInSucceeds = true;
    // The save has 7 unlocked while the platform holds it at 0 percent, so the reconciliation
    // sends the save's side up as "ach.7 100".
    AchievementTracker::SignIn();
    EXPECT_EQ(Reports(), std::vector<std::string>{"ach.7 100"});
    EXPECT_EQ(TavroEngine::PlayerPrefs::GetInt(String::New(AchievementTracker::kSignedInPreference), -1), 1);

    AchievementTracker::Unlock(8);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"ach.7 100", "ach.8 100"})) << "signed in: sent at once";
}

TEST_F(Tracker, APlatformCompletionTheSaveDoesNotKnowIsRecordedWithItsDateWithoutAToast)
{
    Init();
    // A fixed date in the past, so that the saved time can match only if it was taken from the
    // platform's entry and not from the clock at sign-in.
    const System::DateTime reported =
        System::DateTime::New(2026, 3, 4, 5, 6, 7, 0, System::DateTimeKind::Utc);
    AddPlatform("ach.12", 100.0, reported);
    AddPlatform("ach.13", 50.0, reported); // locked on both sides: nothing
    TrackerServices::s_SignInSucceeds = true;
    AchievementTracker::SignIn();
    ASSERT_TRUE(Saved(12));
    EXPECT_EQ(game::UserDataManager::get_Progress()->GetAchievement(12)->unlockTime->ToUtf8(),
              game::AchievementRecord::FormatTime(reported)->ToUtf8());
    EXPECT_TRUE(AchievementTracker::IsUnlocked(12));
    EXPECT_FALSE(Saved(13));
    EXPECT_TRUE(Toasts().empty());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Tracker, TheSavedUnlocksAreKnownAtStartAndAreNotToastedAgain)
{
    // Written to the save before Init, because the start is when the tracker learns what is
    // already unlocked.
    game::UserDataManager::get_Progress()->UnlockAchievement(3, System::DateTime::get_Now());
    Init();
    EXPECT_TRUE(AchievementTracker::IsUnlocked(3));
    AchievementTracker::Unlock(3);
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(Tracker, AStageOnlyAchievementNeedsAStageWithoutAnAlternateBoard)
{
    Init({9});
    // The same call is made three times and only the last one counts. The two refusals must leave
    // no mark, or the unlock on the normal board would be taken for a repeat.
    AchievementTracker::Unlock(9);
    EXPECT_FALSE(Saved(9)) << "on the map";
    EXPECT_TRUE(Toasts().empty());

    StartStage();
    game::GameFlowManager::Instance->altBoard = 1;
    AchievementTracker::Unlock(9);
    EXPECT_FALSE(Saved(9)) << "on an alternate board";

    game::GameFlowManager::Instance->altBoard = 0;
    AchievementTracker::Unlock(9);
    EXPECT_TRUE(Saved(9));
}

TEST_F(Tracker, OfflineEveryUnlockRecordsAndToastsButNothingIsEverKnownUnlocked)
{
    // Set before Init, since the switch must already hold when the start would try to sign in; the
    // sign-in count of 0 checks this.
    game::GameGlobals::achievementsSilent = true;
    Init();
    EXPECT_EQ(TrackerServices::s_SignIns, 0);
    // Offline every unlock starts over from the game's own table, where 13
    // (an upgrade level) may be won away from a stage.
    AchievementTracker::Unlock(13);
    // The second unlock toasts again because offline the tracker keeps no memory of the first: the
    // queue holds 13 twice, although the save already has it.
    AchievementTracker::Unlock(13);
    EXPECT_EQ(Toasts(), (std::vector<int32_t>{13, 13}));
    EXPECT_TRUE(Saved(13));
    EXPECT_FALSE(AchievementTracker::IsUnlocked(13));
    EXPECT_FALSE(AchievementTracker::Initialised);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Tracker, WithoutGameServicesThereIsNoSignInAndNoReport)
{
    game::GameGlobals::achievementsReported = false;
    // The services count as signed in, so the missing report can only come from the
    // achievementsReported switch.
    TrackerServices::s_SignedIn = true;
    Init();
    EXPECT_EQ(TrackerServices::s_SignIns, 0);
    AchievementTracker::Unlock(5);
    EXPECT_TRUE(Saved(5));
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(AchievementTracker::IsUnlocked(5));
}

TEST_F(Tracker, FindIdByCodenameComparesOrdinallyAndAnswersNoneWhenAbsent)
{
    Init();
    EXPECT_EQ(AchievementTracker::FindIdByCodename(String::New("ach.21")), 21);
    // Differs from a codename in the table by case alone, which is enough for an ordinal
    // comparison to find no match.
    EXPECT_EQ(AchievementTracker::FindIdByCodename(String::New("ACH.21")), int32_t(AchievementId::None));
    EXPECT_EQ(AchievementTracker::FindIdByCodename(nullptr), int32_t(AchievementId::None));
}

// Each report with the value just under and at its threshold.
TEST_F(Tracker, EveryReportUnlocksAtItsThresholdAndNotBelow)
{
    Init();
    struct Case
    {
        const char* name;
        // A lambda without captures converts to this plain function pointer. The flag picks the
        // value: false reports just short of the condition, true reports one that meets it.
        void (*report)(bool atThreshold);
        std::vector<int32_t> unlocks;
    };
    // Most rows put the unlocking value one above the refused one, such as 19 and 20. Repair runs
    // the other way: 1.99 unlocks and 2.0 does not. Trap placement and waves need two conditions
    // at once, so each has two rows, with one argument held at its passing value while the other
    // changes. The row for upgrade 50 uses 19 as its low value because 49 is past 20 and would
    // already toast 13.
    const Case cases[] = {
        {"blast", [](bool at) { AchievementTracker::ReportBlastKills(at ? 20 : 19); }, {1}},
        {"stage kills", [](bool at) { AchievementTracker::ReportStageKills(at ? 200 : 199); }, {6}},
        {"burst", [](bool at) { AchievementTracker::ReportProjectileCount(at ? 50 : 49); }, {7}},
        {"area", [](bool at) { AchievementTracker::ReportAreaHits(at ? 10 : 9); }, {8}},
        {"repeat", [](bool at) { AchievementTracker::ReportRepeatHits(at ? 4 : 3); }, {9}},
        {"kind 7", [](bool at) { AchievementTracker::OnTrapPlaced(at ? 7 : 6, 5); }, {12}},
        {"kind 7 count", [](bool at) { AchievementTracker::OnTrapPlaced(7, at ? 5 : 4); }, {12}},
        {"bounty", [](bool at) { AchievementTracker::ReportTrapGold(at ? 1000 : 999); }, {14}},
        {"repair", [](bool at) { AchievementTracker::OnStructureRepaired(at ? 1.99f : 2.0f); }, {18}},
        {"wave", [](bool at) { AchievementTracker::ReportWaveReached(at ? 29 : 28, true); }, {17}},
        {"wave not endless", [](bool at) { AchievementTracker::ReportWaveReached(29, at); }, {17}},
        {"tier", [](bool at) { AchievementTracker::OnTrapUpgraded(0, at ? 2 : 1); }, {16}},
        {"upgrade 20", [](bool at) { AchievementTracker::ReportUpgradeLevel(at ? 20 : 19); }, {13}},
        {"upgrade 50", [](bool at) { AchievementTracker::ReportUpgradeLevel(at ? 50 : 19); }, {13, 23}},
        {"held", [](bool at) { AchievementTracker::ReportHeldUnits(at ? 20 : 19); }, {20}},
        {"burst death",
         [](bool at)
         {
             // This event carries no number, so the call below the threshold does nothing and only
             // the event itself can unlock.
             if (at)
                 AchievementTracker::OnUnitBurst();
         },
         {10}},
    };
    for (const Case& c : cases)
    {
        // Several rows unlock the same number, 12, 13 and 17 among them. Without a fresh run the
        // second of such rows would find it known and get no toast.
        Restart();
        c.report(false);
        // Both reports go to the same run, so this also shows that the low report leaves nothing
        // behind before the passing one arrives.
        EXPECT_TRUE(Toasts().empty()) << c.name;
        c.report(true);
        EXPECT_EQ(Toasts(), c.unlocks) << c.name;
    }
}

TEST_F(Tracker, TheFiftiethTrapKillAndSummonOfABattleUnlockAndTheCountsStartAgain)
{
    Init();
    AchievementTracker::OnUnitRemoved(2);
    EXPECT_TRUE(Toasts().empty());
    AchievementTracker::OnUnitRemoved(1);
    EXPECT_EQ(Toasts(), std::vector<int32_t>{2});
    for (int i = 0; i < 49; ++i)
        AchievementTracker::OnUnitRemoved(3);
    // The first removal with 3 unlocks 0 at once, and the other 48 add no toast. The count of 49
    // shows that the removals with 2 and 1 before it were not counted as trap kills.
    EXPECT_EQ(Toasts(), (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(AchievementTracker::TrapKillCount, 49);
    for (int i = 0; i < 49; ++i)
        AchievementTracker::OnUnitSummoned(i % 2 == 0 ? 11 : 10);
    // Both counts are under way here. Were they not cleared, the first removal below would be the
    // fiftieth and would unlock 21 too early.
    AchievementTracker::ResetCounters(); // the scene change of a restart
    EXPECT_EQ(AchievementTracker::TrapKillCount, 0);
    EXPECT_EQ(AchievementTracker::SummonCount, 0);
    for (int i = 0; i < 49; ++i)
        AchievementTracker::OnUnitRemoved(3);
    EXPECT_FALSE(AchievementTracker::IsUnlocked(21));
    AchievementTracker::OnUnitRemoved(3);
    EXPECT_TRUE(AchievementTracker::IsUnlocked(21));
    for (int i = 0; i < 49; ++i)
        AchievementTracker::OnUnitSummoned(11);
    EXPECT_FALSE(AchievementTracker::IsUnlocked(11));
    // Sent while the count stands at 49, so a value that counted would unlock 11 at once. It stays
    // locked until the next 11 arrives.
    AchievementTracker::OnUnitSummoned(12);
    EXPECT_FALSE(AchievementTracker::IsUnlocked(11));
    AchievementTracker::OnUnitSummoned(11);
    EXPECT_TRUE(AchievementTracker::IsUnlocked(11));
}

class StageClear : public Tracker
{
protected:
    void SetUp() override
    {
        Tracker::SetUp();
        Init();
        m_Modes = game::UserUnlocks::NewModeMap();
    }
    void PlayStage(const char* key)
    {
        // A bare stage with nothing but its key, made current without starting a battle. That is
        // enough because the table from Init() has no stage-only records.
        auto* stage = pravik::New<game::StageInfo>();
        stage->uniqueID = String::New(key);
        game::UserDataManager::set_CurrentStage(stage);
    }
    void Modes(int count, bool mode0)
    {
        // The same map is refilled for each clear. Modes(10, true) gives true for 0 to 10 and
        // false for 11; key 11 is written last, so it is false whatever the count.
        m_Modes->Clear();
        m_Modes->set_Item(0, mode0);
        for (int i = 1; i <= count; ++i)
            m_Modes->set_Item(i, true);
        m_Modes->set_Item(11, false);
    }
    // The defaults meet none of the conditions of the first four challenge stages, so a test names
    // only the argument it wants to matter.
    void Clear(int lives = 5, bool barricade = true, bool damaged = true, bool destroyed = true,
               int traps = 3, int specials = 1)
    {
        AchievementTracker::OnStageCleared(lives, m_Modes, barricade, damaged, destroyed, traps, specials);
    }
    AchievementTracker::Map<int32_t, bool>* m_Modes = nullptr;
};

TEST_F(StageClear, LivesModesAndTheWanderingCrowdCountEvenWithModeZero)
{
    PlayStage(AchievementTracker::kChallengeStageKeys[0]);
    // Just short on purpose: two lives, modes up to 7 and no crowd win nothing, even though the
    // stage is a challenge stage.
    Modes(7, true);
    Clear(2);
    EXPECT_TRUE(Toasts().empty());
    Modes(10, true);
    game::WanderingUnit::set_Population(30);
    // A clear without the barricade would win 27 on this stage, as the next test shows. Its
    // absence from the toasts is the effect of mode 0 being true, while the other four unlock in a
    // single call.
    Clear(1, false);
    EXPECT_EQ(Toasts(), (std::vector<int32_t>{3, 5, 22, 19})) << "mode 0 stops only the challenge stages";
}

TEST_F(StageClear, EachChallengeStageHasItsCondition)
{
    struct Case
    {
        int index;
        bool barricade, damaged, destroyed;
        int traps, specials, spell;
        bool unlocks;
    };
    // For the first four stages the refusing row turns every flag round, so it meets the other
    // stages' conditions but not its own. Stage 0 unlocks with the barricade false and all else
    // unhelpful, and refuses with it true and all else helpful. The last stage weighs the specials
    // together with the selected spell: 1 with spell 1 and 0 with spell 2 pass, 2 with spell 2
    // does not.
    const Case cases[] = {
        {0, false, true, true, 3, 1, 2, true},    {0, true, false, false, 0, 0, 0, false},
        {1, true, true, false, 3, 1, 2, true},    {1, false, false, true, 0, 0, 0, false},
        {2, true, false, true, 3, 1, 2, true},    {2, false, true, false, 0, 0, 0, false},
        {3, true, true, true, 0, 1, 2, true},     {3, false, false, false, 1, 0, 0, false},
        {4, true, true, true, 3, 1, 1, true},     {4, true, true, true, 3, 0, 2, true},
        {4, false, false, false, 0, 2, 2, false},
    };
    // Lined up with kChallengeStageKeys by index. The numbers are not consecutive, so they cannot
    // be worked out from the index.
    const int32_t achievements[] = {27, 28, 29, 31, 33};
    for (const Case& c : cases)
    {
        Restart();
        // Restart clears achievements only, so the spell chosen by the row before would still be
        // selected without this.
        game::UserDataManager::get_Unlocks()->set_SelectedSpell(c.spell);
        PlayStage(AchievementTracker::kChallengeStageKeys[c.index]);
        Modes(0, false);
        Clear(5, c.barricade, c.damaged, c.destroyed, c.traps, c.specials);
        EXPECT_EQ(Toasts(), c.unlocks ? std::vector<int32_t>{achievements[c.index]} : std::vector<int32_t>{})
            << "challenge " << c.index;
    }
    Restart();
    PlayStage("crypt-1");
    // Mode 0 is still false from the loop, and these arguments would satisfy any of the first four
    // challenge stages, so the stage's key is all that holds 27 back.
    Clear(5, false, false, false, 0, 0);
    EXPECT_FALSE(AchievementTracker::IsUnlocked(27)) << "not a challenge stage";
}

} // namespace
} // namespace AchievementTrackerTests
