#pragma once
// The smaller records of the game data: spells, unit kinds, modes, global
// bonuses and achievements. Plain data read from their documents.
#include <cstdint>

#include "game/data/GameEnums.h"
#include "game/data/UnlockCondition.h"
#include "platform/pravik/Array.h"

namespace game
{

class SpellInfo final : public pravik::Object
{
    PRAVIK_OBJECT(SpellInfo, pravik::Object)
public:
    void Ctor() {}

    SpellType index;
    System::String* name;  // text key
    System::String* desc;  // text key
    System::String* bonus; // text key of the bonus line
    System::String* icon;
    System::String* previewSprite;
    int32_t price;
    float cooldown;                   // seconds, before upgrades
    UnlockCondition* unlockCondition; // may be null
    // 0: placed on a free floor cell; 1, 2: cast on a tile the spell tests;
    // anything else: any tile.
    int32_t actionType;
};

class EntityInfo final : public pravik::Object
{
    PRAVIK_OBJECT(EntityInfo, pravik::Object)
public:
    void Ctor() {}

    EntityType index;
    pravik::Array<System::String*>* name; // text keys; a unit shows the one at its name index
    int32_t gold;
    int32_t exp;
    System::String* desc; // text key
};

class ModeInfo final : public pravik::Object
{
    PRAVIK_OBJECT(ModeInfo, pravik::Object)
public:
    void Ctor() {}

    System::String* name; // text key
    System::String* desc; // text key
    float expMultiplier;
    System::String* icon;
    UnlockCondition* unlockCondition; // may be null
};

class BonusInfo final : public pravik::Object
{
    PRAVIK_OBJECT(BonusInfo, pravik::Object)
public:
    void Ctor() {}

    // The step from level k to k + 1 costs k gems; bonuses have no maximum.
    int32_t GetUpgradeCost(int32_t level) { return level; }

    System::String* name; // text key
    System::String* icon;
    System::String* desc; // text key
    int32_t intValue;
    float floatValue;
};

class AchievementInfo final : public pravik::Object
{
    PRAVIK_OBJECT(AchievementInfo, pravik::Object)
public:
    void Ctor() {}

    System::String* name; // text key
    System::String* desc; // text key
    System::String* iconSpriteName;
    System::String* codename; // the game services' identifier
    bool isIngameAchievement;
    bool isHidden;
};

} // namespace game
