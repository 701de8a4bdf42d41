/*
 * Keeps the player's stage results, upgrade levels and active modes in memory, held in three parts
 * by one manager that is made on first use. Recording a stage result raises the stored bests and
 * returns only the gain over them, so repeating a stage without improvement yields nothing.
 * Looking up an upgrade level adds a missing entry at level 1, so even a read can change the data.
 */
#include "game/battle/player/UserDataManager.h"

#include <algorithm>

#include "game/data/DataRepository.h"
#include "game/flow/LayoutEntry.h"

namespace game
{

UserDataManager* UserDataManager::s_Instance = nullptr;
StageInfo* UserDataManager::s_CurrentStage = nullptr;
System::String* UserDataManager::OverrideKey = nullptr;
bool UserDataManager::OverrideFlag = false;
int32_t UserDataManager::s_SaveCount = 0;

namespace
{
using StageMap = System::Collections::Generic::Dictionary<System::String*, StageProgress*>;

// A null map, a null key and a missing entry all come back as null, so callers have one case to
// test.
StageProgress* Find(StageMap* map, System::String* stageKey)
{
    StageProgress* result = nullptr;
    if (stageKey != nullptr && map != nullptr)
        map->TryGetValue(stageKey, &result);
    return result;
}

// The key must not be null here: Find answers null for it, and the key would then go on to Add.
StageProgress* FindOrAdd(StageMap* map, System::String* stageKey)
{
    StageProgress* record = Find(map, stageKey);
    if (record == nullptr)
    {
        record = pravik::New<StageProgress>();
        pravik::NotNull(map)->Add(stageKey, record);
    }
    return record;
}

// The steps both records share but the experience.
int32_t RaiseGemsAndRunes(StageProgress* record, int32_t gems, int32_t runes)
{
    // Only the part above the stored best counts as gained: with 2 gems stored, a result of 3
    // gains 1 and a result of 1 gains nothing and leaves the record alone.
    int32_t gained = 0;
    const int32_t gemWithRuneBefore = record->gemWithRune;
    if (gems > record->gem)
    {
        gained = gems - record->gem;
        record->gem = gems;
    }
    if (runes > record->clearRuneCount)
        record->clearRuneCount = runes;
    // Tracks the best gem count of a run that also had a rune, so it can lag behind gem. Starting
    // from zero, 3 gems without a rune and then 2 gems with one leave gem at 3 and gemWithRune at
    // 2.
    if (runes >= 1 && gems > gemWithRuneBefore)
        record->gemWithRune = gems;
    return gained;
}
} // namespace

void UserProgress::Ctor()
{
    StageResults = pravik::New<StageMap>();
    AltStageResults = pravik::New<StageMap>();
}

StageProgress* UserProgress::GetStageProgress(System::String* stageKey)
{
    return Find(StageResults, stageKey);
}

StageProgress* UserProgress::GetAltStageProgress(System::String* stageKey)
{
    return Find(AltStageResults, stageKey);
}

// Normal and endless runs each have their own best, and the gain is measured against that one.
// With a maxEXP of 500, a normal run of 650 gains 150, while a first endless run of 400 gains all
// 400.
StageGain UserProgress::RecordStageResult(System::String* stageKey, int32_t gems, int32_t exp, int32_t runes,
                                          bool endless)
{
    StageProgress* record = FindOrAdd(StageResults, stageKey);
    StageGain gain{0, RaiseGemsAndRunes(record, gems, runes)};
    // A reference, so assigning to best writes into the record itself.
    int32_t& best = endless ? record->maxEndlessEXP : record->maxEXP;
    if (exp > best)
    {
        gain.exp = exp - best;
        best = exp;
    }
    return gain;
}

// Unlike RecordStageResult, measures the experience gain against the higher of the two bests.
StageGain UserProgress::RecordAltStageResult(System::String* stageKey, int32_t gems, int32_t exp,
                                             int32_t runes, bool endless)
{
    StageProgress* record = FindOrAdd(AltStageResults, stageKey);
    StageGain gain{0, RaiseGemsAndRunes(record, gems, runes)};
    // Has to be taken before best is raised below, or the gain would always be lost. With bests of
    // 500 normal and 300 endless, an endless run of 450 gains nothing but still raises
    // maxEndlessEXP to 450.
    const int32_t bestOfBoth = std::max(record->maxEXP, record->maxEndlessEXP);
    if (exp > bestOfBoth)
        gain.exp = exp - bestOfBoth;
    int32_t& best = endless ? record->maxEndlessEXP : record->maxEXP;
    best = std::max(best, exp);
    return gain;
}

void UserUnlocks::Ctor()
{
    ActiveModes = pravik::New<System::Collections::Generic::Dictionary<int32_t, bool>>();
    for (int32_t mode = 0; mode <= int32_t(ModeType::Ironman); ++mode)
    {
        // Ironman gets no entry, and IsModeActive reports a mode without an entry as off.
        if (ModeType(mode) != ModeType::Ironman)
            ActiveModes->Add(mode, false);
    }
    SelectedSpell = int32_t(SpellType::None);
    RetryLayout = nullptr;
}

bool UserUnlocks::IsModeActive(ModeType mode)
{
    bool on = false;
    return ActiveModes != nullptr && ActiveModes->TryGetValue(int32_t(mode), &on) && on;
}

// Multiplies the factors of all active modes: 1.5 and 2 together give 3, and with none active the
// result is 1. Each active mode must have its info in the game data.
float UserUnlocks::GetExpMultiplier()
{
    float product = 1.0f;
    if (ActiveModes == nullptr)
        return product;
    for (auto entry : *ActiveModes)
    {
        if (entry.value)
            product *= pravik::NotNull(DataRepository::GetModeInfo(ModeType(entry.key)))->expMultiplier;
    }
    return product;
}

UserDataManager* UserDataManager::get_Instance()
{
    if (s_Instance == nullptr)
        s_Instance = pravik::New<UserDataManager>();
    return s_Instance;
}

// The level is worked out from TotalExp on every call, so there is no stored level to keep in
// step.
int32_t UserProgress::GetPlayerLevel()
{
    return DataRepository::GetPlayerLevelForExp(TotalExp);
}

// Every trap kind starts at level 1. BonusLevels starts empty and is filled by GetStoredBonusLevel
// as bonuses are asked for.
void UserUpgrades::Ctor()
{
    TrapLevels = pravik::New<System::Collections::Generic::Dictionary<TrapType, int32_t>>();
    for (int32_t kind = 0; kind < kTrapTypeCount; ++kind)
    {
        if (TrapType(kind) != TrapType::None)
            TrapLevels->Add(TrapType(kind), 1);
    }
    BonusLevels = pravik::New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
}

// A kind without an entry is stored at level 1 before it is returned, so do not call this while
// iterating over TrapLevels.
int32_t UserUpgrades::GetUpgradeLevel(TrapType kind)
{
    int32_t level = 0;
    if (!TrapLevels->TryGetValue(kind, &level))
    {
        level = 1;
        TrapLevels->Add(kind, level);
    }
    return level;
}

// Replaces the level or adds the entry, without checking the range.
void UserUpgrades::SetTrapLevel(TrapType kind, int32_t level)
{
    TrapLevels->set_Item(kind, level);
}

// The same rule as GetUpgradeLevel: the first question about a bonus creates it at level 1.
int32_t UserUpgrades::GetStoredBonusLevel(int32_t bonus)
{
    int32_t level = 0;
    if (!BonusLevels->TryGetValue(bonus, &level))
    {
        level = 1;
        BonusLevels->Add(bonus, level);
    }
    return level;
}

// All three parts are made together, so a manager does not exist with only some of them.
void UserDataManager::Ctor()
{
    progress = pravik::New<UserProgress>();
    upgrades = pravik::New<UserUpgrades>();
    unlocks = pravik::New<UserUnlocks>();
}

namespace
{

pravik::FieldInfo kUserProgressFields[] = {
    PRAVIK_FIELD(UserProgress, TotalExp, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, PreviousTotalExp, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, Gems, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, StageResults, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, AltStageResults, pravik::kFieldPublic),
};
pravik::FieldInfo kUnlocksFields[] = {
    PRAVIK_FIELD(UserUnlocks, ActiveModes, pravik::kFieldPublic),
    PRAVIK_FIELD(UserUnlocks, SelectedSpell, pravik::kFieldPublic),
    PRAVIK_FIELD(UserUnlocks, RetryLayout, pravik::kFieldPublic),
};
pravik::MethodInfo kUnlocksMethods[] = {PRAVIK_CTOR(UserUnlocks, kPublicMethod)};
pravik::MethodInfo kUserProgressMethods[] = {
    PRAVIK_CTOR(UserProgress, kPublicMethod),
    PRAVIK_METHOD(UserProgress, GetStageProgress, kPublicMethod),
    PRAVIK_METHOD(UserProgress, GetPlayerLevel, kPublicMethod),
};
pravik::FieldInfo kUpgradesFields[] = {PRAVIK_FIELD(UserUpgrades, TrapLevels, pravik::kFieldPublic),
                                       PRAVIK_FIELD(UserUpgrades, BonusLevels, pravik::kFieldPublic)};
pravik::MethodInfo kUpgradesMethods[] = {
    PRAVIK_CTOR(UserUpgrades, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, GetUpgradeLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, SetTrapLevel, kPublicMethod),
};
pravik::FieldInfo kManagerFields[] = {
    PRAVIK_FIELD(UserDataManager, progress, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserDataManager, upgrades, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserDataManager, unlocks, pravik::kFieldPrivate),
};
pravik::MethodInfo kManagerMethods[] = {
    PRAVIK_CTOR(UserDataManager, kPublicMethod),
    PRAVIK_METHOD(UserDataManager, get_Progress, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, get_Upgrades, kStaticAccessor),
};
} // namespace

// This class and the next two are marked serializable, as they hold the player's data.
PRAVIK_DEFINE_CLASS(UserProgress, {.image = kGameImage,
                                   .name = "UserProgress",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .fields = kUserProgressFields,
                                   .methods = kUserProgressMethods});
PRAVIK_DEFINE_CLASS(UserUnlocks, {.image = kGameImage,
                                  .name = "UserUnlocks",
                                  .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                  .fields = kUnlocksFields,
                                  .methods = kUnlocksMethods});
PRAVIK_DEFINE_CLASS(UserUpgrades, {.image = kGameImage,
                                   .name = "UserUpgrades",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .fields = kUpgradesFields,
                                   .methods = kUpgradesMethods});
// Carries no serializable flag of its own, unlike the three parts it holds.
PRAVIK_DEFINE_CLASS(UserDataManager, {.image = kGameImage,
                                      .name = "UserDataManager",
                                      .fields = kManagerFields,
                                      .methods = kManagerMethods});

} // namespace game
