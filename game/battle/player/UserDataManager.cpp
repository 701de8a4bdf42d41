#include "game/battle/player/UserDataManager.h"

#include "game/data/DataRepository.h"

namespace game
{

UserDataManager* UserDataManager::s_Instance = nullptr;

void UserProgress::Ctor()
{
    StageResults = pravik::New<System::Collections::Generic::Dictionary<System::String*, StageProgress*>>();
}

StageProgress* UserProgress::GetStageProgress(System::String* stageKey)
{
    StageProgress* result = nullptr;
    if (stageKey != nullptr && StageResults != nullptr)
        StageResults->TryGetValue(stageKey, &result);
    return result;
}

int32_t UserProgress::GetPlayerLevel()
{
    return DataRepository::GetPlayerLevelForExp(TotalExp);
}

void UserUpgrades::Ctor()
{
    TrapLevels = pravik::New<System::Collections::Generic::Dictionary<TrapType, int32_t>>();
    for (int32_t kind = 0; kind < kTrapTypeCount; ++kind)
    {
        if (TrapType(kind) != TrapType::None)
            TrapLevels->Add(TrapType(kind), 1);
    }
}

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

void UserUpgrades::SetTrapLevel(TrapType kind, int32_t level)
{
    TrapLevels->set_Item(kind, level);
}

void UserDataManager::Ctor()
{
    progress = pravik::New<UserProgress>();
    upgrades = pravik::New<UserUpgrades>();
}

namespace
{

pravik::FieldInfo kUserProgressFields[] = {
    PRAVIK_FIELD(UserProgress, TotalExp, pravik::kFieldPublic),
    PRAVIK_FIELD(UserProgress, StageResults, pravik::kFieldPublic),
};
pravik::MethodInfo kUserProgressMethods[] = {
    PRAVIK_CTOR(UserProgress, kPublicMethod),
    PRAVIK_METHOD(UserProgress, GetStageProgress, kPublicMethod),
    PRAVIK_METHOD(UserProgress, GetPlayerLevel, kPublicMethod),
};
pravik::FieldInfo kUpgradesFields[] = {PRAVIK_FIELD(UserUpgrades, TrapLevels, pravik::kFieldPublic)};
pravik::MethodInfo kUpgradesMethods[] = {
    PRAVIK_CTOR(UserUpgrades, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, GetUpgradeLevel, kPublicMethod),
    PRAVIK_METHOD(UserUpgrades, SetTrapLevel, kPublicMethod),
};
pravik::FieldInfo kManagerFields[] = {
    PRAVIK_FIELD(UserDataManager, progress, pravik::kFieldPrivate),
    PRAVIK_FIELD(UserDataManager, upgrades, pravik::kFieldPrivate),
};
pravik::MethodInfo kManagerMethods[] = {
    PRAVIK_CTOR(UserDataManager, kPublicMethod),
    PRAVIK_METHOD(UserDataManager, get_Progress, kStaticAccessor),
    PRAVIK_METHOD(UserDataManager, get_Upgrades, kStaticAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(UserProgress, {.image = kGameImage,
                                   .name = "UserProgress",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .fields = kUserProgressFields,
                                   .methods = kUserProgressMethods});
PRAVIK_DEFINE_CLASS(UserUpgrades, {.image = kGameImage,
                                   .name = "UserUpgrades",
                                   .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                   .fields = kUpgradesFields,
                                   .methods = kUpgradesMethods});
PRAVIK_DEFINE_CLASS(UserDataManager, {.image = kGameImage,
                                      .name = "UserDataManager",
                                      .fields = kManagerFields,
                                      .methods = kManagerMethods});

} // namespace game
