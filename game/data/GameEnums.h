#pragma once
// The key enumerations of the game data: each 4 bytes, with its member names
// as the data documents write them (the JSON reader takes a member's name or
// its number).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"

namespace game
{

// Trap kinds; None (24) means no trap. Barricade (2) is the blocking kind.
enum class TrapType : int32_t
{
    Spikes = 0,
    Arrow = 1,
    Barricade = 2,
    Blast = 3,
    Grinder = 4,
    Flame = 5,
    WallPress = 6,
    Turrets = 7,
    Crossbow = 8,
    Mortar = 9,
    Frost = 10,
    SlowField = 11,
    Fortune = 12,
    Barracks = 13,
    Vortex = 14,
    Lightning = 15,
    Push = 16,
    Crusher = 17,
    Garrison = 18,
    Blade = 19,
    Tar = 20,
    Bounty = 21,
    Saw = 22,
    Magnet = 23,
    None = 24,
};
PRAVIK_ENUM(TrapType);
inline constexpr int32_t kTrapTypeCount = 25;

// Player spells; None (8) is the kind a spell object has before its prefab
// gives it one.
enum class SpellType : int32_t
{
    Fireball = 0,
    Frost = 1,
    Meteor = 2,
    Repair = 3,
    Summon = 4,
    Haste = 5,
    Quake = 6,
    Boost = 7,
    None = 8,
};
PRAVIK_ENUM(SpellType);

// Unit kinds; Boss (25) makes a wave a boss wave.
enum class EntityType : int32_t
{
    Goblin = 0,
    Orc = 1,
    Bat = 2,
    Skeleton = 3,
    Troll = 4,
    Wisp = 5,
    Knight = 6,
    Mage = 7,
    Boss = 25,
    Soldier = 30,
};
PRAVIK_ENUM(EntityType);

// Optional game modes (the user's map of active modes has the same keys).
enum class ModeType : int32_t
{
    Casual = 0,
    Swarm = 1,
    Hardy = 2,
    Swift = 3,
    Elite = 4,
    Lean = 5,
    Fury = 6,
    LimitedLoadout = 7,
    Regeneration = 8,
    SlowSpells = 9,
    HalfUpgrades = 10,
    Endless = 11,
    Ironman = 12,
};
PRAVIK_ENUM(ModeType);

enum class BonusType : int32_t
{
    StartGold = 0,
    KillGold = 1,
    TrapDamage = 2,
    SpellCooldown = 3,
    ExtraLife = 4,
};
PRAVIK_ENUM(BonusType);

// The achievements by number, as the tracker counts them (AchievementId):
// the documents key their records by these names.
enum class AchievementType : int32_t
{
    TrapKill = 0,
    BlastKills = 1,
    FellOff = 2,
    LastLife = 3,
    EarlyWaves = 4,
    EightModes = 5,
    StageKills = 6,
    BurstCount = 7,
    AreaHits = 8,
    RepeatHits = 9,
    UnitBurst = 10,
    Summons = 11,
    FiveOfAKind = 12,
    UpgradeTwenty = 13,
    BountyGold = 14,
    PlayerLevel = 15,
    SecondTier = 16,
    EndlessWave = 17,
    CloseRepair = 18,
    WanderingCrowd = 19,
    HeldUnits = 20,
    TrapKillFifty = 21,
    TenModes = 22,
    UpgradeFifty = 23,
    TramplerFirstForm = 24,
    TransformerSecondForm = 25,
    EveryStageGem = 26,
    NoBarricade = 27,
    NoObstacleLost = 28,
    NoStructureDamage = 29,
    SacrificialPit = 30,
    NoTraps = 31,
    EveryStageRunes = 32,
    NoSpecials = 33,
};
PRAVIK_ENUM(AchievementType);

// The member name of an enumeration value, as the text keys are formatted;
// a value without a member gives its decimal number.
System::String* EnumMemberName(pravik::ClassInfo* enumeration, int64_t value);
template <typename E> System::String* EnumMemberName(E value)
{
    return EnumMemberName(pravik::ElementClassOf<E>(), static_cast<int64_t>(value));
}

} // namespace game
