#pragma once
// The user data as the game data and the board read it: the progress (total
// experience and the stage results) and the permanent upgrade levels, under
// the manager's single instance. The manager's load and save cycle, the
// unlocks and the rest of the progress come with the player data.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/data/StageInfo.h"
#include "platform/pravik/Collections/Dictionary.h"

namespace game
{

class UserProgress final : public pravik::Object
{
    PRAVIK_OBJECT(UserProgress, pravik::Object)
public:
    void Ctor();

    // The saved result of a main stage, or null when it was never recorded.
    StageProgress* GetStageProgress(System::String* stageKey);
    // The player level of TotalExp (DataRepository.GetPlayerLevelForExp).
    int32_t GetPlayerLevel();

    int32_t TotalExp;
    System::Collections::Generic::Dictionary<System::String*, StageProgress*>* StageResults;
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

    System::Collections::Generic::Dictionary<TrapType, int32_t>* TrapLevels;
};

class UserDataManager final : public pravik::Object
{
    PRAVIK_OBJECT(UserDataManager, pravik::Object)
public:
    void Ctor();

    // The single instance's objects, or null while there is none.
    static UserProgress* get_Progress() { return s_Instance ? s_Instance->progress : nullptr; }
    static UserUpgrades* get_Upgrades() { return s_Instance ? s_Instance->upgrades : nullptr; }

    UserProgress* progress;
    UserUpgrades* upgrades;

    static UserDataManager* s_Instance;
};

} // namespace game
