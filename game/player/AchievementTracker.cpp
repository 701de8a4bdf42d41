/*
 * Turns reports of game events into achievement unlocks. Most report methods compare a number with
 * a fixed threshold and call Unlock, which writes the saved progress, queues the toast and, when
 * signed in, tells the game services. The s_Unlocked bits are what stops a second unlock; Init
 * fills them from the saved progress, and Unlock runs Init itself when it has not completed. A
 * sign-in goes through completions: SignIn, then OnSignInFinished, then OnAchievementsLoaded,
 * which levels the saved and the platform's states.
 */
#include "game/player/AchievementTracker.h"

#include "game/data/DataRepository.h"
#include "game/data/GameEnums.h"
#include "game/data/GameRecords.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/plugins/Live.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/units/WanderingUnit.h"
#include "game/windows/AchievementToastPopup.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/PlayerPrefs.h"

namespace game
{

using System::String;
using System::Collections::Generic::List;

// The position in this list is the challenge index: OnStageCleared looks up its table of
// conditions by it, so the two must keep the same order.
const char* const AchievementTracker::kChallengeStageKeys[5] = {
    "challenge-barricade", "challenge-obstacle", "challenge-structure", "challenge-traps", "challenge-spells",
};

bool AchievementTracker::Initialised = false;
// The 34 achievements take bits 0 to 33, which is why the mask has to be wider than 32 bits.
uint64_t AchievementTracker::s_Unlocked = 0;
AchievementTracker::Map<int32_t, AchievementInfo*>* AchievementTracker::Achievements = nullptr;
int32_t AchievementTracker::TrapKillCount = 0;
int32_t AchievementTracker::SummonCount = 0;
AchievementTracker::Map<String*, int32_t>* AchievementTracker::ChallengeStages = nullptr;
int32_t AchievementTracker::s_UnitBursts = 0;
int32_t AchievementTracker::s_Repairs = 0;
float AchievementTracker::s_LastRepairFrom = 0.0f;
int32_t AchievementTracker::s_BlastKills = 0;
int32_t AchievementTracker::s_UpgradeReports = 0;
int32_t AchievementTracker::s_LastUpgradeLevel = 0;
// The completion delegates are made on first use and kept in these statics, so later requests pass
// the same objects again.
AuthenticationCompletion* AchievementTracker::s_SignInCallback = nullptr;
LoadAchievementsCompletion* AchievementTracker::s_LoadedCallback = nullptr;
ReportProgressCompletion* AchievementTracker::s_UnlockReportCallback = nullptr;
ReportProgressCompletion* AchievementTracker::s_ResyncReportCallback = nullptr;

namespace
{

// The feature of the binding's host, when there is one.
GameServices* Services()
{
    // Asked for anew on each call and passed through Live, so callers have only null to test for.
    GameServices* services = PlatformBinding::get_GameServices();
    return Live(services) ? services : nullptr;
}

// These three free functions fit the completions' signatures and pass on to the tracker, dropping
// the text argument.
void SignInFinished(bool success, String*)
{
    AchievementTracker::OnSignInFinished(success);
}
void AchievementsLoaded(pravik::Array<Achievement*>* achievements, String*)
{
    AchievementTracker::OnAchievementsLoaded(achievements);
}
void ReportFinished(bool success, String*)
{
    AchievementTracker::OnReportFinished(success);
}

// Takes the slot by reference and fills it on first use. Unlocks and resyncs keep a slot each,
// though both delegates run ReportFinished.
ReportProgressCompletion* ReportCallback(ReportProgressCompletion*& slot)
{
    if (slot == nullptr)
        slot = pravik::NewDelegate<ReportProgressCompletion, &ReportFinished>();
    return slot;
}

// Refuses negative numbers and None (34). The bit shifts rely on it, since shifting a 64-bit value
// by a negative count or by 64 and more is undefined.
bool InRange(int32_t achievement)
{
    return achievement >= 0 && achievement < AchievementTracker::kAchievementCount;
}

// Null before the user data manager exists; callers then treat nothing as saved.
UserProgress* Progress()
{
    return UserDataManager::Instance != nullptr ? UserDataManager::get_Progress() : nullptr;
}

// A missing progress or a missing record counts as locked.
bool SavedUnlocked(int32_t achievement)
{
    UserProgress* progress = Progress();
    AchievementRecord* record = progress != nullptr ? progress->GetAchievement(achievement) : nullptr;
    return record != nullptr && record->isUnlocked;
}

} // namespace

// With Initialised false the next Unlock runs Init again, and the next cleared stage that gets as
// far as the challenge check rebuilds ChallengeStages.
void AchievementTracker::Reset()
{
    Initialised = false;
    s_Unlocked = 0;
    Achievements = nullptr;
    TrapKillCount = 0;
    SummonCount = 0;
    ChallengeStages = nullptr;
}

// Does its work once it can complete: records first, then the saved flags, then the sign-in.
void AchievementTracker::Init()
{
    if (Initialised)
        return;
    // The repository's table is keyed by its own enumeration of the same
    // numbers; the tracker keeps them as plain numbers.
    Achievements = pravik::New<Map<int32_t, AchievementInfo*>>();
    // Without a table the map stays empty but not null; InfoOf then gives null for every number.
    if (auto* table = DataRepository::GetAchievementTable())
    {
        for (auto entry : *table)
            Achievements->set_Item(int32_t(entry.key), entry.value);
    }
    s_Unlocked = 0;
    // Leaves with the records in place but no saved flag read, so lookups by number and by
    // codename still work.
    if (GameGlobals::achievementsSilent)
        return;
    for (int32_t n = 0; n < kAchievementCount; ++n)
    {
        if (SavedUnlocked(n))
            SetFlag(n);
    }
    // Achievements must be filled by now: the completion that follows needs it to turn the
    // platform's identifiers into numbers.
    if (GameGlobals::achievementsReported)
        SignIn();
    Initialised = true;
}

// Asks the platform's local user each time and caches nothing, so a sign-out is seen at the next
// call.
bool AchievementTracker::IsSignedIn()
{
    GameServices* services = Services();
    LocalUser* player = services != nullptr ? services->get_LocalUser() : nullptr;
    return player != nullptr && player->get_IsAuthenticated();
}

// Only starts the sign-in; the outcome arrives in OnSignInFinished. For a player who is already
// authenticated nothing is started.
void AchievementTracker::SignIn()
{
    if (IsSignedIn())
        return;
    GameServices* services = Services();
    LocalUser* player = services != nullptr ? services->get_LocalUser() : nullptr;
    if (player == nullptr)
    {
        TavroEngine::Debug::LogError(String::New("The game services are missing: no sign-in"));
        return;
    }
    if (s_SignInCallback == nullptr)
        s_SignInCallback = pravik::NewDelegate<AuthenticationCompletion, &SignInFinished>();
    player->Authenticate(s_SignInCallback);
}

void AchievementTracker::OnSignInFinished(bool success)
{
    String* key = String::New(kSignedInPreference);
    // A failure writes 0 only where the preference has never been set. A player who once signed in
    // keeps the 1, even if today's attempt fails.
    if (!success)
    {
        if (!TavroEngine::PlayerPrefs::HasKey(key))
            TavroEngine::PlayerPrefs::SetInt(key, 0);
        return;
    }
    TavroEngine::PlayerPrefs::SetInt(key, 1);
    // Fetched again, not carried over from SignIn, because the host may have gone while the
    // sign-in was running.
    GameServices* services = Services();
    if (services == nullptr)
        return;
    if (s_LoadedCallback == nullptr)
        s_LoadedCallback = pravik::NewDelegate<LoadAchievementsCompletion, &AchievementsLoaded>();
    services->LoadAchievements(s_LoadedCallback);
}

// Levels the two sides one achievement at a time. Platform at 100 and locked here: saved as
// unlocked. Platform at 40 and unlocked here: 100 is reported. Both unlocked, or both not, changes
// nothing.
void AchievementTracker::OnAchievementsLoaded(pravik::Array<Achievement*>* achievements)
{
    if (achievements == nullptr)
        return;
    for (uint32_t i = 0; i < achievements->Length(); ++i)
    {
        Achievement* platform = achievements->Data()[i];
        if (platform == nullptr)
            continue;
        // Platform entries whose identifier matches no codename in the game's records are skipped.
        const int32_t n = FindIdByCodename(platform->get_GlobalIdentifier());
        if (n == int32_t(AchievementId::None))
            continue;
        UserProgress* progress = Progress();
        AchievementRecord* record = progress != nullptr ? progress->GetAchievement(n) : nullptr;
        const bool savedUnlocked = record != nullptr && record->isUnlocked;
        if (platform->get_PercentageCompleted() >= 100.0)
        {
            // Earned on another device: recorded here without a toast.
            if (!savedUnlocked && progress != nullptr)
            {
                // Written straight to the progress instead of through Unlock, which would stamp
                // the current time and report the achievement back to the platform it came from.
                progress->UnlockAchievement(n, platform->get_LastReportedDate());
                SetFlag(n);
            }
        }
        else if (savedUnlocked)
        {
            // Covers unlocks the platform has not got, such as those earned while signed out.
            if (GameServices* services = Services())
                services->ReportProgressWithGlobalID(platform->get_GlobalIdentifier(), 100.0,
                                                     ReportCallback(s_ResyncReportCallback));
        }
    }
}

// Walks all the records, as the map is keyed by number and not by codename. The comparison is
// ordinal, so case matters.
int32_t AchievementTracker::FindIdByCodename(String* codename)
{
    if (codename == nullptr || Achievements == nullptr)
        return int32_t(AchievementId::None);
    for (auto entry : *Achievements)
    {
        if (entry.value != nullptr && entry.value->codename != nullptr &&
            String::CompareOrdinal(entry.value->codename, codename) == 0)
            return entry.key;
    }
    return int32_t(AchievementId::None);
}

// TryGetValue leaves info to be read as null when the number has no record; callers must allow for
// that.
AchievementInfo* AchievementTracker::InfoOf(int32_t achievement)
{
    AchievementInfo* info = nullptr;
    if (Achievements != nullptr)
        Achievements->TryGetValue(achievement, &info);
    return info;
}

void AchievementTracker::SetFlag(int32_t achievement)
{
    // The one must be 64 bits wide before the shift: achievement 33 would overrun a 32-bit int.
    // There is no range check, so callers pass 0 to 33 only.
    s_Unlocked |= uint64_t(1) << achievement;
}

bool AchievementTracker::IsUnlocked(int32_t achievement)
{
    // The range test comes first and keeps the shift defined. The shift binds tighter than the
    // mask: with bits 0 and 2 set (value 5), achievement 2 gives 5 >> 2 = 1, so unlocked.
    return InRange(achievement) && (s_Unlocked >> achievement & 1) != 0;
}

// The single way for game events to unlock. Numbers out of range and achievements already flagged
// are dropped, so reports may call it again and again once their threshold is passed.
void AchievementTracker::Unlock(int32_t achievement)
{
    if (!InRange(achievement))
        return;
    // Has to come before the flag test, because Init clears the flags and reads them from the
    // saved progress.
    if (!Initialised)
        Init();
    if (IsUnlocked(achievement))
        return;
    // A number without a record is a fault of the game data: it is still
    // kept and shown, but has nothing to report.
    AchievementInfo* info = InfoOf(achievement);
    // An in-game achievement counts only while a flow manager exists and its AltBoard is 0.
    // Returning here leaves the flag unset, so a later report can still earn it.
    if (info != nullptr && info->isIngameAchievement)
    {
        GameFlowManager* flow = GameFlowManager::Instance;
        if (flow == nullptr || flow->get_AltBoard() != 0)
            return;
    }
    // Without saved progress only this step is skipped; the toast still follows.
    if (UserProgress* progress = Progress())
        progress->UnlockAchievement(achievement, System::DateTime::get_Now());
    AchievementToastPopup::Enqueue(achievement);
    if (GameGlobals::achievementsSilent)
        return;
    if (GameGlobals::achievementsReported)
    {
        // A signed-out player's unlock is not sent here. It is in the saved progress, and
        // OnAchievementsLoaded reports it after a later sign-in.
        if (info != nullptr && IsSignedIn())
            ReportToServices(info->codename);
    }
    else
    {
        TavroEngine::Debug::Log(
            String::Concat(String::New(kUnreportedLog), EnumMemberName(AchievementId(achievement))));
    }
    // From here on the flag test above turns repeated calls away.
    SetFlag(achievement);
}

// Sends the achievement as complete, 100 percent; no partial progress is ever reported.
void AchievementTracker::ReportToServices(String* codename)
{
    GameServices* services = Services();
    if (services == nullptr || codename == nullptr)
        return;
    services->ReportProgressWithGlobalID(codename, 100.0, ReportCallback(s_UnlockReportCallback));
}

// Needed at each battle start, since the fifty-count achievements below are meant for one battle
// and would otherwise add up across several.
void AchievementTracker::ResetBattleCounters()
{
    TrapKillCount = 0;
    SummonCount = 0;
}

// Only reasons 1 and 3 matter here; other deaths change nothing.
void AchievementTracker::OnUnitRemoved(int32_t deathReason)
{
    if (deathReason == 1)
    {
        Unlock(int32_t(AchievementId::FellOff));
    }
    else if (deathReason == 3)
    {
        Unlock(int32_t(AchievementId::TrapKill));
        // The old value is compared before the increment: the fiftieth death sees 49 and unlocks.
        if (TrapKillCount++ >= 49)
            Unlock(int32_t(AchievementId::TrapKillFifty));
    }
}

// Checks the achievements that depend on how a stage ended. The early returns matter: those before
// the mode 0 test are judged on every clear, the challenge ones only on a known challenge stage
// with mode 0 off.
void AchievementTracker::OnStageCleared(int32_t livesLeft, Map<int32_t, bool>* activeModes,
                                        bool barricadePlaced, bool structureDamaged, bool obstacleDestroyed,
                                        int32_t trapsPlaced, int32_t specialsUsed)
{
    if (livesLeft == 1)
        Unlock(int32_t(AchievementId::LastLife));
    // Mode 0 is noted apart and never counted. With modes 0 to 8 all on, modeCount is 8 and mode0
    // is true.
    int32_t modeCount = 0;
    bool mode0 = false;
    if (activeModes != nullptr)
    {
        for (auto entry : *activeModes)
        {
            if (entry.key == 0)
                mode0 = entry.value;
            else if (entry.value)
                ++modeCount;
        }
    }
    // Eight or nine modes give the first achievement; exactly ten give both.
    if (modeCount >= 8)
    {
        Unlock(int32_t(AchievementId::EightModes));
        if (modeCount == 10)
            Unlock(int32_t(AchievementId::TenModes));
    }
    if (WanderingUnit::get_Population() >= 30)
        Unlock(int32_t(AchievementId::WanderingCrowd));
    if (mode0)
        return;
    StageInfo* stage = UserDataManager::get_CurrentStage();
    if (stage == nullptr || String::IsNullOrEmpty(stage->uniqueID))
        return;
    // Built on the first clear that gets here, mapping each stage key to its position in the list.
    if (ChallengeStages == nullptr)
    {
        ChallengeStages = pravik::New<Map<String*, int32_t>>();
        for (int32_t i = 0; i < 5; ++i)
            ChallengeStages->set_Item(String::New(kChallengeStageKeys[i]), i);
    }
    int32_t index = -1;
    // Most clears are expected to end here when the stage is not one of the five keys.
    if (!ChallengeStages->TryGetValue(stage->uniqueID, &index))
        return;
    UserUnlocks* unlocks = UserDataManager::Instance != nullptr ? UserDataManager::get_Unlocks() : nullptr;
    // Without unlocks the spell is -1, which cannot equal 2, so the last challenge below then
    // counts as met.
    const int32_t spell = unlocks != nullptr ? unlocks->get_SelectedSpell() : -1;
    // One row per challenge: whether the run met it, and its achievement.
    const struct
    {
        // The last row fails only when specials were used with spell 2 selected: three uses with
        // spell 2 fail, three with spell 1 still pass.
        bool met;
        AchievementId achievement;
    } challenges[5] = {
        {!barricadePlaced, AchievementId::NoBarricade},
        {!obstacleDestroyed, AchievementId::NoObstacleLost},
        {!structureDamaged, AchievementId::NoStructureDamage},
        {trapsPlaced == 0, AchievementId::NoTraps},
        {!(specialsUsed != 0 && spell == 2), AchievementId::NoSpecials},
    };
    // The index picks one row, so a clear can earn no more than its own stage's challenge. The
    // bounds test guards the array.
    if (index >= 0 && index < 5 && challenges[index].met)
        Unlock(int32_t(challenges[index].achievement));
}

// The threshold looks at this one report, not at the sum: two reports of 12 bring s_BlastKills to
// 24 and unlock nothing.
void AchievementTracker::ReportBlastKills(int32_t count)
{
    s_BlastKills += count;
    if (count >= 20)
        Unlock(int32_t(AchievementId::BlastKills));
}

// Keeps no count of its own, as do the next three reports: the caller must pass the full total,
// since 150 and then 50 would not reach 200.
void AchievementTracker::ReportStageKills(int32_t count)
{
    if (count >= 200)
        Unlock(int32_t(AchievementId::StageKills));
}

void AchievementTracker::ReportProjectileCount(int32_t count)
{
    if (count >= 50)
        Unlock(int32_t(AchievementId::BurstCount));
}

void AchievementTracker::ReportAreaHits(int32_t count)
{
    if (count >= 10)
        Unlock(int32_t(AchievementId::AreaHits));
}

void AchievementTracker::ReportRepeatHits(int32_t count)
{
    if (count >= 4)
        Unlock(int32_t(AchievementId::RepeatHits));
}

// The first burst already unlocks; the counter plays no part in the decision.
void AchievementTracker::OnUnitBurst()
{
    ++s_UnitBursts;
    Unlock(int32_t(AchievementId::UnitBurst));
}

// Only trap kind 7 can earn this, from the fifth one placed; other kinds are ignored at any
// number.
void AchievementTracker::OnTrapPlaced(int32_t trapKind, int32_t placedOfKind)
{
    if (trapKind == 7 && placedOfKind >= 5)
        Unlock(int32_t(AchievementId::FiveOfAKind));
}

// Expects the running total, so 999 is not enough and 1000 is.
void AchievementTracker::ReportTrapGold(int32_t total)
{
    if (total >= 1000)
        Unlock(int32_t(AchievementId::BountyGold));
}

// Needs the hit points from before the repair. The limit is strict: 1.9 unlocks, 2.0 does not.
void AchievementTracker::OnStructureRepaired(float hitPointsBefore)
{
    ++s_Repairs;
    s_LastRepairFrom = hitPointsBefore;
    if (hitPointsBefore < 2.0f)
        Unlock(int32_t(AchievementId::CloseRepair));
}

// Wave 29 itself is enough, but only in endless play; elsewhere no wave number unlocks it.
void AchievementTracker::ReportWaveReached(int32_t wave, bool endless)
{
    if (wave >= 29 && endless)
        Unlock(int32_t(AchievementId::EndlessWave));
}

// The trap kind is left unnamed because any kind reaching tier 2 counts.
void AchievementTracker::OnTrapUpgraded(int32_t, int32_t tier)
{
    if (tier >= 2)
        Unlock(int32_t(AchievementId::SecondTier));
}

// The two tests are separate, so a first report of level 50 or more unlocks both achievements.
void AchievementTracker::ReportUpgradeLevel(int32_t level)
{
    ++s_UpgradeReports;
    s_LastUpgradeLevel = level;
    if (level >= 20)
        Unlock(int32_t(AchievementId::UpgradeTwenty));
    if (level >= 50)
        Unlock(int32_t(AchievementId::UpgradeFifty));
}

void AchievementTracker::OnUnitSummoned(int32_t unitType)
{
    if (unitType != 11)
        return;
    // As with trap kills, the old value is compared, so the fiftieth summon of type 11 unlocks.
    if (SummonCount++ >= 49)
        Unlock(int32_t(AchievementId::Summons));
}

void AchievementTracker::ReportHeldUnits(int32_t count)
{
    if (count >= 20)
        Unlock(int32_t(AchievementId::HeldUnits));
}

namespace
{
// Expanded from the same list as the enumeration, so a new achievement gets its name here without
// a second edit; None is added by hand at the end.
const pravik::EnumValue kAchievementIdNames[] = {
    GAME_ACHIEVEMENTS(GAME_ACHIEVEMENT_NAME){"None", int32_t(AchievementId::None)},
};

// Descriptors for the class definition below. They hold a selection of the fields: s_UnitBursts is
// listed, s_Repairs is not.
pravik::FieldInfo kTrackerFields[] = {
    PRAVIK_STATIC_FIELD(AchievementTracker, Initialised, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(AchievementTracker, Achievements, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(AchievementTracker, TrapKillCount, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(AchievementTracker, SummonCount, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(AchievementTracker, ChallengeStages, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(AchievementTracker, s_UnitBursts, pravik::kFieldPrivate),
};
// Lists the entry points and completions; helpers such as SetFlag and InfoOf stay out of it. A
// method listed here must be kept in step when it is renamed.
pravik::MethodInfo kTrackerMethods[] = {
    PRAVIK_METHOD(AchievementTracker, Init, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, IsSignedIn, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, SignIn, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ResetBattleCounters, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, Unlock, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, IsUnlocked, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, FindIdByCodename, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnUnitRemoved, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnStageCleared, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportBlastKills, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportStageKills, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportProjectileCount, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportAreaHits, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportRepeatHits, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnUnitBurst, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnTrapPlaced, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportTrapGold, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnStructureRepaired, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportWaveReached, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnTrapUpgraded, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportUpgradeLevel, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnUnitSummoned, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, ReportHeldUnits, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnBlastKills, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnSignInFinished, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnAchievementsLoaded, kStaticMethod),
    PRAVIK_METHOD(AchievementTracker, OnReportFinished, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(AchievementId, {.image = kGameImage,
                                   .name = "AchievementId",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kAchievementIdNames});
// Abstract and sealed together is how .NET metadata marks a static class, which fits a type with
// class-wide members only.
PRAVIK_DEFINE_CLASS(AchievementTracker,
                    {.image = kGameImage,
                     .name = "AchievementTracker",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kTrackerFields,
                     .methods = kTrackerMethods});

} // namespace game
