/*
 * Describes five plain record classes to the runtime so that the JSON reader can fill their public
 * fields. Each class has one table of fields and one of methods, and GAME_DEFINE_RECORD ties the
 * pair to the class. A member added in the header needs a row here before a document can supply
 * it. The methods listed are the parameterless constructors, which set nothing, so a new record
 * starts with the zeroes and nulls of its allocation.
 */
#include "game/data/GameRecords.h"

#include "game/data/RecordMetadata.h"

namespace game
{

namespace
{

// unlockCondition refers to another object and stays null for a spell without a condition, so
// readers of the record must test it.
pravik::FieldInfo kGameRecordsSpellFields[] = {
    PRAVIK_FIELD(SpellInfo, index, kRecordField),
    PRAVIK_FIELD(SpellInfo, name, kRecordField),
    PRAVIK_FIELD(SpellInfo, desc, kRecordField),
    PRAVIK_FIELD(SpellInfo, bonus, kRecordField),
    PRAVIK_FIELD(SpellInfo, icon, kRecordField),
    PRAVIK_FIELD(SpellInfo, previewSprite, kRecordField),
    PRAVIK_FIELD(SpellInfo, price, kRecordField),
    PRAVIK_FIELD(SpellInfo, cooldown, kRecordField),
    PRAVIK_FIELD(SpellInfo, unlockCondition, kRecordField),
    PRAVIK_FIELD(SpellInfo, actionType, kRecordField),
};
pravik::MethodInfo kGameRecordsSpellMethods[] = {PRAVIK_CTOR(SpellInfo, kPublicMethod)};
// name is an array of text keys here, not the single string the other records have, so its value
// in the document is a list.
pravik::FieldInfo kEntityFields[] = {
    PRAVIK_FIELD(EntityInfo, index, kRecordField), PRAVIK_FIELD(EntityInfo, name, kRecordField),
    PRAVIK_FIELD(EntityInfo, gold, kRecordField),  PRAVIK_FIELD(EntityInfo, exp, kRecordField),
    PRAVIK_FIELD(EntityInfo, desc, kRecordField),
};
pravik::MethodInfo kEntityMethods[] = {PRAVIK_CTOR(EntityInfo, kPublicMethod)};
pravik::FieldInfo kModeFields[] = {
    PRAVIK_FIELD(ModeInfo, name, kRecordField),
    PRAVIK_FIELD(ModeInfo, desc, kRecordField),
    PRAVIK_FIELD(ModeInfo, expMultiplier, kRecordField),
    PRAVIK_FIELD(ModeInfo, icon, kRecordField),
    PRAVIK_FIELD(ModeInfo, unlockCondition, kRecordField),
};
pravik::MethodInfo kModeMethods[] = {PRAVIK_CTOR(ModeInfo, kPublicMethod)};
pravik::FieldInfo kBonusFields[] = {
    PRAVIK_FIELD(BonusInfo, name, kRecordField),       PRAVIK_FIELD(BonusInfo, icon, kRecordField),
    PRAVIK_FIELD(BonusInfo, desc, kRecordField),       PRAVIK_FIELD(BonusInfo, intValue, kRecordField),
    PRAVIK_FIELD(BonusInfo, floatValue, kRecordField),
};
// GetUpgradeCost has no row: it is a C++ helper that reads no field of the record, and it is not
// reachable through this table.
pravik::MethodInfo kGameRecordsBonusMethods[] = {PRAVIK_CTOR(BonusInfo, kPublicMethod)};
pravik::FieldInfo kAchievementFields[] = {
    PRAVIK_FIELD(AchievementInfo, name, kRecordField),
    PRAVIK_FIELD(AchievementInfo, desc, kRecordField),
    PRAVIK_FIELD(AchievementInfo, iconSpriteName, kRecordField),
    PRAVIK_FIELD(AchievementInfo, codename, kRecordField),
    PRAVIK_FIELD(AchievementInfo, isIngameAchievement, kRecordField),
    PRAVIK_FIELD(AchievementInfo, isHidden, kRecordField),
};
pravik::MethodInfo kAchievementMethods[] = {PRAVIK_CTOR(AchievementInfo, kPublicMethod)};
} // namespace

// The macro makes the metadata name from the class name, so renaming a class also changes the name
// the runtime knows it by.
GAME_DEFINE_RECORD(SpellInfo, kGameRecordsSpellFields, kGameRecordsSpellMethods);
GAME_DEFINE_RECORD(EntityInfo, kEntityFields, kEntityMethods);
GAME_DEFINE_RECORD(ModeInfo, kModeFields, kModeMethods);
GAME_DEFINE_RECORD(BonusInfo, kBonusFields, kGameRecordsBonusMethods);
GAME_DEFINE_RECORD(AchievementInfo, kAchievementFields, kAchievementMethods);

} // namespace game
