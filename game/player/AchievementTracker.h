#pragma once
// AchievementTracker: decides when one of the game's 34 achievements is
// earned. Game code reports what it has just counted; the tracker compares
// it with the achievement's threshold, records the unlock in the saved
// progress, queues the unlock toast and mirrors it to the device's game
// services. At start-up it reads which achievements are already unlocked
// and, with game services, signs the player in and reconciles the saved
// state with the platform's in both directions.
//
// Everything is class-wide and runs on the main thread; the game services'
// completions arrive there too.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/plugins/GameMetadata.h"
#include "game/plugins/game_services/GameServices.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class AchievementInfo;

// The achievement numbers, from the one list of GameEnums.h; None (after
// the last) is "no achievement".
enum class AchievementId : int32_t
{
    GAME_ACHIEVEMENTS(GAME_ACHIEVEMENT_MEMBER) None,
};
// Saved progress and the platform's records number the achievements so.
static_assert(int32_t(AchievementId::None) == 34);
PRAVIK_ENUM(AchievementId);

class AchievementTracker final : public pravik::Object
{
    PRAVIK_OBJECT(AchievementTracker, pravik::Object)
public:
    template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;

    static constexpr int32_t kAchievementCount = int32_t(AchievementId::None);
    static constexpr const char* kSignedInPreference = "gameServicesSignedIn";
    static constexpr const char* kUnreportedLog = "Achievement unlocked without game services: ";
    // The five challenge stages' uniqueIDs, by challenge index.
    static const char* const kChallengeStageKeys[5];

    // Reads the unlocked flags from the saved progress once and, with game
    // services, starts the sign-in. Offline it never completes, so every
    // call starts over.
    static void Init();
    static bool IsSignedIn();
    static void SignIn();
    // A stage is (re)started.
    static void ResetBattleCounters();
    // Once per run of the application (see the .cpp for the rules).
    static void Unlock(int32_t achievement);
    static bool IsUnlocked(int32_t achievement);
    // AchievementId::None when no record carries the codename.
    static int32_t FindIdByCodename(System::String* codename);

    static void OnUnitRemoved(int32_t deathReason);
    static void OnStageCleared(int32_t livesLeft, Map<int32_t, bool>* activeModes, bool barricadePlaced,
                               bool structureDamaged, bool obstacleDestroyed, int32_t trapsPlaced,
                               int32_t specialsUsed);

    // Threshold reports.
    static void ReportBlastKills(int32_t count);
    static void ReportStageKills(int32_t count);
    static void ReportProjectileCount(int32_t count);
    static void ReportAreaHits(int32_t count);
    static void ReportRepeatHits(int32_t count);
    static void OnUnitBurst();
    static void OnTrapPlaced(int32_t trapKind, int32_t placedOfKind);
    static void ReportTrapGold(int32_t total);
    static void OnStructureRepaired(float hitPointsBefore);
    static void ReportWaveReached(int32_t wave, bool endless);
    static void OnTrapUpgraded(int32_t trapKind, int32_t tier);
    static void ReportUpgradeLevel(int32_t level);
    static void OnUnitSummoned(int32_t unitType);
    static void ReportHeldUnits(int32_t count);
    // The blast object's running count (ReportBlastKills).
    static void OnBlastKills(int32_t kills) { ReportBlastKills(kills); }

    // The game services' completions.
    static void OnSignInFinished(bool success);
    static void OnAchievementsLoaded(pravik::Array<Achievement*>* achievements);
    static void OnReportFinished(bool) {}

    // A scene is left: the running counts start again, the battle's with
    // them (a stage starts or restarts through a scene load).
    static void ResetCounters()
    {
        s_UnitBursts = 0;
        s_BlastKills = 0;
        ResetBattleCounters();
    }
    // Forgets everything of this run (start-up, and tests).
    static void Reset();

    static bool Initialised;
    static uint64_t s_Unlocked; // a bit per achievement known unlocked this run
    static Map<int32_t, AchievementInfo*>* Achievements;
    static int32_t TrapKillCount; // deaths with reason 3 this battle
    static int32_t SummonCount;   // units of type 11 summoned this battle
    static Map<System::String*, int32_t>* ChallengeStages;

    static int32_t s_UnitBursts; // this scene's reports
    static int32_t s_Repairs;
    static float s_LastRepairFrom;
    static int32_t s_BlastKills;     // the blast counts of this scene
    static int32_t s_UpgradeReports; // upgrade levels reported this run
    static int32_t s_LastUpgradeLevel;

private:
    static AchievementInfo* InfoOf(int32_t achievement);
    static void SetFlag(int32_t achievement);
    static void ReportToServices(System::String* codename);

    static AuthenticationCompletion* s_SignInCallback;
    static LoadAchievementsCompletion* s_LoadedCallback;
    static ReportProgressCompletion* s_UnlockReportCallback;
    static ReportProgressCompletion* s_ResyncReportCallback;
};

} // namespace game
