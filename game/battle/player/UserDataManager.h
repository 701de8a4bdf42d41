#pragma once
// The user data as the game data and the board read it: the progress (total
// experience and the stage results) and the permanent upgrade levels, under
// the manager's single instance. The manager's load and save cycle, the
// unlocks and the rest of the progress come with the player data.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/data/StageInfo.h"
#include "platform/pravik/Collections/Dictionary.h"
#include "platform/pravik/Collections/List.h"

namespace game
{

class LayoutEntry;

// What a recorded stage result gained over the record before it.
struct StageGain
{
    int32_t exp;
    int32_t gems;
};

class UserProgress final : public pravik::Object
{
    PRAVIK_OBJECT(UserProgress, pravik::Object)
public:
    void Ctor();

    // The saved result of a main stage, or null when it was never recorded.
    StageProgress* GetStageProgress(System::String* stageKey);
    StageProgress* GetAltStageProgress(System::String* stageKey);
    // The player level of TotalExp (DataRepository.GetPlayerLevelForExp).
    int32_t GetPlayerLevel();
    void SetTotalExp(int32_t total)
    {
        PreviousTotalExp = TotalExp;
        TotalExp = total;
    }

    // Raise the stage's best record (made when missing) to the run's and
    // answer what it gained. The alternate record gains experience only over
    // both of its bests.
    StageGain RecordStageResult(System::String* stageKey, int32_t gems, int32_t exp, int32_t runes,
                                bool endless);
    StageGain RecordAltStageResult(System::String* stageKey, int32_t gems, int32_t exp, int32_t runes,
                                   bool endless);

    int32_t TotalExp;
    int32_t PreviousTotalExp;
    int32_t Gems;
    System::Collections::Generic::Dictionary<System::String*, StageProgress*>* StageResults;
    System::Collections::Generic::Dictionary<System::String*, StageProgress*>* AltStageResults;
};

// The choices made before a stage: the run modes switched on, the spell
// taken along and the layout to rebuild on a retry.
class UserUnlocks final : public pravik::Object
{
    PRAVIK_OBJECT(UserUnlocks, pravik::Object)
public:
    // Every mode but 12 off, no spell (8), no layout.
    void Ctor();

    bool IsModeActive(ModeType mode);
    void SetModeActive(ModeType mode, bool on) { ActiveModes->set_Item(int32_t(mode), on); }
    // The product of the expMultiplier of every active mode (1 with none).
    float GetExpMultiplier();

    System::Collections::Generic::Dictionary<int32_t, bool>* ActiveModes;
    int32_t SelectedSpell;
    System::Collections::Generic::List<LayoutEntry*>* RetryLayout; // null while none is kept
};

class UserUpgrades final : public pravik::Object
{
    PRAVIK_OBJECT(UserUpgrades, pravik::Object)
public:
    // Every trap kind but None at level 1.
    void Ctor();

    // The kind's level (an entry at 1 is added when it has none).
    int32_t GetUpgradeLevel(TrapType kind);
    void SetTrapLevel(TrapType kind, int32_t level);
    // The bonus's stored level (an entry at 1 is added when it has none).
    int32_t GetStoredBonusLevel(int32_t bonus);
    void SetBonusLevel(int32_t bonus, int32_t level) { BonusLevels->set_Item(bonus, level); }

    System::Collections::Generic::Dictionary<TrapType, int32_t>* TrapLevels;
    System::Collections::Generic::Dictionary<int32_t, int32_t>* BonusLevels;
};

class UserDataManager final : public pravik::Object
{
    PRAVIK_OBJECT(UserDataManager, pravik::Object)
public:
    void Ctor();

    // The single instance's objects, or null while there is none.
    static UserProgress* get_Progress() { return s_Instance ? s_Instance->progress : nullptr; }
    static UserUpgrades* get_Upgrades() { return s_Instance ? s_Instance->upgrades : nullptr; }
    static UserUnlocks* get_Unlocks() { return s_Instance ? s_Instance->unlocks : nullptr; }
    // Made on first use.
    static UserDataManager* get_Instance();
    static StageInfo* get_CurrentStage() { return s_CurrentStage; }
    static void set_CurrentStage(StageInfo* stage) { s_CurrentStage = stage; }
    static bool HasOverrideKey() { return !System::String::IsNullOrEmpty(OverrideKey); }
    // Counts the saves asked for; the writing comes with the save cycle.
    static void Save() { ++s_SaveCount; }

    UserProgress* progress;
    UserUpgrades* upgrades;
    UserUnlocks* unlocks;

    static UserDataManager* s_Instance;
    static StageInfo* s_CurrentStage;
    static System::String* OverrideKey;
    static bool OverrideFlag;
    static int32_t s_SaveCount;
};

} // namespace game
