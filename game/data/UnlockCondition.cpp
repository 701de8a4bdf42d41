/*
 * Decides whether a player has earned something, by level first and then by an optional cleared
 * stage, and lists the record's fields and methods for its class definition. Missing user data
 * does not fail: it stands for a player with no experience and no stage progress.
 */
#include "game/data/UnlockCondition.h"

#include "game/data/DataRepository.h"
#include "game/data/RecordMetadata.h"
#include "game/player/UserDataManager.h"

namespace game
{

bool UnlockCondition::IsMet()
{
    UserProgress* progress = UserDataManager::get_Progress();
    const int32_t playerLevel =
        progress ? progress->GetPlayerLevel() : DataRepository::GetPlayerLevelForExp(0);
    if (playerLevel < level)
        return false;
    // The level alone decides here. At a required level of 5, a level 4 player has already been
    // refused above, cleared stage or not.
    if (System::String::IsNullOrEmpty(stage))
        return true;
    StageProgress* result = progress ? progress->GetStageProgress(stage) : nullptr;
    return result != nullptr && result->gem >= 1;
}

namespace
{
pravik::FieldInfo kUnlockConditionFields[] = {
    PRAVIK_FIELD(UnlockCondition, level, pravik::kFieldPublic),
    PRAVIK_FIELD(UnlockCondition, stage, pravik::kFieldPublic),
};
pravik::MethodInfo kUnlockConditionMethods[] = {
    PRAVIK_CTOR(UnlockCondition, kPublicMethod),
    PRAVIK_METHOD(UnlockCondition, IsMet, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(UnlockCondition, {.image = kGameImage,
                                      .name = "UnlockCondition",
                                      .flags = kRecordFlags,
                                      .fields = kUnlockConditionFields,
                                      .methods = kUnlockConditionMethods});

} // namespace game
