#pragma once
// UserProgress: how far the player has come (total experience and so the
// player level, the gem balance, the best result of every stage, unlocked
// achievements, tutorials and mode announcements already shown), and
// AchievementRecord, one unlocked achievement. The user data manager owns
// the one instance, loads, migrates and saves it.
#include <cstdint>

#include "game/data/StageInfo.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

// What a recorded stage result gained over the record before it.
struct StageGain
{
    int32_t exp;
    int32_t gems;
};

class AchievementRecord final : public pravik::Object
{
    PRAVIK_OBJECT(AchievementRecord, pravik::Object)
public:
    // Locked, with the smallest moment as its time.
    void Ctor();

    // The unlock time as text: ISO 8601 in UTC ("2026-12-17T09:27:44Z").
    // Older saves wrote the device's general date-time text
    // ("12/17/2026 09:27:44", or with AM/PM); it is read too.
    static System::String* FormatTime(System::DateTime moment);
    // False when the text is in neither form.
    static bool ParseTime(System::String* text, System::DateTime* moment);
    static System::String* MinimumTime();

    bool isUnlocked;
    System::String* unlockTime; // never null once constructed
};

class UserProgress final : public pravik::Object
{
    PRAVIK_OBJECT(UserProgress, pravik::Object)
public:
    template <typename K, typename V> using Map = System::Collections::Generic::Dictionary<K, V>;
    using StageMap = Map<System::String*, StageProgress*>;

    // Every number 0, the maps empty, no stage chosen.
    void Ctor();

    int32_t get_TotalExp() { return TotalExp; }
    // The old total becomes the previous one, from which the stage map
    // animates the gain.
    void SetTotalExp(int32_t total)
    {
        PreviousTotalExp = TotalExp;
        TotalExp = total;
    }
    // The player level of TotalExp (DataRepository.GetPlayerLevelForExp).
    int32_t GetPlayerLevel();

    // The saved result of a main (or alternate-key) stage, or null when it
    // was never recorded.
    StageProgress* GetStageProgress(System::String* stageKey);
    StageProgress* GetAltStageProgress(System::String* stageKey);
    // A main record with at least one gem.
    bool HasClearedStage(System::String* stageKey);

    // Raise the stage's best record (made when missing) to the run's and
    // answer what it gained. The alternate record gains experience only over
    // both of its bests. Nothing is saved here.
    StageGain RecordStageResult(System::String* stageKey, int32_t gems, int32_t exp, int32_t runes,
                                bool endless);
    StageGain RecordAltStageResult(System::String* stageKey, int32_t gems, int32_t exp, int32_t runes,
                                   bool endless);

    // Every gem earned: the rewards of the levels reached and, for each
    // released stage of the game data with a main record of at least one
    // gem, its gems and its first-clear bonus.
    int32_t GetEarnedGems();
    int32_t SumClearRuneCounts();
    int32_t SumBestExp();

    // Once per number: unlocks with the moment's time and saves; a second
    // call changes nothing.
    void UnlockAchievement(int32_t achievement, System::DateTime moment);
    AchievementRecord* GetAchievement(int32_t achievement);

    bool IsTutorialPending(int32_t tutorial);
    void MarkTutorialShown(int32_t tutorial) { ShownTutorials->set_Item(tutorial, true); }
    bool IsModeSeen(int32_t mode);
    void MarkModeSeen(int32_t mode) { SeenModes->set_Item(mode, true); }

    int32_t TotalExp;
    int32_t PreviousTotalExp;
    int32_t DataVersion; // 4 once migrated
    int32_t RewardedLevel;
    int32_t Gems;
    int32_t Reserved; // kept, read by no rule
    int32_t TutorialStep;
    System::String* LastStageKey;
    Map<int32_t, bool>* ShownTutorials;
    Map<int32_t, bool>* SeenModes;
    StageMap* StageResults;
    Map<int32_t, AchievementRecord*>* Achievements;
    StageMap* AltStageResults;
};

} // namespace game
