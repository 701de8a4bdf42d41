/*
 * Describes the game data's enumerations to the runtime and turns their values back into text. The
 * name tables pair a member's text with its number, the registrations attach each table to its
 * type, and EnumMemberName reads it back through the type's class record. Apart from the
 * achievements, the rows are written by hand, so a member added or renumbered in the header must
 * be changed here too; the compiler does not compare the two.
 */
#include "game/data/GameEnums.h"

#include <string>

namespace game
{

namespace
{
const pravik::EnumValue kTrapTypeNames[] = {
    {"Spikes", 0},     {"Arrow", 1},      {"Barricade", 2}, {"Blast", 3},     {"Grinder", 4},
    {"Flame", 5},      {"WallPress", 6},  {"Turrets", 7},   {"Crossbow", 8},  {"Mortar", 9},
    {"Frost", 10},     {"SlowField", 11}, {"Fortune", 12},  {"Barracks", 13}, {"Vortex", 14},
    {"Lightning", 15}, {"Push", 16},      {"Crusher", 17},  {"Garrison", 18}, {"Blade", 19},
    {"Tar", 20},       {"Bounty", 21},    {"Saw", 22},      {"Magnet", 23},   {"None", 24},
};
const pravik::EnumValue kSpellTypeNames[] = {
    {"Fireball", 0}, {"Frost", 1}, {"Meteor", 2}, {"Repair", 3}, {"Summon", 4},
    {"Haste", 5},    {"Quake", 6}, {"Boost", 7},  {"None", 8},
};
// The numbers jump from 7 to 25 and 30, so a row's position is not its value.
const pravik::EnumValue kEntityTypeNames[] = {
    {"Goblin", 0}, {"Orc", 1},    {"Bat", 2},  {"Skeleton", 3}, {"Troll", 4},
    {"Wisp", 5},   {"Knight", 6}, {"Mage", 7}, {"Boss", 25},    {"Soldier", 30},
};
const pravik::EnumValue kModeTypeNames[] = {
    {"Casual", 0},        {"Swarm", 1},    {"Hardy", 2},          {"Swift", 3},        {"Elite", 4},
    {"Lean", 5},          {"Fury", 6},     {"LimitedLoadout", 7}, {"Regeneration", 8}, {"SlowSpells", 9},
    {"HalfUpgrades", 10}, {"Endless", 11}, {"Ironman", 12},
};
const pravik::EnumValue kBonusTypeNames[] = {
    {"StartGold", 0}, {"KillGold", 1}, {"TrapDamage", 2}, {"SpellCooldown", 3}, {"ExtraLife", 4},
};
// Expanded from the header's list with the enumerators' own numbers, so a new achievement gets its
// row without an edit here.
const pravik::EnumValue kAchievementTypeNames[] = {GAME_ACHIEVEMENTS(GAME_ACHIEVEMENT_NAME)};
} // namespace

// #Type becomes the registered name, so pass the bare enumeration name.
#define GAME_DEFINE_ENUM(Type, names)                                                                        \
    PRAVIK_DEFINE_ENUM(Type, {.image = kGameImage,                                                           \
                              .name = #Type,                                                                 \
                              .flags = pravik::kTypePublic | pravik::kTypeSerializable,                      \
                              .enumBase = &pravik::ClassOf<int32_t>,                                         \
                              .enumValues = names})
GAME_DEFINE_ENUM(TrapType, kTrapTypeNames);
GAME_DEFINE_ENUM(SpellType, kSpellTypeNames);
GAME_DEFINE_ENUM(EntityType, kEntityTypeNames);
GAME_DEFINE_ENUM(ModeType, kModeTypeNames);
GAME_DEFINE_ENUM(BonusType, kBonusTypeNames);
GAME_DEFINE_ENUM(AchievementType, kAchievementTypeNames);
#undef GAME_DEFINE_ENUM

// The class record is dereferenced unchecked, so it must not be null.
System::String* EnumMemberName(pravik::ClassInfo* enumeration, int64_t value)
{
    for (const pravik::EnumValue& member : enumeration->decl.enumValues)
    {
        // Compares values rather than indexing: EntityType 25 matches the ninth row and gives
        // "Boss".
        if (member.value == value)
            return System::String::New(member.name);
    }
    // EntityType 8, for example, matches no row and gives "8".
    return System::String::New(std::to_string(value));
}

} // namespace game
